// The program: one App, shown in the window until the user quits.
#include <cstdio>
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
    auto status = dravna::runWindow(app);
#else
    auto status = dravna::runWindow(app, argc, argv);
#endif
    if (!status) {
        std::fprintf(stderr, "Error: %s\n", status.error().message().c_str());
#ifdef _WIN32
        // Whatever started dravna.exe sees the failure too, not only the player.
        return 1;
#else
        return 0;
#endif
    }
    return *status;
}
