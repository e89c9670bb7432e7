/*
 * Lets one process own the program: the first start holds a named mutex. A later start sends its
 * arguments and working folder to the first one's window with WM_COPYDATA, then gets nullptr. The
 * payload is a run of NUL-terminated wide strings with the working folder first. encode writes it,
 * and readHandoff parses it back after rejecting messages without the tag or with a bad length.
 * claimInstance must run before this process creates its own window of class kWindowClass, or
 * FindWindowW could find that window.
 */
#include "shells/webview2/single_instance.h"

#include <shellapi.h>

#include "platform/windows/system/windows_system.h"

namespace dravna {

namespace {

// Marks WM_COPYDATA payloads as handoffs; readHandoff ignores any other dwData.
constexpr ULONG_PTR kHandoffTag = 0x44524156;  // "DRAV"

// The working folder, then each argument, every one ended by a NUL.
std::wstring encode(const Handoff& h) {
    // Example: folder C:\x and one argument a.txt give "C:\x", NUL, "a.txt", NUL.
    std::wstring out = wideText(h.workingDir) + L'\0';
    for (const auto& a : h.args) out += wideText(a) + L'\0';
    return out;
}

HWND findRunningWindow() {
    // The first instance creates its window right after taking the lock.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (HWND window = FindWindowW(kWindowClass, nullptr)) return window;
        Sleep(100);
    }
    return nullptr;
}

}  // namespace

Handoff thisStart() {
    Handoff h;
    int argc = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        // Index 0 is the program path and is skipped.
        for (int i = 1; i < argc; ++i) h.args.push_back(utf8Text(argv[i]));
        LocalFree(argv);
    }
    // The first call, with size 0, answers the length including the terminating NUL. The second
    // answers the length without it, so the resize drops the NUL.
    std::wstring cwd(GetCurrentDirectoryW(0, nullptr), L'\0');
    cwd.resize(GetCurrentDirectoryW(DWORD(cwd.size()), cwd.data()));
    h.workingDir = utf8Text(cwd);
    return h;
}

std::unique_ptr<InstanceLock> claimInstance(const std::string& id, const Handoff& me) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wideText(id).c_str());
    // Read at once because it tells a new mutex from an existing one, and any later call could
    // overwrite it.
    const DWORD error = GetLastError();
    // Without a mutex the program still runs, only not as the single instance.
    if (!mutex) return std::make_unique<InstanceLock>(nullptr);
    if (error != ERROR_ALREADY_EXISTS) return std::make_unique<InstanceLock>(mutex);
    // Only the first process keeps a handle to the mutex; this one lets its handle go.
    CloseHandle(mutex);

    HWND running = findRunningWindow();
    // No window within the wait: nothing is handed over, but nullptr still tells the caller it is
    // not the first.
    if (!running) return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    // Lets the running instance bring its window to the front.
    AllowSetForegroundWindow(process);
    std::wstring payload = encode(me);
    // cbData counts bytes and includes the final NUL, which readHandoff requires.
    COPYDATASTRUCT data{kHandoffTag, DWORD(payload.size() * sizeof(wchar_t)), payload.data()};
    DWORD_PTR answer = 0;
    // Waits at most five seconds and returns early if the window is hung. Neither the answer nor
    // the outcome is checked.
    SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer);
    return nullptr;
}

std::optional<Handoff> readHandoff(const COPYDATASTRUCT& data) {
    // An odd byte count cannot hold whole wide characters.
    if (data.dwData != kHandoffTag || !data.lpData || data.cbData % sizeof(wchar_t) != 0) return std::nullopt;
    const std::wstring_view text(static_cast<const wchar_t*>(data.lpData), data.cbData / sizeof(wchar_t));
    // Requiring a final NUL makes every find below succeed, so end never becomes npos.
    if (text.empty() || text.back() != L'\0') return std::nullopt;
    Handoff h;
    bool first = true;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find(L'\0', at);
        const std::string part = utf8Text(text.substr(at, end - at));
        if (first)
            h.workingDir = part;
        else
            h.args.push_back(part);
        first = false;
        // Example: "C:\x", NUL, "a", NUL, NUL gives workingDir C:\x and args {"a", ""}; two NULs
        // in a row yield an empty argument.
        at = end + 1;
    }
    return h;
}

}  // namespace dravna
