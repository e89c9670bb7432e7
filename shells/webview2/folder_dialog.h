#pragma once

#include <windows.h>

#include <string>

#include "base/error.h"
#include "platform/shell.h"

namespace dravna {

// The system's folder picker, modal to owner: the chosen folder's path, ""
// when cancelled, or the dialog's error. On the window's thread (COM STA).
Result<std::string> pickFolder(HWND owner, const std::string& title);

// The system's open or save picker for one kind of file, the same way.
Result<std::string> pickFile(HWND owner, const FileChoice& choice);

}  // namespace dravna
