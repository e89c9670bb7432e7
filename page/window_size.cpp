/*
 * Converts the logical window sizes to device pixels for a DPI and centres the window in a
 * monitor's work area. When the minimum size does not fit, it falls back to a maximised window.
 */
#include "page/window_size.h"

#include <algorithm>

namespace dravna {

// Adding 48, half of 96, rounds to the nearest pixel: 1280 at 144 DPI gives (184320 + 48) / 96 =
// 1920.
int scaledPixels(int logical, int dpi) { return (logical * dpi + 48) / 96; }

WindowPlacement fitWindow(const WindowBox& workArea, int dpi) {
    const int minWidth = scaledPixels(kWindowMinWidth, dpi), minHeight = scaledPixels(kWindowMinHeight, dpi);
    if (minWidth > workArea.width || minHeight > workArea.height) return {workArea, true};
    const int width = std::min(scaledPixels(kWindowWidth, dpi), workArea.width);
    const int height = std::min(scaledPixels(kWindowHeight, dpi), workArea.height);
    return {{workArea.left + (workArea.width - width) / 2, workArea.top + (workArea.height - height) / 2, width, height},
            false};
}

}  // namespace dravna
