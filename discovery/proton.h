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

// The user.reg of the game's Proton prefix: in the library that holds the
// game folder, else in Steam's main library. "" when neither exists yet.
std::string protonUserReg(const Platform& platform, const Game& game, const std::string& gameFolder);

// Puts the override in place when the game runs under Proton and BepInEx is
// in its folder, unless the game is running (Wine rewrites user.reg when it
// exits). Answers the page's word: "" (no Proton game, or the override is not
// in place), "ready" or "first-run"; an error when the override is needed and
// cannot be written.
Result<std::string> ensureProtonOverride(const Platform& platform, const Game& game, const std::string& gameFolder);

}  // namespace dravna
