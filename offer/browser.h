#pragma once

// Whether the partner browser is already on this computer.

#include <string>
#include <vector>

namespace dravna {

class Environment;

// The browser's program file in a per-user and the two machine-wide
// installs, per-user first; without LOCALAPPDATA only the machine-wide ones.
std::vector<std::string> windowsBrowserPaths(const std::string& localAppData);
// The launchers and program files of the vendor's Linux packages.
std::vector<std::string> linuxBrowserPaths();
// The list for the system the program was built for.
std::vector<std::string> browserPaths(const Environment& env);

// True at the first path that is a file.
bool browserInstalled(const std::vector<std::string>& paths);

}  // namespace dravna
