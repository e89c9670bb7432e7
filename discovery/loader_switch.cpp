#include "discovery/loader_switch.h"

#include "base/doorstop.h"
#include "base/files.h"
#include "platform/paths.h"

namespace dravna {

namespace {

std::string settingsPath(const std::string& gameFolder) { return nativeJoin({gameFolder, "doorstop_config.ini"}); }

}  // namespace

bool modsEnabled(const std::string& gameFolder) {
    const auto text = readFile(settingsPath(gameFolder));
    return text && modsEnabledIn(*text);
}

Result<void> setModsEnabled(const std::string& gameFolder, bool enabled) {
    const std::string path = settingsPath(gameFolder);
    auto text = readFile(path);
    if (!text) return fail("BepInEx не установлен");
    if (setModsEnabledIn(*text, enabled) == 0) return fail("не нашёл настройку enabled в doorstop_config.ini");
    // Written beside and renamed over, so a failed write never leaves half a file.
    return writeFileAtomic(path, *text);
}

}  // namespace dravna
