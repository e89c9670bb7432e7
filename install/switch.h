#pragma once

// Switching one installed package off and on: its files are renamed to
// "<file>.old", which BepInEx does not load, and back.

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

inline constexpr std::string_view kOffSuffix = ".old";

// Whether switching renames a listed file: not configuration, which is no
// code, and not a file that already ends in the suffix as the archive had it.
bool switchable(std::string_view file);

// Renames the entry's files to match its enabled flag. A file missing in both
// forms is skipped; switching on leaves "<file>.old" alone where "<file>" is
// back. Safe to repeat: a file never gets the suffix twice.
Result<void> applySwitch(const std::string& gameFolder, const InstalledPkg& pkg);

// The first listed file whose off name is taken already, by a file that is
// not ours (the player's own copy, one another package ships), as
// "<file>.old"; "" when switching off replaces nothing.
std::string offNameTaken(const std::string& gameFolder, const InstalledPkg& pkg);

// After a kill in the middle of a switch the manifest already holds the wanted
// state: finishes the renames so the files match it again.
void reconcileSwitches(const std::string& gameFolder, const Manifest& manifest);

// The game folder's manifest with its switch states finished on disk: what
// every operation that acts on the folder's packages loads.
Manifest loadReconciledManifest(const std::string& gameFolder);

}  // namespace dravna
