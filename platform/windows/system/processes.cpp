/*
 * Runs programs on Windows. Programs are looked up only in absolute PATH folders. runOutput gives
 * the child a pipe for standard output, NUL for input and error output, a handle list it may
 * inherit, and a rebuilt sorted environment block. It reads the pipe until it closes, then checks
 * the exit status. start launches without waiting, processList and openFolder go through these
 * two, and startInstaller uses ShellExecuteW.
 */
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>

#include "platform/paths.h"
#include "platform/windows/system/windows_system.h"

namespace dravna {

namespace {

// Closes its handle on destruction. INVALID_HANDLE_VALUE is stored as nullptr, so one null check
// covers both failure values.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    void reset() {
        if (h) CloseHandle(h);
        h = nullptr;
    }
};

std::string codeText(DWORD code) { return " (код ошибки Windows " + std::to_string(code) + ")"; }

// A missing program gets a plain message; other failures carry the Windows code.
Error startError(DWORD code, const std::string& program) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Error::msg("не найдена программа " + program);
    return Error::msg("не удалось запустить " + program + codeText(code));
}

bool isAbsolute(std::wstring_view path) {
    // Accepts "C:\..." or "C:/..." and "\\..." only; drive-relative "C:x" and relative names such
    // as "bin" are rejected.
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) || path.starts_with(L"\\\\");
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only the folders of PATH, never the current folder, so a program dropped
// into whatever folder the process happens to be in is not the one started.
std::wstring findProgram(const std::string& program, const WindowsEnvironment& env) {
    std::wstring name = wideText(program);
    // A name that contains a separator is used as given, with no PATH search and no ".exe" added.
    if (name.find_first_of(L"\\/") != std::wstring::npos) return name;
    // ".exe" is added only when there is no dot at all: "tasklist" becomes "tasklist.exe", while
    // "tool.v2" stays as it is.
    if (name.find(L'.') == std::wstring::npos) name += L".exe";
    const std::wstring path = wideText(env.get("PATH"));
    // The `<=` bound includes the last folder; empty elements from ";;" fail isAbsolute and are
    // skipped.
    for (size_t i = 0; i <= path.size();) {
        size_t j = path.find(L';', i);
        if (j == std::wstring::npos) j = path.size();
        std::wstring dir = path.substr(i, j - i);
        i = j + 1;
        std::erase(dir, L'"');
        if (!isAbsolute(dir)) continue;
        // For example, "C:\Windows\System32" with "tasklist.exe" gives
        // "C:\Windows\System32\tasklist.exe".
        std::wstring candidate = dir + (dir.ends_with(L'\\') || dir.ends_with(L'/') ? L"" : L"\\") + name;
        if (isFile(candidate)) return candidate;
    }
    // An empty result means not found, which callers report as a missing program.
    return {};
}

// The search starts at index 1, so a per-drive entry "=C:=C:\dir" yields "=C:".
std::wstring_view entryName(std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); }

// The inherited variables with `extra` put in (replacing same-named ones),
// sorted by name without regard to case as CreateProcessW expects.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1) entries.emplace_back(e);
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : extra) {
        const std::wstring wideName = wideText(name);
        // Names compare without case, so an extra variable replaces an inherited one whatever its
        // letter case; a later duplicate in extra replaces an earlier one too.
        std::erase_if(entries, [&](const std::wstring& e) { return sameName(entryName(e), wideName); });
        entries.push_back(wideName + L"=" + wideText(value));
    }
    // TRUE makes the ordinal comparison ignore case; a stable sort keeps the input order of names
    // that compare equal.
    std::ranges::stable_sort(entries, [](const std::wstring& a, const std::wstring& b) {
        const std::wstring_view x = entryName(a), y = entryName(b);
        return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
               CSTR_LESS_THAN;
    });
    std::wstring out;
    // Each entry ends in its own NUL, and one more NUL ends the block.
    for (const auto& e : entries) out += e + L'\0';
    out += L'\0';
    return out;
}

// The list pointer is set only after a successful initialisation, so the destructor deletes only a
// list that was initialised. It runs before storage is freed.
struct AttributeList {
    std::unique_ptr<char[]> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    ~AttributeList() {
        if (list) DeleteProcThreadAttributeList(list);
    }
};

// Lets the child inherit exactly these handles, so a pipe of another call
// running at the same time never stays open in this child.
bool inheritOnly(AttributeList& attributes, HANDLE* handles, size_t count) {
    SIZE_T size = 0;
    // This first call only reports the size needed.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.storage = std::make_unique<char[]>(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.storage.get());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
    attributes.list = list;
    // The handles must be inheritable and must stay alive until CreateProcessW has run; runOutput
    // keeps them in a local array.
    return UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, count * sizeof(HANDLE),
                                     nullptr, nullptr);
}

