#pragma once

// A start that failed on Windows: dravna.exe is a GUI program with no
// console, so the reason goes into a box the player sees and into the log.

#include <string>

#include "base/error.h"

namespace dravna {

inline constexpr const wchar_t* kStartFailureTitle = L"Дравна";

// The box's text: the reason, then where the log lies (when there is one).
std::wstring startFailureText(const Error& error, const std::string& logPath);

// Writes the reason to the call log and shows the box (modal, no owner).
void showStartFailure(const Error& error, const std::string& logPath);

}  // namespace dravna
