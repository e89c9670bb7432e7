// Started by the Windows tests in place of real programs. Writes to standard
// output its arguments as the C runtime parsed them, one per line, and the
// value of DRAVNA_FILE; writes its working folder and arguments to the file
// DRAVNA_PROBE_RECORD names, else to "started.txt" in its working folder.
// "--exit N" as the first arguments ends it with status N.
#include <windows.h>

#include <cwchar>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring variable(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

void writeAll(HANDLE h, const std::string& text) {
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::string args;
    for (int i = 1; i < argc; ++i) args += utf8(argv[i]) + "\n";
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), args + "DRAVNA_FILE=" + utf8(variable(L"DRAVNA_FILE")) + "\n");

    wchar_t cwd[32768];
    const DWORD cwdLength = GetCurrentDirectoryW(32768, cwd);
    std::wstring record = variable(L"DRAVNA_PROBE_RECORD");
    if (record.empty()) record = std::wstring(cwd, cwdLength) + L"\\started.txt";
    // Written under another name and renamed, so a waiting test never reads half of it.
    const std::wstring partial = record + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        writeAll(file, utf8(std::wstring(cwd, cwdLength)) + "\n" + args);
        CloseHandle(file);
        MoveFileExW(partial.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"--exit") == 0) return std::wcstol(argv[2], nullptr, 10);
    return 0;
}
