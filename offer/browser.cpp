/*
 * Lists where the partner browser's program file may sit on each system, and tests whether any of
 * those paths exists.
 */
#include "offer/browser.h"

#include <algorithm>

#include "base/files.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace dravna {

std::vector<std::string> windowsBrowserPaths(const std::string& localAppData) {
    std::vector<std::string> paths;
    // Without LOCALAPPDATA, the per-user path is left out rather than joined onto an empty root.
    if (!localAppData.empty()) paths.push_back(windowsJoin({localAppData, "Yandex\\YandexBrowser\\Application\\browser.exe"}));
    paths.push_back("C:\\Program Files\\Yandex\\YandexBrowser\\Application\\browser.exe");
    paths.push_back("C:\\Program Files (x86)\\Yandex\\YandexBrowser\\Application\\browser.exe");
    return paths;
}

std::vector<std::string> linuxBrowserPaths() {
    return {"/usr/bin/yandex-browser", "/usr/bin/yandex-browser-stable", "/usr/bin/yandex-browser-beta",
            "/opt/yandex/browser/yandex-browser", "/opt/yandex/browser-beta/yandex-browser-beta"};
}

// The list is picked at compile time. env is read only on Windows, hence the maybe_unused.
std::vector<std::string> browserPaths([[maybe_unused]] const Environment& env) {
#ifdef _WIN32
    return windowsBrowserPaths(env.get("LOCALAPPDATA"));
#else
    return linuxBrowserPaths();
#endif
}

bool browserInstalled(const std::vector<std::string>& paths) {
    // any_of stops at the first regular file. A folder at one of the paths does not count.
    return std::ranges::any_of(paths, [](const std::string& p) { return isRegularEntry(p); });
}

}  // namespace dravna
