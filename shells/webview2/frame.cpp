#include "shells/webview2/frame.h"

#include <dwmapi.h>

#include <array>

#include "page/window_script.h"

namespace dravna {

namespace {

// Looked up at run time: the program also starts on systems without them.
template <class F>
F user32(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT deviceDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : 96;
}

DWORD windowsBuild() {
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto get = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(&info) != 0 || info.dwMajorVersion < 10) return 0;
    return info.dwBuildNumber;
}

bool highContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

UINT systemDpi() {
    if (auto get = user32<UINT(WINAPI*)()>("GetDpiForSystem")) return get();
    return deviceDpi();
}

UINT windowDpi(HWND window) {
    if (auto get = user32<UINT(WINAPI*)(HWND)>("GetDpiForWindow"))
        if (const UINT dpi = get(window)) return dpi;
    return systemDpi();
}

int scaled(int logical, UINT dpi) { return scaledPixels(logical, int(dpi)); }

WindowPlacement placement(HMONITOR monitor, UINT dpi) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (monitor && GetMonitorInfoW(monitor, &info)) area = info.rcWork;
    return fitWindow({area.left, area.top, area.right - area.left, area.bottom - area.top}, int(dpi));
}

int maximisedInset(UINT dpi) {
    if (auto get = user32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi"))
        return get(SM_CXFRAME, dpi) + get(SM_CXPADDEDBORDER, dpi);
    // Before Windows 10 1607 the metrics answer at the system's DPI only.
    return MulDiv(GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER), int(dpi), int(systemDpi()));
}

namespace {

// The hit-test area of an edge; none for WindowEdge::None.
LRESULT edgeArea(WindowEdge edge, LRESULT none) {
    constexpr std::array<LRESULT, 8> areas = {HTTOP,     HTBOTTOM,   HTLEFT,       HTRIGHT,
                                              HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT};
    return edge == WindowEdge::None ? none : areas[static_cast<size_t>(edge) - 1];
}

}  // namespace

LRESULT hitTest(POINT point, SIZE window, UINT dpi, bool maximised) {
    if (maximised) return HTCLIENT;
    const int edge = scaled(kResizeEdge, dpi);
    return edgeArea(edgeAt(point.x, point.y, window.cx, window.cy, edge), HTCLIENT);
}

LRESULT edgeCode(std::string_view edge) { return edgeArea(edgeNamed(edge), HTNOWHERE); }

void applyDarkTheme(HWND window) {
    const DWORD build = windowsBuild();
    if (build < 17763 || highContrast()) return;
    // The attribute's number changed with build 18985.
    const DWORD attribute = build >= 18985 ? 20 : 19;
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(window, attribute, &dark, sizeof dark);
}

}  // namespace dravna
