#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace dravna {

// A probe: it answers false instead of failing.
// True at the first name for which (folder, name) is a file; false for none.
bool hasExe(const std::string& folder, const List<std::string>& names);

}  // namespace dravna
