#pragma once

// The frameless Win32 window with its WebView2 web view: the Shell that App
// talks to. Everything that touches the window or the web view runs on the
// window's thread; other threads hop there through onWindowThread.

#include <windows.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "platform/shell.h"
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

class WebViewShell : public Shell {
public:
    explicit WebViewShell(App& app);

    void emit(const std::string& event, const std::string& json) override;
    Result<std::string> chooseFolder(const std::string& title) override;
    Result<std::string> chooseFile(const FileChoice& choice) override;
    void minimise() override;
    void toggleMaximise() override;
    void unminimise() override;
    void show() override;
    void quit() override;
    void openAddress(const std::string& address) override;

    // Window thread: creates the hidden window and starts the web view; the
    // start-up hook runs once the web view exists. Fails only when there is
    // no window; later failures end the message loop with startError().
    Result<void> open(const ShellSetup& setup);
    // Window thread, after the message loop: lets every call thread end.
    void finish();

    const std::optional<Error>& startError() const { return startError_; }
    int exitStatus() const { return exitStatus_; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool onWindowThread(std::function<void()> task);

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
    void pageReady();
    void failStart(Error error);
    void webEngineDied();
    void evaluate(const std::string& script);
    void fitWebView();
    void runOnThread(std::function<void()> task);
    void serveCall(std::string message);
    void handOver(Handoff handoff);

    App& app_;
    std::atomic<HWND> window_{nullptr};
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> webView_;
    bool shown_ = false;
    bool startMinimised_ = false;
    bool navigated_ = false;
    std::optional<Error> startError_;
    int exitStatus_ = 0;

    std::promise<void> startupDone_;
    std::shared_future<void> started_;
    std::atomic<int> activeThreads_{0};
};

}  // namespace dravna
