// Where each game lives, what the page is told about it, the folder picker
// and the list of games found on this computer.

#include "application/app.h"
#include "base/files.h"
#include "base/manifest.h"
#include "discovery/loader_switch.h"
#include "discovery/probes.h"
#include "discovery/proton.h"
#include "discovery/steam.h"
#include "install/switch.h"
#include "install/staging.h"
#include "platform/paths.h"

namespace dravna {

std::pair<std::string, bool> App::gameDir(const Game& g) {
    const std::string saved = withState([&](State& s) {
        const auto it = s.Folders.find(g.ID);
        return it == s.Folders.end() ? std::string() : it->second;
    });
    // A pick whose folder has gone stays saved and wins again once it is back.
    if (!saved.empty() && isDirectory(saved)) return {saved, true};
    // The id becomes part of a file name: anything but digits names no app.
    const std::string steamId = isSteamAppId(g.SteamID) ? g.SteamID : "";
    return {findSteamGame(platform, steamId, g.SteamFolder, g.Exe), false};
}

Result<GameDir> App::foundGameDir(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(Game g, game(gameId));
    auto [folder, manual] = gameDir(g);
    return GameDir{.game = std::move(g), .folder = std::move(folder), .manual = manual};
}

Result<struct GameState> App::GameState(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    withState([&](State& s) { s.LastGame = gameId; });
    saveState();

    struct GameState result;
    result.Path = found.folder;
    result.Manual = found.manual;
    result.Found = !result.Path.empty();
    result.Disabled.present = true;  // [] rather than null, as the maps are {}
    if (!result.Found) return result;
    // What a killed install left staged is finished (or removed) here on the
    // next start, unless an install is writing this folder right now.
    if (hasStaging(result.Path))
        if (auto claim = folderClaims.forUninstall(result.Path))
            ignoreFailure(finishStaging(result.Path), "the next install or uninstall finishes it or says why not");
    result.BepInEx = isDirectory(nativeJoin({result.Path, "BepInEx", "core"}));
    result.ModsEnabled = result.BepInEx && modsEnabled(result.Path);
    // The page has no place for a failed write here; Launch reports it.
    result.Proton = ensureProtonOverride(platform, found.game, result.Path).value_or("");
    for (const auto& [name, pkg] : loadReconciledManifest(result.Path).Packages) {
        result.Installed[name] = pkg.Version;
        result.Explicit[name] = pkg.Explicit;
        result.Deps[name] = pkg.Deps;
        if (!pkg.Enabled) result.Disabled.add(name);
    }
    return result;
}

static std::string joinNames(const List<std::string>& names, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += separator;
        out += names[i];
    }
    return out;
}

Result<std::string> App::ChooseFolder(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(auto g, game(gameId));
    if (!ctx) return std::string();
    auto folder = ctx->chooseFolder("Папка с игрой " + g.Name);
    if (!folder || folder->empty()) return folder;
    if (!g.Exe.empty() && !hasExe(*folder, g.Exe))
        return fail("в этой папке нет " + joinNames(g.Exe, " или ") + " — выберите папку, где лежит игра");
    withState([&](State& s) { s.Folders[g.ID] = *folder; });
    saveState();
    return folder;
}

std::vector<std::string> App::FoundGames() {
    std::vector<Game> copy;
    {
        std::lock_guard lock(mu);
        copy = games;
    }
    std::vector<std::string> found;
    for (const auto& g : copy)
        if (g.Supported && !gameDir(g).first.empty()) found.push_back(g.ID);
    return found;
}

}  // namespace dravna
