// Stands in for "tasklist /FO CSV /NH" where the system's one lists nothing
// (Wine 8 ships it as a stub): the running processes from the system's
// snapshot, one quoted CSV line each, image name first, no header.
#include <windows.h>

#include <tlhelp32.h>

#include <string>

int wmain() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 1;
    std::wstring out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        out += L"\"" + std::wstring(entry.szExeFile) + L"\",\"" + std::to_wstring(entry.th32ProcessID) +
               L"\",\"Console\",\"1\",\"1 000 K\"\r\n";
    CloseHandle(snapshot);
    const int n = WideCharToMultiByte(CP_UTF8, 0, out.data(), static_cast<int>(out.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, out.data(), static_cast<int>(out.size()), bytes.data(), n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return 0;
}
