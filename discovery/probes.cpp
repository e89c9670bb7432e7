#include "discovery/probes.h"

#include "core/files.h"
#include "platform/paths.h"

namespace dravna {

bool dirExists(const std::string& path) { return isDirectory(path); }

bool fileExists(const std::string& path) { return isRegularEntry(path); }

bool hasExe(const std::string& folder, const List<std::string>& names) {
    for (const auto& name : names)
        if (fileExists(nativeJoin({folder, name}))) return true;
    return false;
}

}  // namespace dravna
