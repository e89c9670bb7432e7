#include "shells/webview2/start_failure.h"

#include <windows.h>

#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"

namespace dravna {

std::wstring startFailureText(const Error& error, const std::string& logPath) {
    std::string text = "Дравна не запустилась: " + error.message();
    if (!text.ends_with('.')) text += '.';
    if (!logPath.empty()) text += "\n\nЖурнал запуска: " + logPath;
    return wideText(text);
}

void showStartFailure(const Error& error, const std::string& logPath) {
    logLine("start failed: " + error.message());
    MessageBoxW(nullptr, startFailureText(error, logPath).c_str(), kStartFailureTitle,
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace dravna
