#pragma once

// What both window shells do alike, whatever the system: each page call on a
// thread of its own behind the start-up gate, the window unseen until the
// page has painted (or a few seconds after its load), a quit that hides the
// window and ends the run only when no call runs, a failed start, and the
// crash of the web engine. The GTK and WebView2 shells derive from it and
// add what differs: their window thread, their window and their web view.

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/shell.h"

namespace dravna {

class App;

// Shows the window this long after the first page load even when the page
// never reports that it painted, so a broken page is not an invisible program.
inline constexpr unsigned kShowFallbackMs = 3000;

class WindowShell : public Shell {
public:
    explicit WindowShell(App& app);

    void emit(const std::string& event, const std::string& json) override;
    void show() override;
    void quit() override;

    // A later start of the program handed its arguments over.
    void handOver(std::vector<std::string> args, std::string workingDir);

    // After the run: why the start failed, else the exit status (0, or -1
    // after the web engine crashed).
    Result<int> outcome() const;
    bool callsRunning() const { return activeCalls_ > 0; }

protected:
    // --- what each system does its own way ---

    // Runs the task on the window's thread soon, from any thread; false when
    // the window is gone, and the task is dropped.
    virtual bool onWindowThread(std::function<void()> task) = 0;
    // The rest run on the window's thread and do nothing once the window is gone.
    virtual void evaluate(const std::string& script) = 0;
    // The page has loaded: the window is made ready to appear (see-through on
    // GTK, whose web view paints only when mapped) and pagePainted() is due
    // after kShowFallbackMs unless cancelled.
    virtual void awaitPaint() = 0;
    virtual void cancelPaintFallback() = 0;
    // Makes the window seen the first time, in the state it asked for.
    virtual void reveal() = 0;
    virtual void hideWindow() = 0;
    // Shows the hidden or minimised window again, in front.
    virtual void bringBack() = 0;
    // Destroys the window and ends the system's event loop.
    virtual void closeWindow() = 0;
    // A modal error box over the window, with one button.
    virtual void showBox(const std::string& title, const std::string& text) = 0;

    // --- what the systems report, on the window's thread ---

    // Runs the start-up hook on a thread of its own; no call is served before it returns.
    void startApp();
    void pageLoaded();
    // The page's word that its first render painted (or the fallback's).
    void pagePainted();
    void serveCall(std::string message);
    // Hides the window; the run ends once no call runs.
    void hideAndQuit();
    void failStart(Error error);
    // The web engine died under the page: the crash box, then the run ends with -1.
    void engineDied();

    // The window has been made seen (after the page painted).
    bool revealed() const { return revealed_; }
    bool quitting() const { return quitting_; }
    bool startFailed() const { return startError_.has_value(); }
    App& app() { return app_; }

private:
    void runOnThread(std::function<void()> task);
    void endSoon();
    // Window thread: ends the run once a quit was asked and no call runs.
    void quitWhenIdle();

    App& app_;
    bool loaded_ = false;
    bool revealed_ = false;
    bool quitting_ = false;
    std::optional<Error> startError_;
    int exitStatus_ = 0;

    std::promise<void> startupDone_;
    std::shared_future<void> started_;
    std::atomic<int> activeCalls_{0};
};

}  // namespace dravna
