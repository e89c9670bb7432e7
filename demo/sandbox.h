#pragma once

// A sandbox home for the demo: a Linux Steam root with two libraries, app
// manifests and game folders, so that some games are found through Steam,
// one only by picking its folder, and the rest are not installed.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "demo/world.h"

namespace dravna::demo {

// Game id -> its folder in the sandbox ("" when the game is not installed).
using SandboxFolders = std::map<std::string, std::string>;

// Writes Steam's files afresh but keeps game folders that exist, so mods
// installed in an earlier run stay.
Result<SandboxFolders> makeSandbox(const Description& desc, const std::string& home);

}  // namespace dravna::demo
