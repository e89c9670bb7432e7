#include "discovery/loader_switch.h"

#include <re2/re2.h>

#include "base/files.h"
#include "discovery/proton.h"
#include "platform/paths.h"

namespace dravna {

namespace {

// Group 1 runs from the line start to the "=" and its spaces, so writing it
// back unchanged keeps the line's layout; group 2 is the value.
const RE2& switchPattern() {
    static const RE2 re(R"re((?mi)^(\s*enabled\s*=\s*)(true|false))re");
    return re;
}

std::string settingsPath(const std::string& gameFolder) { return nativeJoin({gameFolder, "doorstop_config.ini"}); }

bool isTrue(const std::string& value) { return value.size() == 4 && (value[0] | 0x20) == 't'; }

}  // namespace

bool modsEnabled(const std::string& gameFolder) {
    const auto text = readFile(settingsPath(gameFolder));
    if (!text) return false;
    std::string value;
    if (!RE2::PartialMatch(*text, switchPattern(), nullptr, &value)) return true;
    return isTrue(value);
}

Result<void> setModsEnabled(const std::string& gameFolder, bool enabled) {
    const std::string path = settingsPath(gameFolder);
    auto text = readFile(path);
    if (!text) return fail("BepInEx не установлен");
    if (RE2::GlobalReplace(&*text, switchPattern(), enabled ? R"(\1true)" : R"(\1false)") == 0)
        return fail("не нашёл настройку enabled в doorstop_config.ini");
    // Written beside and renamed over, so a failed write never leaves half a file.
    return writeFileAtomic(path, *text);
}

}  // namespace dravna
