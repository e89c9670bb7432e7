#pragma once

// The desktop window on Windows: a frameless Win32 window with a WebView2
// web view that shows the page and serves its calls to App.

#include <functional>
#include <string>

#include "base/error.h"
#include "shells/webview2/runtime.h"

namespace dravna {

class App;

inline constexpr const char* kInstanceId = "app.dravna.client";

// Runs the window until the application ends: the single-instance handover,
// the runtime check and the shell. Answers the exit status: 0, also for a
// start that handed over; -1 after the web engine crashed; 1 when the window
// could not start, which the player has then seen in a box with the log's
// path, and standard error in the line "Error: …".
int runWindow(App& app);

// The shell alone, with the way its WebView2 environment is created; tests
// hand it in-process fakes.
struct ShellSetup {
    std::function<Result<void>(const std::wstring& userDataFolder, EnvironmentHandler* handler)> createEnvironment;
    std::wstring userDataFolder;
};
Result<int> runShell(App& app, const ShellSetup& setup);

}  // namespace dravna
