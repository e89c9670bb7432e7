// The program: one App, shown in the window until the user quits.
#include <cstdio>

#include "application/app.h"

#ifdef _WIN32
#include "shells/webview2/window.h"
#else
#include "shells/gtk/window.h"
#endif

int main(int argc, char** argv) {
    dravna::App app(dravna::nativePlatform());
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
        return 0;
    }
    return *status;
}
