// Starting a game through Steam, showing its folder and switching its mods on and off.

#include "application/app.h"
#include "discovery/loader_switch.h"
#include "discovery/proton.h"
#include "platform/processes.h"

namespace dravna {

Result<void> App::Launch(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    if (found.game.SteamID.empty()) return fail("запустите игру вручную");
    // Under Proton the mods load only with the override: better a clear
    // message than a game that starts without them.
    if (!found.folder.empty()) DRAVNA_TRY(ensureProtonOverride(platform, found.game, found.folder));
    // Whether Steam takes the address is never reported back.
    if (ctx) ctx->openAddress("steam://rungameid/" + found.game.SteamID);
    return {};
}

Result<void> App::OpenFolder(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    if (found.folder.empty()) return fail("папка игры не найдена");
    return platform.processes->openFolder(found.folder);
}

Result<std::string> App::SetModsEnabled(const std::string& gameId, bool enabled) {
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    if (found.folder.empty()) return fail("папка игры не найдена");
    DRAVNA_TRY(setModsEnabled(found.folder, enabled));
    // Switching off needs nothing from Proton: the override stays for next time.
    if (!enabled) return std::string();
    // The switch is on whatever Proton says: its problem is told beside that.
    auto proton = ensureProtonOverride(platform, found.game, found.folder);
    if (!proton) return "моды включены, но " + proton.error().message();
    return std::string();
}

}  // namespace dravna
