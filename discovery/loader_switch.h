#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace dravna {

// The BepInEx switch: the key `enabled` of doorstop_config.ini in the game
// folder. Unreadable means off; a file without the key means on.
bool modsEnabled(const std::string& gameFolder);
// Rewrites every `enabled` value, leaving every other byte of the file as it was.
Result<void> setModsEnabled(const std::string& gameFolder, bool enabled);

}  // namespace dravna
