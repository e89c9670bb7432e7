#pragma once

#include <string>
#include <vector>

#include "core/json.h"

namespace dravna {

// File-system probes: they answer false instead of failing.
bool dirExists(const std::string& path);
bool fileExists(const std::string& path);
// True at the first name for which (folder, name) is a file; false for none.
bool hasExe(const std::string& folder, const List<std::string>& names);

}  // namespace dravna
