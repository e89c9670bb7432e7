// The program: one App, shown in the window until the user quits.
#include <cstdio>

#include "core/app.h"

#ifdef _WIN32
// FIXME: the WebView2 window shell; until it exists the program only starts up.
int main() {
    dravna::App app(dravna::nativePlatform());
    app.startup(nullptr);
    return 0;
}
#else
#include "platform/linux/window/window.h"

int main(int argc, char** argv) {
    dravna::App app(dravna::nativePlatform());
    auto status = dravna::runWindow(app, argc, argv);
    if (!status) {
        std::fprintf(stderr, "Error: %s\n", status.error().message().c_str());
        return 0;
    }
    return *status;
}
#endif
