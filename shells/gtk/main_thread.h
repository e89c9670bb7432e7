#pragma once

#include <functional>

namespace dravna {

// Runs f on the GTK main thread, soon, whichever thread asks. Everything that
// touches the window or the web view goes through here.
void onMainThread(std::function<void()> f);

}  // namespace dravna
