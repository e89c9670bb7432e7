#pragma once

// Unpacking one package archive by the game's install rules (or, for the
// game's mod loader, by its own root) into a staging folder that mirrors the
// game folder; install/staging.* puts the files in place.

#include <string>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// Writes each entry's target under `stage` and answers what the package will
// hold: Files in archive order, the package's own folders in Dirs, Installed
// set; Version and Explicit are left to the caller. Whether a file the rules
// keep already exists is judged on the game folder as it will be once the
// `replacing` version (if any) has been removed. A failure may leave files
// in `stage`, never in the game folder.
Result<InstalledPkg> extractPackage(const Game& game, const std::string& gameFolder, const std::string& fullName,
                                    const std::string& archivePath, const std::string& stage,
                                    const InstalledPkg* replacing = nullptr);

}  // namespace dravna
