#pragma once

// The script every window shell puts into the page before its own scripts
// run: drag regions, edge resizing and the resize cursor (window_drag.js).

#include <string>
#include <string_view>

namespace dravna {

// A frameless window has no border to grab: presses this close to its edge
// (logical pixels) resize it.
inline constexpr int kResizeEdge = 6;

std::string windowScript(int edgePixels);

// An edge or corner of a frameless window, where a press resizes it.
enum class WindowEdge { None, North, South, West, East, NorthWest, NorthEast, SouthWest, SouthEast };

// The edge or corner within edgePixels of a point in a window of that size.
WindowEdge edgeAt(double x, double y, double width, double height, double edgePixels);
// The edge the page names in a resize request ("n", "se", ...).
WindowEdge edgeNamed(std::string_view name);

// Tells the script whether the window can be resized now (not when maximised).
std::string resizableScript(bool resizable);

// The box shown when the web engine died under the running page.
inline constexpr const char* kCrashTitle = "Ошибка";
inline constexpr const char* kCrashText = "Веб-движок программы аварийно завершился, программу нужно перезапустить.";

}  // namespace dravna
