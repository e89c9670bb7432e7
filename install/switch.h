#pragma once

// Switching one installed package off and on: its files are renamed to
// "<file>.old", which BepInEx does not load, and back.

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/records.h"

namespace dravna {

inline constexpr std::string_view kOffSuffix = ".old";

// Whether switching renames a listed file: not configuration, which is no
// code, and not a file that already ends in the suffix as the archive had it.
bool switchable(std::string_view file);

// Renames the entry's files to match its enabled flag. A file missing in both
// forms is skipped; switching on leaves "<file>.old" alone where "<file>" is
// back. Safe to repeat: a file never gets the suffix twice.
Result<void> applySwitch(const std::string& gameFolder, const InstalledPkg& pkg);

// After a kill in the middle of a switch the manifest already holds the wanted
// state: finishes the renames so the files match it again.
void reconcileSwitches(const std::string& gameFolder, const Manifest& manifest);

}  // namespace dravna
