// Starting a game through Steam and showing its folder.

#include "core/app.h"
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

}  // namespace dravna
