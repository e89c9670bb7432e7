#pragma once

// Proton, Steam's Wine, loads its own built-in winhttp unless the game's
// prefix says otherwise, and BepInEx enters through the winhttp.dll proxy in
// the game folder. So a Windows game on Linux loads its mods only with the
// override "winhttp"="native,builtin" in the prefix's user.reg.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/records.h"
#include "platform/platform.h"

namespace dravna {

// What the page is told (GameState.proton).
inline constexpr std::string_view kProtonReady = "ready";         // the override is in place
inline constexpr std::string_view kProtonFirstRun = "first-run";  // Proton has not made the prefix yet

// The user.reg text with the override: the winhttp value of the existing
// [Software\\Wine\\DllOverrides] section set, or the section appended, every
// other byte and the file's line ends kept. Nothing when the value is
// already right; an error when the text is not a Wine registry file.
Result<std::optional<std::string>> withWinhttpOverride(std::string_view userReg, std::time_t now);

// A Steam app id: digits only (it becomes part of a path).
bool isSteamAppId(std::string_view id);

// The user.reg of the game's Proton prefix: in the library that holds the
// game folder, else in Steam's main library. "" when neither exists yet or
// the game has no Steam app id.
std::string protonUserReg(const Platform& platform, const Game& game, const std::string& gameFolder);

// Where the wineservers of this user live: <tmpRoot>/.wine-<uid>/.
struct WineServers {
    std::string tmpRoot;
    unsigned uid = 0;
};
WineServers hostWineServers();  // "/tmp" and this process's user

// Whether Wine runs in the prefix: its wineserver's folder is named after
// the prefix's device and inode ("server-<dev hex>-<inode hex>") and the
// server holds a lock on the "lock" file there while it lives. Any process
// of the prefix keeps one running, and each writes user.reg back on exit.
bool wineRunsIn(const std::string& prefix, const WineServers& servers);

// Puts the override in place when the game runs under Proton and BepInEx is
// in its folder, unless the game or anything else of Wine runs in the prefix
// (Wine rewrites user.reg when it exits); that is checked again right before
// the new file replaces the old one, which must still be as it was read.
// Answers the page's word: "" (no Proton game, or the override is not in
// place), "ready" or "first-run"; an error when the override is needed and
// cannot be written.
Result<std::string> ensureProtonOverride(const Platform& platform, const Game& game, const std::string& gameFolder,
                                         const WineServers& wine = hostWineServers());

}  // namespace dravna
