#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// Configuration the user may have edited survives removal and updates.
bool keptOnRemoval(std::string_view file);

// Deletes an installed package's own folders whole and its other files,
// except its files under BepInEx/config (a switched-off package's files in
// their renamed form). Leaves the manifest alone.
Result<void> removePackage(const std::string& gameFolder, const InstalledPkg& pkg);

}  // namespace dravna
