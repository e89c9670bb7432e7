// Starting a game through Steam, showing its folder and switching its mods on and off.

#include "application/app.h"
#include "discovery/loader_switch.h"
#include "discovery/proton.h"
#include "platform/processes.h"

namespace dravna {

Result<void> App::Launch(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    if (g->SteamID.empty()) return fail("запустите игру вручную");
    // Under Proton the mods load only with the override: better a clear
    // message than a game that starts without them.
    if (const std::string folder = gameDir(*g).first; !folder.empty())
        DRAVNA_TRY(ensureProtonOverride(platform, *g, folder));
    // Whether Steam takes the address is never reported back.
    if (ctx) ctx->openAddress("steam://rungameid/" + g->SteamID);
    return {};
}

Result<void> App::OpenFolder(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    return platform.processes->openFolder(folder);
}

Result<std::string> App::SetModsEnabled(const std::string& gameId, bool enabled) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const auto [folder, manual] = gameDir(*g);
    if (folder.empty()) return fail("папка игры не найдена");
    DRAVNA_TRY(setModsEnabled(folder, enabled));
    // Switching off needs nothing from Proton: the override stays for next time.
    if (!enabled) return std::string();
    // The switch is on whatever Proton says: its problem is told beside that.
    auto proton = ensureProtonOverride(platform, *g, folder);
    if (!proton) return "моды включены, но " + proton.error().message();
    return std::string();
}

}  // namespace dravna
