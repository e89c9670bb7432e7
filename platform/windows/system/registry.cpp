/*
 * Reads several string values of one registry key with a single open. readStrings opens the key
 * for querying only and closes it through KeyCloser on every return. It fills one result per asked
 * name, in the same order. A key that does not open leaves every result "", and a missing or
 * non-string value leaves only its own place "".
 */
#include <windows.h>

#include "platform/windows/system/windows_system.h"

namespace dravna {

namespace {

struct KeyCloser {
    HKEY key;
    ~KeyCloser() { RegCloseKey(key); }
};

HKEY rootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    }
    // An out-of-range enum value falls back to the current user's hive.
    return HKEY_CURRENT_USER;
}

// REG_SZ or REG_EXPAND_SZ as stored; anything else, or a value that keeps
// growing between the size query and the read, counts as missing.
std::string readString(HKEY key, const std::wstring& name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return "";
        if (type != REG_SZ && type != REG_EXPAND_SZ) return "";
        // One character more than the reported size, so a value stored without its terminator
        // still fits; e.g. 10 bytes give room for 6 characters.
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        const LSTATUS status =
            RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &got);
        // The value grew after the size query, so the size is asked again, at most three times in
        // all before giving up with "".
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return "";
        value.resize(got / sizeof(wchar_t));
        // The stored data may or may not carry its terminator.
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        return utf8Text(value);
    }
    return "";
}

}  // namespace

std::vector<std::string> WindowsRegistry::readStrings(RegistryRoot root, const std::string& key,
                                                      const std::vector<std::string>& names) {
    std::vector<std::string> values(names.size());
    HKEY handle = nullptr;
    if (RegOpenKeyExW(rootKey(root), wideText(key).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return values;
    KeyCloser closer{handle};
    for (size_t i = 0; i < names.size(); ++i) values[i] = readString(handle, wideText(names[i]));
    return values;
}

}  // namespace dravna
