/*
 * Makes sure a recent enough WebView2 runtime exists, asking the user before anything is
 * downloaded. ensureRuntime checks runtimeState and shows a box whose text depends on whether the
 * runtime is missing or too old. It then downloads the bootstrapper into the temporary folder,
 * runs it silently, waits for it to finish and deletes it. A failure to download or start the
 * installer is shown in an error box and returned. A non-zero exit status is only reported, and
 * the call still succeeds.
 */
#include "shells/webview2/runtime_setup.h"

#include <windows.h>

#include <memory>

#include "base/files.h"
#include "base/http.h"
#include "platform/paths.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/runtime.h"

namespace dravna {

namespace {

constexpr const wchar_t* kAskTitle = L"Нужен компонент WebView2";
constexpr const wchar_t* kMissingText =
    L"Для работы Дравны нужен WebView2 от Microsoft. Нажмите «ОК», чтобы скачать и установить его. "
    L"Установщик работает без окна — подождите немного.";
constexpr const wchar_t* kTooOldText =
    L"Дравне нужна более новая версия WebView2 от Microsoft. Нажмите «ОК», чтобы скачать и установить её. "
    L"Установщик работает без окна — подождите немного.";
constexpr const wchar_t* kInstallFailedText = L"WebView2 не установился как следует. Попробуйте ещё раз.";
constexpr const char* kDeclined = "WebView2 от Microsoft не установлен";

// No owner window: this code runs before the main window exists.
void errorBox(const std::wstring& text) { MessageBoxW(nullptr, text.c_str(), L"Ошибка", MB_OK | MB_ICONERROR); }

Result<std::string> downloadRuntimeInstaller(const std::string& tempDir) {
    const std::string path = windowsJoin({tempDir, "MicrosoftEdgeWebview2Setup.exe"});
    // The installer always gets the same name in the temp folder, and "wb" overwrites any earlier
    // copy.
    auto file = OutputFile::create(path, "wb", 256 * 1024);
    if (!file) return std::unexpected(file.error());
    HttpClient client;
    // Five minutes bounds a slow download.
    client.timeout = std::chrono::minutes(5);
    auto got = httpGetWith(client, std::string(kRuntimeInstallerUrl),
                           [&](std::string_view chunk) { return (*file)->write(chunk); });
    // The download error is wrapped with a message naming the installer, so the box shows both.
    if (!got) return std::unexpected(Error::wrap("не удалось скачать установщик WebView2", got.error()));
    return (*file)->keep();
}

// Runs the installer silently and answers its exit status.
Result<DWORD> runInstaller(const std::string& path) {
    const std::wstring program = wideText(path);
    // CreateProcessW may write into its command-line buffer, hence line.data() on a non-const
    // string.
    std::wstring line = commandLine(program, {L"/silent", L"/install"});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return fail("не удалось запустить установщик WebView2 (код ошибки Windows " + std::to_string(GetLastError()) +
                    ")");
    // The thread handle is not needed and is closed at once; the process handle is kept for the
    // wait.
    CloseHandle(info.hThread);
    // Blocks this thread until the installer exits, with no timeout.
    WaitForSingleObject(info.hProcess, INFINITE);
    // Stays 1, a failure status, if GetExitCodeProcess fails.
    DWORD status = 1;
    GetExitCodeProcess(info.hProcess, &status);
    CloseHandle(info.hProcess);
    return status;
}

}  // namespace

Result<void> ensureRuntime(Registry& registry, Environment& environment) {
    const RuntimeState state = runtimeState(registry);
    if (state == RuntimeState::Ready) return {};
    const wchar_t* text = state == RuntimeState::Missing ? kMissingText : kTooOldText;
    // Cancel, or closing the box, returns the kDeclined error without touching the network.
    if (MessageBoxW(nullptr, text, kAskTitle, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return fail(kDeclined);

    auto installer = downloadRuntimeInstaller(environment.tempDir());
    if (!installer) {
        errorBox(wideText(installer.error().message()));
        return std::unexpected(installer.error());
    }
    auto status = runInstaller(*installer);
    // The installer file is removed whether or not it ran successfully.
    DeleteFileW(wideText(*installer).c_str());
    if (!status) {
        errorBox(wideText(status.error().message()));
        return std::unexpected(status.error());
    }
    // A non-zero exit is shown but not returned as an error.
    if (*status != 0) errorBox(kInstallFailedText);
    return {};
}

}  // namespace dravna
