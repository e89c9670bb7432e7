/*
 * Starts the Windows desktop window. runWindow claims the single instance, opens the call log in
 * the data folder and calls startWindow. startWindow finds LocalAppData and the program's own
 * folder, checks the WebView2 runtime and builds a ShellSetup whose environment factory captures
 * the registry and that folder. runShell then prepares COM on the calling thread, opens the shell,
 * pumps messages until the loop ends and answers the shell's outcome. A failed start is written to
 * the log and handed to endRun with the log's path.
 */
#include "shells/webview2/window.h"

#include <objbase.h>
#include <shlobj.h>

#include "application/app.h"
#include "base/files.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "page/start_failure.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"
#include "shells/webview2/runtime_setup.h"
#include "shells/webview2/single_instance.h"
#include "shells/webview2/start_failure.h"
#include "shells/webview2/webview_shell.h"

namespace dravna {

namespace {

// Answers an empty string when the folder cannot be found or created, and startWindow treats that
// as failure. The returned buffer is freed on either outcome.
std::string knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) out = utf8Text(path);
    CoTaskMemFree(path);
    return out;
}

// Doubles the buffer until GetModuleFileNameW returns fewer characters than the buffer's size,
// since a full buffer means a cut path: a 300-character path fills 260, then fits in 520. The part
// after the last separator, the executable's name, is then dropped.
std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/"));
}

}  // namespace

Result<int> runShell(App& app, const ShellSetup& setup) {
    // WebView2 objects live in a single-threaded apartment on the window's thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com)) return fail("не удалось подготовить COM для окна (код " + hresultText(com) + ")");
    // App keeps the shell as its context handle to the end of the process,
    // and its background tasks may still emit after the window is gone.
    auto* shell = new WebViewShell(app);
    DRAVNA_TRY(shell->open(setup));
    MSG message;
    // GetMessageW answers 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    shell->finish();
    return shell->outcome();
}

namespace {

Result<int> startWindow(App& app, Platform& platform) {
    const std::string local = knownFolder(FOLDERID_LocalAppData);
    if (local.empty()) return fail("не найдена папка LocalAppData");
    const std::wstring folder = programFolder();
    DRAVNA_TRY(ensureRuntime(*platform.registry, *platform.environment, folder));
    ShellSetup setup{
        .createEnvironment = [registry = platform.registry, folder](const std::wstring& userData,
                                                                   EnvironmentHandler* handler) {
            return createEnvironment(*registry, folder, userData, handler);
        },
        .userDataFolder = wideText(windowsJoin({local, "Dravna", "WebView2"})),
    };
    return runShell(app, setup);
}

}  // namespace

int runWindow(App& app) {
    const auto lock = claimInstance(kInstanceId, thisStart());
    if (!lock) return 0;

    Platform platform = nativePlatform();
    const std::string dataFolder = windowsJoin({platform.environment->dataBase(), "Dravna"});
    ignoreFailure(makeDirs(dataFolder), "WebView2 reports a folder it cannot use");
    const std::string logPath = windowsJoin({dataFolder, "webview2.log"});
    openCallLog(logPath);
    auto status = startWindow(app, platform);
    if (!status) logLine("start failed: " + status.error().message());
    return endRun(status, logPath, showStartFailure);
}

}  // namespace dravna
