#pragma once

// The script every window shell puts into the page before its own scripts
// run: drag regions, edge resizing and the resize cursor (window_drag.js).

#include <string>

namespace dravna {

// A frameless window has no border to grab: presses this close to its edge
// (logical pixels) resize it.
inline constexpr int kResizeEdge = 6;

std::string windowScript(int edgePixels);

// Tells the script whether the window can be resized now (not when maximised).
std::string resizableScript(bool resizable);

// The box shown when the web engine died under the running page.
inline constexpr const char* kCrashTitle = "Ошибка";
inline constexpr const char* kCrashText = "Веб-движок программы аварийно завершился, программу нужно перезапустить.";

}  // namespace dravna
