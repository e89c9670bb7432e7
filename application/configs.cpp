// App operations on the BepInEx config files of a game folder.

#include "application/app.h"
#include "base/manifest.h"
#include "bepinex/configs.h"
#include "discovery/running.h"

namespace dravna {

// Fails for an unknown game or a missing folder; present is set even when the folder holds no
// config files.
Result<List<ConfigFileInfo>> App::Configs(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    List<ConfigFileInfo> out;
    out.present = true;
    for (auto& info : listConfigs(folder, loadManifest(folder))) out.add(std::move(info));
    return out;
}

Result<ConfigDocument> App::Config(const std::string& gameId, const std::string& path) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    return readConfig(folder, path);
}

Result<ConfigDocument> App::SetConfig(const std::string& gameId, const std::string& path,
                                      const std::vector<ConfigChange>& changes, const std::string& modified) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    // The path is checked before the running check, so a bad path is refused even while the game
    // runs.
    DRAVNA_TRY(configFilePath(folder, path));
    // BepInEx rewrites its config files while the game runs.
    if (running(platform, g->Exe)) return fail("закройте игру, чтобы изменить настройки");
    // Only after both checks do the changes reach the file; modified is passed through to
    // changeConfig unchanged.
    return changeConfig(folder, path, changes, modified);
}

}  // namespace dravna
