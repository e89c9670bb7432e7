/*
 * Checks whether a game folder holds any of the given executable names as a regular file.
 */
#include "discovery/probes.h"

#include "base/files.h"
#include "platform/paths.h"

namespace dravna {

bool hasExe(const std::string& folder, const List<std::string>& names) {
    for (const auto& name : names)
        if (isRegularEntry(nativeJoin({folder, name}))) return true;
    return false;
}

}  // namespace dravna
