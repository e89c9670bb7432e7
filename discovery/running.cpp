#include "discovery/running.h"

#include "base/text.h"
#include "platform/processes.h"

namespace dravna {

bool endsWithExe(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'e' && (ext[2] | 0x20) == 'x' && (ext[3] | 0x20) == 'e';
}

bool running(const Platform& platform, const List<std::string>& exe) {
    const auto list = platform.processes->processList();
    if (!list) return false;
    // Every field of the list is quoted, so the quotes make the name match a
    // whole image name and never a part of a longer one.
    for (const auto& name : exe)
        if (endsWithExe(name) && containsFold(*list, "\"" + name + "\"")) return true;
    return false;
}

}  // namespace dravna
