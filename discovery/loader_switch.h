#pragma once

#include <string>

#include "core/error.h"

namespace dravna {

// The BepInEx switch in the game folder's doorstop_config.ini.
bool modsEnabled(const std::string& gameFolder);
Result<void> setModsEnabled(const std::string& gameFolder, bool enabled);

}  // namespace dravna
