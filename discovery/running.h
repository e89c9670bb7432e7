#pragma once

#include <string>

#include "core/json.h"
#include "platform/platform.h"

namespace dravna {

// True when a process with one of these ".exe" names runs; false when the
// process list cannot be had.
bool running(const Platform& platform, const List<std::string>& exe);

}  // namespace dravna