WindowsEnvironment& environment() {
    static WindowsEnvironment env;
    return env;
}

}  // namespace

Result<std::string> WindowsProcesses::runOutput(const std::string& program, const std::vector<std::string>& args,
                                                const RunOptions& options) {
    const std::wstring path = findProgram(program, environment());
    if (path.empty()) return std::unexpected(startError(ERROR_FILE_NOT_FOUND, program));
    std::vector<std::wstring> wideArgs;
    for (const auto& a : args) wideArgs.push_back(wideText(a));
    std::wstring line = commandLine(path, wideArgs);

    // Both the pipe and the NUL handle are created inheritable so they can appear in the handle
    // list.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readRaw = nullptr, writeRaw = nullptr;
    if (!CreatePipe(&readRaw, &writeRaw, &inheritable, 0)) return std::unexpected(startError(GetLastError(), program));
    Handle readEnd(readRaw), writeEnd(writeRaw);
    // The read end stays with this process only; a child holding it open would have no effect on
    // its own reads but would keep the pipe alive needlessly.
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    // The child reads nothing, and its error output is not part of the answer.
    Handle input(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr));
    // One NUL handle serves as both standard input and standard error.
    if (!input.h) return std::unexpected(startError(GetLastError(), program));

    HANDLE inherited[] = {input.h, writeEnd.h};
    AttributeList attributes;
    if (!inheritOnly(attributes, inherited, 2)) return std::unexpected(startError(GetLastError(), program));
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.h;
    startup.StartupInfo.hStdOutput = writeEnd.h;
    startup.StartupInfo.hStdError = input.h;
    startup.lpAttributeList = attributes.list;
    // CREATE_UNICODE_ENVIRONMENT matches the wide block from environmentBlock.
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
    if (options.hidden) {
        flags |= CREATE_NO_WINDOW;
        startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_HIDE;
    }
    std::wstring env = environmentBlock(options.extraEnv);
    PROCESS_INFORMATION info{};
    // Inheritance is switched on but limited to the attribute list. The child starts in this
    // process's current folder.
    if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, flags, env.data(), nullptr,
                        &startup.StartupInfo, &info))
        return std::unexpected(startError(GetLastError(), program));
    Handle process(info.hProcess), thread(info.hThread);
    // Only the child may hold the write end now, so reading ends with it.
    writeEnd.reset();
    // The NUL handle has been passed to the child and is no longer needed here.
    input.reset();

    std::string out;
    char buffer[16384];
    DWORD got = 0;
    while (ReadFile(readEnd.h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    // Waits without a time limit.
    WaitForSingleObject(process.h, INFINITE);
    // Starts at 1 so a failed GetExitCodeProcess counts as an error exit.
    DWORD status = 1;
    GetExitCodeProcess(process.h, &status);
    // On a non-zero status the collected output is dropped.
    if (status != 0) return fail(program + " завершилась с ошибкой (код " + std::to_string(status) + ")");
    return out;
}

// No handles are inherited and the environment is this process's own. Both handles are closed at
// once, so the child runs on independently.
Result<void> WindowsProcesses::start(const std::string& program, const std::string& arg) {
    const std::wstring path = findProgram(program, environment());
    if (path.empty()) return std::unexpected(startError(ERROR_FILE_NOT_FOUND, program));
    std::wstring line = commandLine(path, {wideText(arg)});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return std::unexpected(startError(GetLastError(), program));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return {};
}

// Console settings left as they are: tasklist is started like any program.
Result<std::string> WindowsProcesses::processList() { return runOutput("tasklist", {"/FO", "CSV", "/NH"}, {}); }

// The folder is passed as explorer's single, quoted argument.
Result<void> WindowsProcesses::openFolder(const std::string& folder) { return start("explorer", folder); }

Result<void> WindowsProcesses::startInstaller(const std::string& file) {
    // The shell may hand the file to COM-based handlers on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring path = wideText(file);
    // The containing folder is found lexically: "C:\dl\setup.exe" joined with ".." cleans to
    // "C:\dl".
    const std::wstring folder = wideText(windowsJoin({file, ".."}));
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL));
    if (SUCCEEDED(com)) CoUninitialize();
    // ShellExecuteW returns a value above 32 on success; anything else is the error code that gets
    // reported.
    if (result <= 32) return fail("не удалось запустить установщик" + codeText(static_cast<DWORD>(result)));
    return {};
}

}  // namespace dravna
