#pragma once

// The window's size, minimum and background, the same in every shell, and
// where it opens: inside the work area of its monitor, so its title bar (the
// page's, the only handle a frameless window has) is always on screen.

// The background, shown before the page paints (kWindowRed, kWindowGreen,
// kWindowBlue): the page's own, generated from its style sheet.
#include "page/window_background.h"

namespace dravna {

// Logical pixels (96 DPI).
inline constexpr int kWindowWidth = 1280, kWindowHeight = 820, kWindowMinWidth = 960, kWindowMinHeight = 600;

// A rectangle in device pixels.
struct WindowBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const WindowBox&) const = default;
};

struct WindowPlacement {
    WindowBox box;
    bool maximised = false;
    bool operator==(const WindowPlacement&) const = default;
};

// Logical pixels at this DPI (96 = 100 %), rounded.
int scaledPixels(int logical, int dpi);

// The window's size at this DPI, shrunk to the work area but not below the
// minimum, centred in it. When even the minimum does not fit, the window
// opens maximised (its box is then the work area).
WindowPlacement fitWindow(const WindowBox& workArea, int dpi);

}  // namespace dravna
