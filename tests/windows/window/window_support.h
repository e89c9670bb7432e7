#pragma once

// Helpers of the window tests under Wine and Xvfb.

#include <windows.h>

#include <string>
#include <vector>

namespace dravna::test {

// The stable runtime's version key of the current user (EdgeUpdate's client id).
inline const std::wstring kUserClients =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Runs xdotool (a Linux program; Wine starts it natively) with these
// arguments, steps separated by a short pause. Wine hands no process back,
// so callers wait for the effect instead.
void xdotool(const std::vector<std::string>& steps);

// The first descendant window of this class, or null.
HWND findChild(HWND parent, const wchar_t* className);

// The texts of a dialog's static controls (a message box's message), joined.
std::string staticTexts(HWND dialog);

// Sets a value under HKCU or HKLM (64-bit view) for the scope, then deletes
// the value again; only in the scratch Wine prefix.
class ScopedRegistryValue {
public:
    ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, const std::wstring& value);
    ScopedRegistryValue(HKEY root, std::wstring key, std::wstring name, DWORD value);
    ~ScopedRegistryValue();
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

private:
    void set(DWORD type, const void* data, DWORD size);
    HKEY root_;
    std::wstring key_, name_;
};

}  // namespace dravna::test
