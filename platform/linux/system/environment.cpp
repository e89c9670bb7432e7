/*
 * Reads the Linux environment for the platform layer: variables through getenv, the home folder,
 * the XDG data base and the temporary folder.
 */
#include "platform/linux/system/linux_system.h"

#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

namespace dravna {

std::string LinuxEnvironment::get(std::string_view name) const {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
}

std::string LinuxEnvironment::homeDir() const {
    if (std::string home = get("HOME"); !home.empty()) return home;
    // When HOME is unset or empty, the password database entry of the real user gives the home
    // folder.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "";
}

// $XDG_DATA_HOME, else ~/.local/share; relative values are ignored, as the
// XDG rules say.
std::string LinuxEnvironment::dataBase() const {
    if (std::string xdg = get("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') return xdg;
    const std::string home = homeDir();
    // With XDG_DATA_HOME "data" (relative) and HOME "/home/u", this gives "/home/u/.local/share".
    return home.empty() ? "" : home + "/.local/share";
}

std::string LinuxEnvironment::tempDir() const {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    // Falls back to "/tmp" when the standard library finds no temporary folder.
    return ec ? "/tmp" : dir.string();
}

}  // namespace dravna
