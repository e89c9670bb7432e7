#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "platform/platform.h"

namespace dravna {

// True when a process runs whose image name is one of these names, ignoring
// letter case; names not ending in ".exe" never count. False when the process
// list cannot be had.
bool running(const Platform& platform, const List<std::string>& exe);
// True for a Windows program's name: it ends in ".exe" in any letter case.
bool endsWithExe(std::string_view name);

}  // namespace dravna
