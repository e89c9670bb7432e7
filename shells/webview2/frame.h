#pragma once

// The frameless window's geometry: sizes scaled by DPI, the resize edges,
// centring, and the dark title attribute.

#include <windows.h>

#include <string_view>

namespace dravna {

inline constexpr int kWidth = 1280, kHeight = 820, kMinWidth = 960, kMinHeight = 600;
inline constexpr COLORREF kBackground = RGB(20, 20, 21);

// The window's DPI where the system tells it per monitor, else the system's.
UINT windowDpi(HWND window);
UINT systemDpi();
int scaled(int logical, UINT dpi);

// kWidth × kHeight at this DPI, centred on the primary monitor's work area.
RECT centredRect(UINT dpi);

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
