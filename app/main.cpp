// The program: one App, shown in the window until the user quits.
#include <utility>

#include "application/app.h"

#ifdef _WIN32
#include "shells/webview2/window.h"
#else
#include "shells/gtk/window.h"
#endif

int main(int argc, char** argv) {
    // The page's first calls start while the web view comes up.
    dravna::AppOptions options;
    options.prefetch = true;
    dravna::App app(dravna::nativePlatform(), std::move(options));
#ifdef _WIN32
    // Windows hands the arguments over as UTF-16; the window reads them itself.
    (void)argc;
    (void)argv;
    return dravna::runWindow(app);
#else
    return dravna::runWindow(app, argc, argv);
#endif
}
