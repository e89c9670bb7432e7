#pragma once

// The frameless Win32 window with its WebView2 web view: the Shell that App
// talks to. Everything that touches the window or the web view runs on the
// window's thread; other threads hop there through onWindowThread.

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "page/window_shell.h"
#include "shells/webview2/com.h"
#include "shells/webview2/single_instance.h"
#include "shells/webview2/webview2.h"
#include "shells/webview2/window.h"

namespace dravna {

class App;

// The page's origin: https, so it is a secure context, under a host of the
// reserved .invalid domain, which never resolves on any network. Every
// request to it is answered from memory through WebResourceRequested.
inline constexpr std::string_view kPageOrigin = "https://dravna.invalid";
inline constexpr std::string_view kPageStart = "https://dravna.invalid/";

class WebViewShell : public WindowShell {
public:
    explicit WebViewShell(App& app);

    Result<std::string> chooseFolder(const std::string& title) override;
    Result<std::string> chooseFile(const FileChoice& choice) override;
    void minimise() override;
    void toggleMaximise() override;
    void unminimise() override;
    void openAddress(const std::string& address) override;

    // Window thread: creates the hidden window and starts the web view; the
    // start-up hook runs once the web view exists. Fails only when there is
    // no window; later failures end the message loop with startError().
    Result<void> open(const ShellSetup& setup);
    // Window thread, after the message loop: lets every call thread end.
    void finish();

protected:
    bool onWindowThread(std::function<void()> task) override;
    void evaluate(const std::string& script) override;
    void awaitPaint() override;
    void cancelPaintFallback() override;
    void reveal() override;
    void hideWindow() override;
    void bringBack() override;
    void closeWindow() override;
    void showBox(const std::string& title, const std::string& text) override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void runTasks();
    // Every handler the runtime calls: an exception ends in our error path.
    template <class I, class F>
    ComPtr<I> handler(F f);
    template <class I, class Args>
    ComPtr<I> eventHandler(void (WebViewShell::*member)(Args*));
    void handlerFailed(const std::string& what);

    void environmentCreated(HRESULT result, ICoreWebView2Environment* environment);
    void controllerCreated(HRESULT result, ICoreWebView2Controller* controller);
    Result<void> setUpWebView();
    Result<void> applySettings();
    Result<void> addEventHandlers();

    void navigationStarting(ICoreWebView2NavigationStartingEventArgs* args);
    void navigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args);
    void messageReceived(ICoreWebView2WebMessageReceivedEventArgs* args);
    void newWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args);
    void processFailed(ICoreWebView2ProcessFailedEventArgs* args);
    void resourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args);

    void windowMessage(const std::string& request);
    void createEnvironment();
    void browserDied();
    void offerReload(bool exited);
    void fitWebView();

    std::atomic<HWND> window_{nullptr};
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> webView_;
    bool startMinimised_ = false;
    // Even the minimum size does not fit the work area.
    bool startMaximised_ = false;
    bool navigated_ = false;
    bool restarted_ = false;  // the browser process was started again once
    bool offeringReload_ = false;
    ShellSetup setup_;

    // Tasks for the window thread; the posted message only wakes it, so a
    // stray message carries nothing that could be run.
    std::mutex tasksMu_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace dravna
