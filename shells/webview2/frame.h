#pragma once

// The frameless window's geometry: sizes scaled by DPI, the resize edges,
// its place on the monitor, and the dark title attribute.

#include <windows.h>

#include <string_view>

#include "page/window_size.h"

namespace dravna {

inline constexpr COLORREF kBackground = RGB(kWindowRed, kWindowGreen, kWindowBlue);

// The window's DPI where the system tells it per monitor, else the system's.
UINT windowDpi(HWND window);
UINT systemDpi();
int scaled(int logical, UINT dpi);

// The window's place on this monitor's work area at this DPI.
WindowPlacement placement(HMONITOR monitor, UINT dpi);

// How far a maximised window reaches past its monitor on each side (its
// sizing frame), in pixels at this DPI.
int maximisedInset(UINT dpi);

// WM_NCHITTEST for a point relative to the window's top left corner: the
// resize edges (none when maximised), else the client area.
LRESULT hitTest(POINT point, SIZE window, UINT dpi, bool maximised);

// The hit-test code for an edge the window script names ("n", "se", ...);
// HTNOWHERE for anything else.
LRESULT edgeCode(std::string_view edge);

// A dark title bar and frame from Windows 10 1809 on, unless high contrast
// is on (the system's colours win there).
void applyDarkTheme(HWND window);

}  // namespace dravna
