#pragma once

#include <string>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// "BepInEx/dravna.json" under the game folder.
std::string manifestPath(const std::string& gameFolder);
// Never fails: a missing or broken file gives an empty manifest.
Manifest loadManifest(const std::string& gameFolder);
// Creates "BepInEx" if needed and replaces the file whole.
Result<void> saveManifest(const std::string& gameFolder, const Manifest& manifest);

}  // namespace dravna
