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

// The same rules on a settings text.
bool modsEnabledIn(std::string_view text);
std::string withModsEnabled(std::string text, bool enabled);
// Doorstop 3 ("targetAssembly") and Doorstop 4 ("target_assembly") read
// different forms of the file, each blind to the other's keys: 3 or 4, or 0
// when the text shows neither.
int doorstopGeneration(std::string_view text);

}  // namespace dravna
