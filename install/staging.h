#pragma once

// A package's new version waits whole in BepInEx/.dravna-staging/<package>
// (same volume as the game, so files move by rename) until it replaces the
// old one. The switch is written down first (new.json, old.json), so a kill
// during it is finished by the next operation on the folder; a staging folder
// without that record is only a cut-off extraction and is removed.

#include <string>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// The package's staging folder, and the folder in it that mirrors the game folder.
std::string stagingFolder(const std::string& gameFolder, const std::string& fullName);
std::string stagedFiles(const std::string& staging);

// Moves each of the record's files from `from` (a folder mirroring the game
// folder) into the game folder, replacing what is there. A file already
// moved (no longer in `from`) is passed over, so a repeat finishes the rest.
Result<void> moveStagedFiles(const std::string& from, const std::string& gameFolder, const InstalledPkg& record);

// Replaces the package's recorded version (if any) by `fresh`, whose files
// are staged: removes the old files, moves the new ones in, saves the
// manifest with `fresh` and drops the staging folder.
Result<void> switchPackage(const std::string& gameFolder, const std::string& fullName, Manifest& manifest,
                           const InstalledPkg& fresh);

// Removes a staging folder unless its switch has begun (that one is finished
// by finishStaging).
void discardStaging(const std::string& staging);

// Finishes the switches a killed process left halfway and removes every
// other staging folder; an error when a switch cannot be finished yet. The
// caller holds the folder's claim.
Result<void> finishStaging(const std::string& gameFolder);
bool hasStaging(const std::string& gameFolder);

}  // namespace dravna
