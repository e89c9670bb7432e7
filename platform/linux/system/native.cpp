/*
 * Hands out the Linux platform. The objects are function-local statics, so every call returns
 * pointers to the same three, built on the first call.
 */
#include "platform/linux/system/linux_system.h"
#include "platform/platform.h"

namespace dravna {

Platform nativePlatform() {
    static LinuxRegistry registry;
    static LinuxProcesses processes;
    static LinuxEnvironment environment;
    return Platform{.registry = &registry, .processes = &processes, .environment = &environment};
}

}  // namespace dravna
