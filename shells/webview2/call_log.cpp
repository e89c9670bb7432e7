#include "shells/webview2/call_log.h"

#include <cstdio>
#include <mutex>

#include "platform/windows/system/windows_system.h"

namespace dravna {

namespace {

struct CallLog {
    std::mutex mu;
    std::FILE* file = nullptr;
};

CallLog& callLog() {
    static CallLog log;
    return log;
}

}  // namespace

void openCallLog(const std::string& path) {
    CallLog& log = callLog();
    std::lock_guard lock(log.mu);
    if (log.file) std::fclose(log.file);
    log.file = _wfopen(wideText(path).c_str(), L"wb");
}

std::string hresultText(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

void logLine(std::string_view line) {
    CallLog& log = callLog();
    std::lock_guard lock(log.mu);
    if (!log.file) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::fprintf(log.file, "%02d:%02d:%02d.%03d %.*s\n", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                 int(line.size()), line.data());
    std::fflush(log.file);
}

Result<void> checked(HRESULT result, std::string_view call) {
    logLine(std::string(call) + " " + hresultText(result));
    if (SUCCEEDED(result)) return {};
    return fail("WebView2 не выполнил " + std::string(call) + " (код " + hresultText(result) + ")");
}

}  // namespace dravna
