/*
 * Builds the failed-start box's text and turns a run's result into the exit status. A failure is
 * written to standard error and shown through the caller's box before 1 is returned.
 */
#include "page/start_failure.h"

#include <cstdio>

namespace dravna {

std::string startFailureText(const Error& error, const std::string& logPath) {
    std::string text = "Дравна не запустилась: " + error.message();
    if (!text.ends_with('.')) text += '.';
    if (!logPath.empty()) text += "\n\nЖурнал запуска: " + logPath;
    return text;
}

int endRun(const Result<int>& run, const std::string& logPath, const FailureBox& showBox) {
    if (run) return *run;
    std::fprintf(stderr, "Error: %s\n", run.error().message().c_str());
    std::fflush(stderr);
    showBox(kStartFailureTitle, startFailureText(run.error(), logPath));
    return 1;
}

}  // namespace dravna
