#pragma once

// A start that failed: the program may have no console (dravna.exe never has
// one), so the reason goes to standard error and into a box «Дравна» with the
// log's path, and the process ends with a non-zero status. Each system shows
// the box its own way.

#include <functional>
#include <string>

#include "base/error.h"

namespace dravna {

inline constexpr const char* kStartFailureTitle = "Дравна";

// The box's text: the reason, then where the log lies (when there is one).
std::string startFailureText(const Error& error, const std::string& logPath);

using FailureBox = std::function<void(const std::string& title, const std::string& text)>;

// The process's exit status after a run of the window: the run's own, or 1
// after a failed start, which is written out and shown first.
int endRun(const Result<int>& run, const std::string& logPath, const FailureBox& showBox);

}  // namespace dravna
