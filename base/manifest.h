#pragma once

#include <string>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// "BepInEx/dravna.json" under the game folder.
std::string manifestPath(const std::string& gameFolder);
// Never fails: a missing file gives an empty manifest, a damaged one every
// entry that decodes.
Manifest loadManifest(const std::string& gameFolder);
// Creates "BepInEx" if needed and replaces the file whole; a file that did
// not decode whole is first copied to "dravna.json.damaged-<local time>".
Result<void> saveManifest(const std::string& gameFolder, const Manifest& manifest);

}  // namespace dravna
