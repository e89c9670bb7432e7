/*
 * Works out the frameless window's geometry from the DPI and sets its dark frame. Functions that
 * older systems lack are looked up at run time. DPI lookups fall back step by step: the per-window
 * call, the per-system call, the screen's device context, then 96. scaled turns logical pixels at
 * 96 DPI into device pixels, and centredRect and hitTest build on it. hitTest and edgeCode share
 * one table that maps the edges reported by edgeAt and edgeNamed to Windows hit-test codes; they
 * differ only in what they answer when there is no edge.
 */
#include "shells/webview2/frame.h"

#include <dwmapi.h>

#include <array>

#include "page/window_script.h"

namespace dravna {

namespace {

// Looked up at run time: the program also starts on systems without them.
template <class F>
F user32(const char* name) {
    // Answers null when user32 lacks the export, so both callers test the pointer before calling
    // it. The double cast goes from FARPROC through void* to the wanted function type.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT deviceDpi() {
    HDC screen = GetDC(nullptr);
    // A null device context or a non-positive reading both give 96, the DPI at which scaled leaves
    // sizes unchanged.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : 96;
}

// Read through ntdll's RtlGetVersion, looked up at run time. Answers 0 when the export is missing,
// the call fails or the major version is below 10; applyDarkTheme's build check then rejects that
// 0.
DWORD windowsBuild() {
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto get = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // Any nonzero status from RtlGetVersion counts as failure.
    if (!get || get(&info) != 0 || info.dwMajorVersion < 10) return 0;
    return info.dwBuildNumber;
}

bool highContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    // True only when the query succeeds and the high-contrast flag is set; a failed query counts
    // as off.
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

UINT systemDpi() {
    // Where GetDpiForSystem is absent, the screen's device context gives the DPI instead.
    if (auto get = user32<UINT(WINAPI*)()>("GetDpiForSystem")) return get();
    return deviceDpi();
}

UINT windowDpi(HWND window) {
    // A zero answer, which GetDpiForWindow gives for an invalid handle, falls through to the
    // system DPI.
    if (auto get = user32<UINT(WINAPI*)(HWND)>("GetDpiForWindow"))
        if (const UINT dpi = get(window)) return dpi;
    return systemDpi();
}

// MulDiv rounds to the nearest integer. Example: kWidth 1280 at 144 DPI gives 1280 × 144 / 96 =
// 1920.
int scaled(int logical, UINT dpi) { return MulDiv(logical, int(dpi), 96); }

RECT centredRect(UINT dpi) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // When GetMonitorInfoW succeeds, the primary monitor's work area (without the taskbar)
    // replaces the whole-screen fallback. Point (0,0) lies on the primary monitor.
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) area = monitor.rcWork;
    const int width = scaled(kWidth, dpi), height = scaled(kHeight, dpi);
    // Example: a work area 1920 wide starting at 0, at 96 DPI, gives left = (1920 − 1280) / 2 =
    // 320. A window wider than the area gets a negative offset and overhangs both sides equally.
    const int left = area.left + ((area.right - area.left) - width) / 2;
    const int top = area.top + ((area.bottom - area.top) - height) / 2;
    return RECT{left, top, left + width, top + height};
}

namespace {

// The hit-test area of an edge; none for WindowEdge::None.
LRESULT edgeArea(WindowEdge edge, LRESULT none) {
    // The code indexes this list with the edge's value minus 1, so it must follow WindowEdge's
    // order after None. Reordering either list breaks the mapping.
    constexpr std::array<LRESULT, 8> areas = {HTTOP,     HTBOTTOM,   HTLEFT,       HTRIGHT,
                                              HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT};
    return edge == WindowEdge::None ? none : areas[static_cast<size_t>(edge) - 1];
}

}  // namespace

LRESULT hitTest(POINT point, SIZE window, UINT dpi, bool maximised) {
    // A maximised window has no resize border, so every point is client area.
    if (maximised) return HTCLIENT;
    // The border thickness grows with DPI, so the grab strip keeps the same physical size.
    const int edge = scaled(kResizeEdge, dpi);
    return edgeArea(edgeAt(point.x, point.y, window.cx, window.cy, edge), HTCLIENT);
}

// Differs from hitTest only in its answer when there is no edge: HTNOWHERE instead of HTCLIENT.
LRESULT edgeCode(std::string_view edge) { return edgeArea(edgeNamed(edge), HTNOWHERE); }

void applyDarkTheme(HWND window) {
    const DWORD build = windowsBuild();
    // Below build 17763 (including the 0 that windowsBuild gives on failure), and whenever high
    // contrast is on, the frame keeps the system's colours.
    if (build < 17763 || highContrast()) return;
    // The attribute's number changed with build 18985.
    const DWORD attribute = build >= 18985 ? 20 : 19;
    const BOOL dark = TRUE;
    // The result is ignored: if the attribute is refused, the window keeps its default frame.
    DwmSetWindowAttribute(window, attribute, &dark, sizeof dark);
}

}  // namespace dravna
