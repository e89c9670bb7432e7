/*
 * Helpers for window tests that work through Win32 calls. xdotool starts the program at a fixed
 * path with the given words as arguments and does not wait for it. findChild and staticTexts walk
 * a window's descendants with EnumChildWindows, passing their state to the callback through the
 * LPARAM. ScopedRegistryValue writes one registry value when built and deletes it when destroyed,
 * so the object's lifetime bounds the setting.
 */
#include "windows/window/window_support.h"

#include <thread>

#include "platform/windows/system/windows_system.h"

namespace dravna::test {

// The process is started and both handles are closed at once, without waiting. Callers must
// therefore allow for steps still running when this returns, and a failed start passes silently.
void xdotool(const std::vector<std::string>& steps) {
    std::wstring line = L"Z:\\usr\\bin\\xdotool";
    bool first = true;
    for (const auto& step : steps) {
        // Each command word starts a pause first, so the window keeps up.
        if (!first && !step.empty() && step[0] >= 'a' && step[0] <= 'z') line += L" sleep 0.2";
        line += L" " + quoteArgument(wideText(step));
        first = false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return;
    if (info.hProcess) CloseHandle(info.hProcess);
    if (info.hThread) CloseHandle(info.hThread);
}

// Returns the first descendant, in enumeration order, whose class name matches without regard to
// case, or null if none does. Names longer than 63 characters are compared truncated.
HWND findChild(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* name;
        HWND found = nullptr;
    } search{className};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpiW(name, s->name) != 0) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Joins the text of every Static descendant with no separator, each cut at 1023 characters, and
// returns the result as UTF-8.
std::string staticTexts(HWND dialog) {
    std::wstring texts;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpiW(name, L"Static") != 0) return TRUE;
            wchar_t text[1024] = {};
            GetWindowTextW(child, text, 1024);
            *reinterpret_cast<std::wstring*>(data) += text;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return utf8Text(texts);
}

// The size counts the terminating null, so a two-character value is written as (2 + 1) * 2 = 6
// bytes.
ScopedRegistryValue::ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, const std::wstring& value)
    : root_(root), key_(std::move(key)), name_(std::move(name)) {
    set(REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
}

ScopedRegistryValue::ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD value)
    : root_(root), key_(std::move(key)), name_(std::move(name)) {
    set(REG_DWORD, &value, sizeof value);
}

void ScopedRegistryValue::set(DWORD type, const void* data, DWORD size) {
    HKEY handle = nullptr;
    // Creates the key if it is absent, in the 64-bit view. On failure nothing is written and the
    // caller is not told.
    if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(handle, name_.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
}

// Removes only the value, not any key the constructor created, and puts back no earlier value.
ScopedRegistryValue::~ScopedRegistryValue() { RegDeleteKeyValueW(root_, key_.c_str(), name_.c_str()); }

}  // namespace dravna::test
