#include <windows.h>

#include "platform/paths.h"
#include "platform/windows/system/windows_system.h"

namespace dravna {

namespace {

struct EnvironmentBlock {
    wchar_t* block = GetEnvironmentStringsW();
    ~EnvironmentBlock() {
        if (block) FreeEnvironmentStringsW(block);
    }
};

}  // namespace

// Windows matches variable names without regard to letter case; the block is
// walked here so that the rule holds whatever set the variables.
std::string WindowsEnvironment::get(std::string_view name) const {
    const std::wstring wanted = wideText(name);
    EnvironmentBlock env;
    if (!env.block || wanted.empty()) return "";
    for (const wchar_t* entry = env.block; *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // Entries like "=C:=C:\dir" are the per-drive folders, not variables.
        const size_t eq = text.find(L'=', 1);
        if (eq == std::wstring_view::npos) continue;
        if (sameName(text.substr(0, eq), wanted)) return utf8Text(text.substr(eq + 1));
    }
    return "";
}

std::string WindowsEnvironment::dataBase() const { return get("AppData"); }

std::string WindowsEnvironment::tempDir() const {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) return "C:\\Windows\\Temp";
    return windowsClean(utf8Text(std::wstring_view(buffer, n)));
}

std::string WindowsEnvironment::homeDir() const { return get("USERPROFILE"); }

}  // namespace dravna
