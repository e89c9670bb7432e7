#include "base/doorstop.h"

#include <re2/re2.h>

namespace dravna {

namespace {

// Group 1 runs from the line start to the "=" and its spaces, so writing it
// back unchanged keeps the line's layout; group 2 is the value.
const RE2& switchPattern() {
    static const RE2 re(R"re((?mi)^(\s*enabled\s*=\s*)(true|false))re");
    return re;
}

bool isTrue(const std::string& value) { return value.size() == 4 && (value[0] | 0x20) == 't'; }

bool hasKey(std::string_view text, const char* key) {
    const RE2 re(std::string(R"((?mi)^\s*)") + key + R"(\s*=)");
    return RE2::PartialMatch(text, re);
}

}  // namespace

bool modsEnabledIn(std::string_view text) {
    std::string value;
    if (!RE2::PartialMatch(text, switchPattern(), nullptr, &value)) return true;
    return isTrue(value);
}

int setModsEnabledIn(std::string& text, bool enabled) {
    return RE2::GlobalReplace(&text, switchPattern(), enabled ? R"(\1true)" : R"(\1false)");
}

std::string withModsEnabled(std::string text, bool enabled) {
    setModsEnabledIn(text, enabled);
    return text;
}

int doorstopGeneration(std::string_view text) {
    if (hasKey(text, "target_assembly")) return 4;
    if (hasKey(text, "targetAssembly")) return 3;
    return 0;
}

}  // namespace dravna
