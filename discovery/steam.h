#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "platform/platform.h"

namespace dravna {

std::string steamRoot(const Platform& platform);
std::vector<std::string> steamLibraries(const Platform& platform);
// The game's folder in a Steam library, or "".
std::string findSteamGame(const Platform& platform, const std::string& steamId, const std::string& steamFolder,
                          const List<std::string>& exe);

}  // namespace dravna
