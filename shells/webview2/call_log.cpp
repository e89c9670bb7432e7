/*
 * Writes each checked WebView2 call as a timestamped line to one process-wide file guarded by a
 * mutex, and turns failed HRESULTs into errors. Until openCallLog succeeds, checked only converts
 * results.
 */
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
    // Reopening closes the previous file first; a failed open leaves file null, which silences
    // logging.
    log.file = _wfopen(wideText(path).c_str(), L"wb");
}

std::string hresultText(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

Result<void> checked(HRESULT result, std::string_view call) {
    CallLog& log = callLog();
    {
        std::lock_guard lock(log.mu);
        if (log.file) {
            SYSTEMTIME t;
            GetLocalTime(&t);
            std::fprintf(log.file, "%02d:%02d:%02d.%03d %.*s %s\n", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                         int(call.size()), call.data(), hresultText(result).c_str());
            // Flushed after each line, so the file holds every call up to the last one even if the
            // process stops abruptly.
            std::fflush(log.file);
        }
    }
    if (SUCCEEDED(result)) return {};
    return fail("WebView2 не выполнил " + std::string(call) + " (код " + hresultText(result) + ")");
}

}  // namespace dravna
