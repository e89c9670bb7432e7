#include "page/window_shell.h"

#include <thread>
#include <utility>

#include "application/app.h"
#include "page/bridge_protocol.h"
#include "page/window_script.h"

namespace dravna {

WindowShell::WindowShell(App& app) : app_(app), started_(startupDone_.get_future().share()) {}

// --- what App asks, from any thread ---

void WindowShell::emit(const std::string& event, const std::string& json) {
    onWindowThread([this, script = emitScript(event, json)] { evaluate(script); });
}

// A window still waiting for its page shows itself once the page is ready.
// A window hidden by a quit that waits for running calls comes back, and the
// quit is called off: the player wants the program after all.
void WindowShell::show() {
    onWindowThread([this] {
        // A failed or crashed run stays over.
        if (!revealed_ || startError_ || exitStatus_ != 0) return;
        quitting_ = false;
        bringBack();
    });
}

void WindowShell::quit() {
    onWindowThread([this] { hideAndQuit(); });
}

void WindowShell::handOver(std::vector<std::string> args, std::string workingDir) {
    runOnThread([this, args = std::move(args), workingDir = std::move(workingDir)] {
        app_.secondInstance(args, workingDir);
    });
}

Result<int> WindowShell::outcome() const {
    if (startError_) return fail(*startError_);
    return exitStatus_;
}

// --- the window's thread ---

void WindowShell::startApp() {
    runOnThread([this] {
        app_.startup(this);
        startupDone_.set_value();
    });
}

void WindowShell::pageLoaded() {
    if (std::exchange(loaded_, true) || revealed_) return;
    awaitPaint();
}

void WindowShell::pagePainted() {
    // A close before the page painted stays a close.
    if (revealed_ || quitting_) return;
    revealed_ = true;
    cancelPaintFallback();
    reveal();
}

void WindowShell::serveCall(std::string message) {
    runOnThread([this, message = std::move(message)] {
        // No call is served before the start-up hook has returned.
        started_.wait();
        auto script = serveMessage(app_, message);
        if (script) onWindowThread([this, script = std::move(*script)] { evaluate(script); });
    });
}

// The window goes away at once, but the run ends only when no call runs any
// more, so an install is never cut off and a later start still finds a
// window to show.
void WindowShell::hideAndQuit() {
    quitting_ = true;
    cancelPaintFallback();
    hideWindow();
    quitWhenIdle();
}

void WindowShell::failStart(Error error) {
    if (!startError_) startError_ = std::move(error);
    endSoon();
}

void WindowShell::engineDied() {
    if (!revealed_) return failStart(Error::msg("не удалось запустить веб-движок"));
    showBox(kCrashTitle, kCrashText);
    exitStatus_ = -1;
    endSoon();
}

// Called from inside the web view's own events: the window (and the web view
// with it) goes once that event has returned, never under it.
void WindowShell::endSoon() {
    quitting_ = true;
    onWindowThread([this] { hideAndQuit(); });
}

// --- calls ---

void WindowShell::runOnThread(std::function<void()> task) {
    ++activeCalls_;
    std::thread([this, task = std::move(task)] {
        task();
        // Counted off on the window's thread, behind what the call queued
        // there (its answer): a quit in between never closes the window
        // over an answer still on its way.
        if (!onWindowThread([this] {
                --activeCalls_;
                quitWhenIdle();
            }))
            --activeCalls_;
    }).detach();
}

void WindowShell::quitWhenIdle() {
    if (quitting_ && activeCalls_ == 0) closeWindow();
}

}  // namespace dravna
