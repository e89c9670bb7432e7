#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "platform/platform.h"

namespace dravna {

// The Steam client's folder: the first registry value that names one, else
// the first default folder that exists; "" when Steam is not found.
std::string steamRoot(const Platform& platform);
// The Steam root followed by the libraries of libraryfolders.vdf, without
// repeats; empty without a Steam root.
std::vector<std::string> steamLibraries(const Platform& platform);
// The game's folder in a Steam library, or "".
std::string findSteamGame(const Platform& platform, const std::string& steamId, const std::string& steamFolder,
                          const List<std::string>& exe);

// "\\" pairs become "\", left to right without overlap, as Steam doubles
// backslashes inside its quoted values.
std::string collapseBackslashPairs(std::string_view text);

}  // namespace dravna
