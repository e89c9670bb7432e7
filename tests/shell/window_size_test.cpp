// Where the window opens, on the screens players have: never above or beside
// the work area, never below its minimum, maximised when even that is too big.

#include <gtest/gtest.h>

#include "page/window_size.h"

namespace dravna {
namespace {

TEST(WindowSize, FitsTheWorkAreaOfCommonScreens) {
    struct Case {
        const char* screen;
        WindowBox area;
        int dpi;
        WindowPlacement placed;
    };
    const Case cases[] = {
        // A taskbar of 40 px at 100 %, 48 px at 150 %.
        {"2560×1440 100 %", {0, 0, 2560, 1400}, 96, {{640, 290, 1280, 820}, false}},
        {"1366×768 100 %", {0, 0, 1366, 728}, 96, {{43, 0, 1280, 728}, false}},
        {"1920×1080 100 %", {0, 0, 1920, 1040}, 96, {{320, 110, 1280, 820}, false}},
        {"1920×1080 150 %", {0, 0, 1920, 1032}, 144, {{0, 0, 1920, 1032}, false}},
        {"1920×1080 125 %", {0, 0, 1920, 1040}, 120, {{160, 7, 1600, 1025}, false}},
        // Even the minimum (1440×900) does not fit.
        {"1366×768 150 %", {0, 0, 1366, 720}, 144, {{0, 0, 1366, 720}, true}},
        {"1280×720 125 %", {0, 0, 1280, 680}, 120, {{0, 0, 1280, 680}, true}},
        // A second monitor left of the primary one, taskbar on top.
        {"1366×768 at -1366", {-1366, 40, 1366, 728}, 96, {{-1323, 40, 1280, 728}, false}},
    };
    for (const auto& c : cases) {
        const WindowPlacement placed = fitWindow(c.area, c.dpi);
        EXPECT_EQ(placed, c.placed) << c.screen << ": " << placed.box.left << "," << placed.box.top << " "
                                    << placed.box.width << "×" << placed.box.height << (placed.maximised ? " max" : "");
        const WindowBox& b = placed.box;
        EXPECT_TRUE(b.left >= c.area.left && b.top >= c.area.top && b.left + b.width <= c.area.left + c.area.width &&
                    b.top + b.height <= c.area.top + c.area.height)
            << c.screen << ": outside the work area";
    }
}

TEST(WindowSize, NeverShrinksBelowTheMinimumToFit) {
    // Exactly the minimum fits; one pixel less does not.
    EXPECT_EQ(fitWindow({0, 0, 960, 600}, 96), (WindowPlacement{{0, 0, 960, 600}, false}));
    EXPECT_TRUE(fitWindow({0, 0, 959, 600}, 96).maximised);
    EXPECT_TRUE(fitWindow({0, 0, 960, 599}, 96).maximised);
    EXPECT_EQ(scaledPixels(kWindowMinWidth, 144), 1440);
    EXPECT_EQ(scaledPixels(kWindowMinHeight, 120), 750);
}

}  // namespace
}  // namespace dravna
