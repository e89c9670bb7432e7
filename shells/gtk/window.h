#pragma once

// The desktop window that shows the page and serves its calls to App.
// Free of GTK types, so the entry point needs nothing but this.

#include "base/error.h"

namespace dravna {

class App;

// Runs the window until the application ends. Answers the process's exit
// status, 0 also when a later start handed over to the running instance; a
// start that failed is written to standard error, shown in a box and ends
// with 1.
int runWindow(App& app, int argc, char** argv);

}  // namespace dravna
