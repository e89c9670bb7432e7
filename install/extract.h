#pragma once

// Unpacking one package archive into the game folder by the game's install
// rules (or, for the game's mod loader, by its own root).

#include <string>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// Answers what was written: Files in archive order, the package's own
// folders in Dirs, Installed set; Version and Explicit are left to the caller.
Result<InstalledPkg> extractPackage(const Game& game, const std::string& gameFolder, const std::string& fullName,
                                    const std::string& archivePath);

}  // namespace dravna
