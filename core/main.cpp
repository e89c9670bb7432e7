// Until the window shell lands, the program runs its start-up and ends.
#include "core/app.h"

int main() {
    dravna::App app(dravna::nativePlatform());
    app.startup(nullptr);
    return 0;
}
