#pragma once

// Zip archives of the demo repository, built in memory with libzip.

#include <string>
#include <vector>

#include "base/error.h"
#include "demo/world.h"

namespace dravna::demo {

Result<std::string> zipArchive(const std::vector<ArchiveEntry>& entries);

}  // namespace dravna::demo
