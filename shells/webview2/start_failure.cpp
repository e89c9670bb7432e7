/*
 * Shows a start failure as an error box with no owner, converting the UTF-8 title and text to wide
 * strings.
 */
#include "shells/webview2/start_failure.h"

#include <windows.h>

#include "platform/windows/system/windows_system.h"

namespace dravna {

void showStartFailure(const std::string& title, const std::string& text) {
    // MB_SETFOREGROUND brings the box forward although the program may have no window.
    MessageBoxW(nullptr, wideText(text).c_str(), wideText(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace dravna
