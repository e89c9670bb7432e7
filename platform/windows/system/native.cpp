/*
 * Keeps one instance of each Windows facility as a function-local static, so every call returns
 * pointers to the same objects, alive until exit.
 */
#include "platform/platform.h"
#include "platform/windows/system/windows_system.h"

namespace dravna {

Platform nativePlatform() {
    static WindowsRegistry registry;
    static WindowsProcesses processes;
    static WindowsEnvironment environment;
    return Platform{.registry = &registry, .processes = &processes, .environment = &environment};
}

}  // namespace dravna
