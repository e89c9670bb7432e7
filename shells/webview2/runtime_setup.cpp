#include "shells/webview2/runtime_setup.h"

#include <shellapi.h>

#include <filesystem>
#include <random>

#include "base/files.h"
#include "base/http.h"
#include "base/text.h"
#include "platform/address.h"
#include "platform/paths.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/authenticode.h"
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
constexpr const char* kDeclined = "WebView2 от Microsoft не установлен";
constexpr int kMaxRequests = 10;

Result<void> downloadInstaller(const std::string& path) {
    auto file = OutputFile::create(path, "wb", 256 * 1024);
    if (!file) return std::unexpected(file.error());
    HttpClient client;
    client.timeout = std::chrono::minutes(5);
    client.checkRedirect = checkRuntimeRedirect;
    auto got = httpGetWith(client, std::string(kRuntimeInstallerUrl),
                           [&](std::string_view chunk) { return (*file)->write(chunk); });
    if (!got) return std::unexpected(Error::wrap("не удалось скачать установщик WebView2", got.error()));
    auto kept = (*file)->keep();
    if (!kept) return std::unexpected(kept.error());
    return {};
}

// Runs the installer silently and answers its exit status.
Result<DWORD> runInstaller(const std::string& path) {
    const std::wstring program = wideText(path);
    std::wstring line = commandLine(program, {L"/silent", L"/install"});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return fail("не удалось запустить установщик WebView2 (код ошибки Windows " + std::to_string(GetLastError()) +
                    ")");
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(info.hProcess, &status);
    CloseHandle(info.hProcess);
    return status;
}

void openInBrowser(std::string_view address) {
    auto checked = checkAddress(address);
    if (!checked) return;
    ShellExecuteW(nullptr, L"open", wideText(*checked).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// A new folder of our own under tempDir: nobody can have put a file of the
// installer's name there before us.
Result<std::string> newFolder(const std::string& tempDir) {
    std::random_device seed;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "Dravna-WebView2-%08x%08x", unsigned(seed()), unsigned(seed()));
        const std::string folder = windowsJoin({tempDir, name});
        if (CreateDirectoryW(wideText(folder).c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return fail("не удалось создать папку для установщика WebView2 в " + tempDir + " (код ошибки Windows " +
                std::to_string(GetLastError()) + ")");
}

// The player can still install it by hand.
Error withDownloadPage(const RuntimeInstaller& installer, Error error) {
    installer.openPage(kRuntimeDownloadPage);
    return Error::wrap("", std::move(error), "; страница загрузки WebView2 открыта в браузере");
}

}  // namespace

Result<void> checkRuntimeRedirect(const std::string& target, int requests) {
    if (requests > kMaxRequests) return fail("слишком много переадресаций");
    if (!startsWithLower(target, "https://")) return fail("переадресация не по https: " + target);
    return {};
}

RuntimeInstaller systemRuntimeInstaller() {
    return {.download = downloadInstaller, .signer = authenticodeSigner, .run = runInstaller, .openPage = openInBrowser};
}

Result<void> installRuntime(const RuntimeInstaller& installer, const std::string& tempDir) {
    auto folder = newFolder(tempDir);
    if (!folder) return std::unexpected(folder.error());
    // Nothing of it stays behind, whatever happens.
    struct Removed {
        std::string folder;
        ~Removed() {
            std::error_code ignored;
            std::filesystem::remove_all(fsPath(folder), ignored);
        }
    } removed{*folder};
    const std::string path = windowsJoin({*folder, "MicrosoftEdgeWebview2Setup.exe"});
    if (auto got = installer.download(path); !got) return std::unexpected(withDownloadPage(installer, got.error()));
    auto signer = installer.signer(path);
    if (!signer)
        return std::unexpected(withDownloadPage(
            installer, Error::wrap("установщик WebView2 не запущен: ", signer.error())));
    if (*signer != kRuntimeSigner)
        return std::unexpected(withDownloadPage(
            installer, Error::msg("установщик WebView2 не запущен: его подписал «" + *signer + "», а не Microsoft")));
    auto status = installer.run(path);
    if (!status) return std::unexpected(status.error());
    return {};
}

Result<void> ensureRuntime(Registry& registry, Environment& environment, const std::wstring& programFolder,
                           const RuntimeInstaller& installer) {
    const RuntimeState state = runtimeState(registry, programFolder);
    if (state == RuntimeState::Ready) return {};
    const wchar_t* text = state == RuntimeState::Missing ? kMissingText : kTooOldText;
    if (MessageBoxW(nullptr, text, kAskTitle, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return fail(kDeclined);
    DRAVNA_TRY(installRuntime(installer, environment.tempDir()));
    // The caller shows what went wrong; start-up does not go on without a runtime.
    if (runtimeState(registry, programFolder) == RuntimeState::Ready) return {};
    return fail("WebView2 не установился как следует. Попробуйте ещё раз");
}

}  // namespace dravna
