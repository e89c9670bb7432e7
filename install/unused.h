#pragma once

// Libraries nothing needs any more: packages installed only as dependencies
// that no package the player chose pulls in, through the recorded deps.

#include <string>
#include <vector>

#include "base/records.h"

namespace dravna {

// The manifest's non-explicit packages that no explicit one needs, directly
// or not, in key order. A needed package without recorded deps might need
// anything, so then nothing is certain and the answer is empty. The game's
// mod loaders are never in it.
std::vector<std::string> unusedPackages(const Manifest& manifest, const List<Modloader>& loaders);

}  // namespace dravna
