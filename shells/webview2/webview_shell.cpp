/*
 * Hosts the page in a WebView2 control inside a frameless Win32 window and connects it to App.
 * open() creates the hidden window and starts App, then builds the runtime step by step in
 * completion callbacks: environment, controller, settings, event handlers, resource filter and
 * window script, and only then navigates to the page start. Requests under the page origin are
 * answered from embedded files, and page messages are sorted into paint notices, window commands
 * and calls for App. Failures before the window is revealed end the start; later ones are logged
 * or answered with a reload box or a rebuilt web view. Other threads reach the window only through
 * onWindowThread, which queues tasks under tasksMu_ and posts kRunMessage so that runTasks runs
 * them on the window thread.
 */
#include "shells/webview2/webview_shell.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <cwchar>
#include <memory>

#include "application/app.h"
#include "base/text.h"
#include "page/bridge_protocol.h"
#include "page/page_content.h"
#include "page/window_script.h"
#include "page/window_size.h"
#include "platform/address.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"
#include "shells/webview2/folder_dialog.h"
#include "shells/webview2/frame.h"
#include "shells/webview2/reload_box.h"

namespace dravna {

namespace {

// Private message posted to the window so that queued tasks run on its thread; values from WM_APP
// up are free for the application's own messages.
constexpr UINT kRunMessage = WM_APP + 1;
// Id of the timer awaitPaint starts; when it fires, handle treats the page as painted even if no
// paint message came.
constexpr UINT_PTR kShowTimer = 1;
// Alpha comes first and is 255, so the web view's default background is fully opaque and uses the
// same window color as the environment variable set in open.
constexpr COREWEBVIEW2_COLOR kWebViewBackground = {255, kWindowRed, kWindowGreen, kWindowBlue};

// A text the runtime allocated, as UTF-8; frees it.
std::string taken(LPWSTR text) {
    // A null text gives an empty string; CoTaskMemFree accepts null, so the free needs no check.
    std::string out = text ? utf8Text(text) : "";
    CoTaskMemFree(text);
    return out;
}

bool isPageAddress(std::string_view uri) { return uri.starts_with(kPageStart); }

// "/assets/x.js" of "https://dravna.invalid/assets/x.js?v=1".
std::string_view pagePath(std::string_view uri) {
    // Callers call this only after isPageAddress; the query or fragment is cut at the first '?' or
    // '#', and with neither, substr keeps the rest of the path.
    uri.remove_prefix(kPageOrigin.size());
    return uri.substr(0, uri.find_first_of("?#"));
}

// Joins the headers for the path into one block with CRLF between them and none at the end, the
// form CreateWebResourceResponse takes; two headers give "A: x\r\nB: y".
std::wstring headerBlock(std::string_view path) {
    std::string block;
    for (const auto& [name, value] : pageHeaders(path)) {
        if (!block.empty()) block += "\r\n";
        block += std::string(name) + ": " + value;
    }
    return wideText(block);
}

void registerWindowClass(WNDPROC proc) {
    // The function-local static registers the class once per process, on the first call; later
    // calls skip the lambda, so their proc is not used.
    static const bool registered = [proc] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.style = CS_HREDRAW | CS_VREDRAW;
        c.lpfnWndProc = proc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(1));
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The page's background from the very first frame, before the web view paints.
        c.hbrBackground = CreateSolidBrush(kBackground);
        c.lpszClassName = kWindowClass;
        // A failed registration is not reported here; CreateWindowExW in open then fails and
        // reports GetLastError.
        return RegisterClassExW(&c) != 0;
    }();
    (void)registered;
}

}  // namespace

// Wraps a callback as a WebView2 COM handler that keeps C++ exceptions from crossing the COM
// boundary: any exception is logged through handlerFailed, and the runtime still gets S_OK.
template <class I, class F>
ComPtr<I> WebViewShell::handler(F f) {
    return makeHandler<I>([this, f = std::move(f)](auto... args) -> HRESULT {
        try {
            return f(args...);
        } catch (const std::exception& e) {
            handlerFailed(e.what());
        } catch (...) {
            handlerFailed("неизвестное исключение");
        }
        return S_OK;
    });
}

// Adapts a member that takes only the event's args to the runtime's (sender, args) signature; the
// sender is ignored and null args skip the call.
template <class I, class Args>
ComPtr<I> WebViewShell::eventHandler(void (WebViewShell::*member)(Args*)) {
    return handler<I>([this, member](ICoreWebView2*, Args* args) {
        if (args) (this->*member)(args);
        return S_OK;
    });
}

// The event is lost; before the window showed the start fails visibly,
// after it the program goes on and the log keeps the reason.
void WebViewShell::handlerFailed(const std::string& what) {
    logLine("exception in a WebView2 handler: " + what);
    if (!revealed()) failStart(Error::msg("внутренняя ошибка окна: " + what));
}

WebViewShell::WebViewShell(App& app) : WindowShell(app) {}

// --- what App asks, from any thread ---

bool WebViewShell::onWindowThread(std::function<void()> task) {
    // The lock covers both the check of window_ and the push, so WM_DESTROY, which clears window_
    // under the same lock, cannot slip in between them.
    std::lock_guard lock(tasksMu_);
    HWND window = window_;
    if (!window) return false;
    tasks_.push_back(std::move(task));
    // If posting fails, the task is taken back out so that it cannot run later, and the caller
    // gets false.
    if (PostMessageW(window, kRunMessage, 0, 0)) return true;
    tasks_.pop_back();
    return false;
}

void WebViewShell::runTasks() {
    // Swapping under the lock and running outside it lets a task queue further tasks without
    // deadlocking on tasksMu_; one posted message may run several tasks, and a later message may
    // find the queue empty.
    std::deque<std::function<void()>> due;
    {
        std::lock_guard lock(tasksMu_);
        due.swap(tasks_);
    }
    for (auto& task : due) task();
}

Result<std::string> WebViewShell::chooseFolder(const std::string& title) {
    // The promise is shared by this frame and the queued task, so it lives until both are done;
    // the caller blocks in result.get() until the window thread has run the picker, and gets an
    // empty path if the window is gone.
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    auto result = answer->get_future();
    if (!onWindowThread([this, title, answer] { answer->set_value(pickFolder(window_, title)); }))
        return std::string();
    return result.get();
}

Result<std::string> WebViewShell::chooseFile(const FileChoice& choice) {
    // The same handoff as chooseFolder, with pickFile answering on the window thread.
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    auto result = answer->get_future();
    if (!onWindowThread([this, choice, answer] { answer->set_value(pickFile(window_, choice)); }))
        return std::string();
    return result.get();
}

void WebViewShell::minimise() {
    // Queued like the other window actions, so startMinimised_ is written only on the window
    // thread, which reads it in reveal.
    onWindowThread([this] {
        // Before the window shows this makes it start minimised.
        if (!revealed())
            startMinimised_ = true;
        else
            ShowWindow(window_, SW_MINIMIZE);
    });
}

void WebViewShell::toggleMaximise() {
    onWindowThread([this] {
        // Before the reveal this does nothing; the first state then comes from startMaximised_,
        // which open set.
        if (revealed()) ShowWindow(window_, IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
    });
}

void WebViewShell::unminimise() {
    onWindowThread([this] {
        if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    });
}

void WebViewShell::bringBack() {
    if (!window_) return;
    // A minimised window is restored; any other is shown, which also brings back one hidden by
    // hideWindow.
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window_);
}

void WebViewShell::hideWindow() {
    if (window_) ShowWindow(window_, SW_HIDE);
}

void WebViewShell::closeWindow() {
    if (window_) DestroyWindow(window_);
}

void WebViewShell::showBox(const std::string& title, const std::string& text) {
    // Modal, so the call blocks until the box is closed; a null window_ leaves the box without an
    // owner.
    MessageBoxW(window_, wideText(text).c_str(), wideText(title).c_str(), MB_OK | MB_ICONERROR);
}

void WebViewShell::openAddress(const std::string& address) {
    // Only an address that checkAddress accepts is opened, with the system's default handler, from
    // the window thread.
    auto checked = checkAddress(address);
    if (!checked) return;
    onWindowThread([uri = wideText(*checked)] {
        ShellExecuteW(nullptr, L"open", uri.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    });
}

// --- the window ---

Result<void> WebViewShell::open(const ShellSetup& setup) {
    registerWindowClass(windowProc);
    // The window is first laid out at the system DPI for the primary monitor, because its real DPI
    // and monitor are known only once it exists.
    const UINT dpi = systemDpi();
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    WindowPlacement place = placement(primary, dpi);
    const WindowBox& b = place.box;
    // this goes in lpCreateParams so that windowProc can attach the shell at WM_NCCREATE, before
    // the other messages of creation; WS_OVERLAPPEDWINDOW lacks WS_VISIBLE, so the window stays
    // hidden until reveal.
    HWND window = CreateWindowExW(0, kWindowClass, L"Дравна", WS_OVERLAPPEDWINDOW, b.left, b.top, b.width, b.height,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return fail("не удалось открыть окно (код ошибки Windows " + std::to_string(GetLastError()) + ")");
    // On a monitor with another scale or work area the window is laid out again for it.
    const UINT actual = windowDpi(window);
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    // A placement worked out at 96 DPI for the primary monitor, for example, is worked out again
    // if the window lands at 144 DPI or on another monitor.
    if (actual != dpi || monitor != primary) place = placement(monitor, actual);
    startMaximised_ = place.maximised;
    // Lets WM_NCCALCSIZE drop the frame before anything is drawn.
    SetWindowPos(window, nullptr, place.box.left, place.box.top, place.box.width, place.box.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    applyDarkTheme(window);

    // Read by the runtime when it starts: no white frame before the page paints.
    if (GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", nullptr, 0) == 0) {
        wchar_t color[16];
        // AARRGGBB: eight hex digits and the terminator, well inside the 16 wide characters.
        std::swprintf(color, 16, L"FF%02X%02X%02X", kWindowRed, kWindowGreen, kWindowBlue);
        SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", color);
    }
    // setup_ must be stored before createEnvironment, which takes the environment factory and the
    // user data folder from it; browserDied reuses it for a rebuild.
    setup_ = setup;
    // The page's first calls run while the runtime starts its processes.
    startApp();
    // From here on a failure ends the run through the message loop.
    createEnvironment();
    // Success here only means that creation started; the environment, controller and page follow
    // in callbacks.
    return {};
}

// Starts the callback chain: environmentCreated, then controllerCreated, then setUpWebView, whose
// script completion navigates; each step returns right after failStart, so a failure stops the
// chain there.
void WebViewShell::createEnvironment() {
    auto created = handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Environment* environment) {
            environmentCreated(result, environment);
            return S_OK;
        });
    // A failure to start creation goes to failStart at once; failures reported later arrive in
    // environmentCreated.
    if (auto started = setup_.createEnvironment(setup_.userDataFolder, created.get()); !started)
        failStart(started.error());
}

void WebViewShell::environmentCreated(HRESULT result, ICoreWebView2Environment* environment) {
    if (auto ok = checked(result, "CreateCoreWebView2Environment"); !ok) return failStart(ok.error());
    if (!environment) return failStart(Error::msg("WebView2 не создал окружение"));
    // QueryInterface adds a reference for environment_, so the environment outlives this callback;
    // resourceRequested needs it to build responses.
    auto queried = checked(environment->QueryInterface(__uuidof(ICoreWebView2Environment),
                                                       reinterpret_cast<void**>(environment_.put())),
                           "QueryInterface(ICoreWebView2Environment)");
    if (!queried) return failStart(queried.error());
    auto done = handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Controller* controller) {
            controllerCreated(result, controller);
            return S_OK;
        });
    // The controller is made as a child of window_, which windowProc set at WM_NCCREATE.
    auto created = checked(environment_->CreateCoreWebView2Controller(window_, done.get()),
                           "CreateCoreWebView2Controller");
    if (!created) failStart(created.error());
}

void WebViewShell::controllerCreated(HRESULT result, ICoreWebView2Controller* controller) {
    if (auto ok = checked(result, "CreateCoreWebView2Controller.Invoke"); !ok) return failStart(ok.error());
    // window_ is null once WM_DESTROY has run, so a controller that arrives after the window
    // closed ends the start instead of attaching to no window.
    if (!controller || !window_) return failStart(Error::msg("WebView2 не создал веб-представление"));
    controller_ = ComPtr<ICoreWebView2Controller>::borrow(controller);
    if (auto ok = setUpWebView(); !ok) return failStart(ok.error());
}

Result<void> WebViewShell::setUpWebView() {
    // Each interface that an older runtime lacks fails the start with a message naming it.
    auto controller2 = controller_.query<ICoreWebView2Controller2>();
    if (!controller2) return fail("WebView2 слишком старый: нет ICoreWebView2Controller2");
    DRAVNA_TRY(checked(controller2->put_DefaultBackgroundColor(kWebViewBackground), "put_DefaultBackgroundColor"));
    DRAVNA_TRY(checked(controller_->get_CoreWebView2(webView_.put()), "get_CoreWebView2"));
    if (!webView_) return fail("WebView2 не создал веб-представление");
    // Sizes the web view to the client area now; WM_SIZE keeps it fitted later.
    fitWebView();
    DRAVNA_TRY(applySettings());
    DRAVNA_TRY(addEventHandlers());
    // Sends every request under kPageOrigin, of every resource kind, to resourceRequested, which
    // serves it from the embedded files.
    DRAVNA_TRY(checked(webView_->AddWebResourceRequestedFilter(wideText(std::string(kPageOrigin) + "/*").c_str(),
                                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
                       "AddWebResourceRequestedFilter"));
    // The page loads once the window script is in place for it.
    auto added = handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [this](HRESULT result, LPCWSTR) {
            if (auto ok = checked(result, "AddScriptToExecuteOnDocumentCreated.Invoke"); !ok) {
                failStart(ok.error());
                return S_OK;
            }
            auto navigated = checked(webView_->Navigate(wideText(kPageStart).c_str()), "Navigate");
            if (!navigated) failStart(navigated.error());
            return S_OK;
        });
    // The result covers only the registration call; its completion comes later in added.
    return checked(
        webView_->AddScriptToExecuteOnDocumentCreated(wideText(windowScript(kResizeEdge)).c_str(), added.get()),
        "AddScriptToExecuteOnDocumentCreated");
}

Result<void> WebViewShell::applySettings() {
    ComPtr<ICoreWebView2Settings> settings;
    DRAVNA_TRY(checked(webView_->get_Settings(settings.put()), "get_Settings"));
    if (!settings) return fail("WebView2 не отдал настройки");
    // Script and web messages form the bridge to App; host objects are turned off below, so the
    // page reaches App only through messages that messageReceived checks.
    DRAVNA_TRY(checked(settings->put_IsScriptEnabled(TRUE), "put_IsScriptEnabled"));
    DRAVNA_TRY(checked(settings->put_IsWebMessageEnabled(TRUE), "put_IsWebMessageEnabled"));
    DRAVNA_TRY(checked(settings->put_IsStatusBarEnabled(FALSE), "put_IsStatusBarEnabled"));
    DRAVNA_TRY(checked(settings->put_AreDevToolsEnabled(FALSE), "put_AreDevToolsEnabled"));
    // The menu stays for text fields (cut, copy, paste); the window script
    // keeps it from every other place.
    DRAVNA_TRY(checked(settings->put_AreDefaultContextMenusEnabled(TRUE), "put_AreDefaultContextMenusEnabled"));
    DRAVNA_TRY(checked(settings->put_AreHostObjectsAllowed(FALSE), "put_AreHostObjectsAllowed"));
    DRAVNA_TRY(checked(settings->put_IsZoomControlEnabled(FALSE), "put_IsZoomControlEnabled"));
    // The runtime's own error page still shows for failed navigations.
    DRAVNA_TRY(checked(settings->put_IsBuiltInErrorPageEnabled(TRUE), "put_IsBuiltInErrorPageEnabled"));
    // Each newer settings interface is required: a runtime without it fails the start.
    auto settings3 = settings.query<ICoreWebView2Settings3>();
    if (!settings3) return fail("WebView2 слишком старый: нет ICoreWebView2Settings3");
    // Turns off the browser's own keyboard shortcuts inside the page.
    DRAVNA_TRY(checked(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE), "put_AreBrowserAcceleratorKeysEnabled"));
    auto settings6 = settings.query<ICoreWebView2Settings6>();
    if (!settings6) return fail("WebView2 слишком старый: нет ICoreWebView2Settings6");
    DRAVNA_TRY(checked(settings6->put_IsSwipeNavigationEnabled(FALSE), "put_IsSwipeNavigationEnabled"));
    // Settings6 extends Settings5, so every runtime we accept has pinch zoom's switch.
    return checked(settings6->put_IsPinchZoomEnabled(FALSE), "put_IsPinchZoomEnabled");
}

Result<void> WebViewShell::addEventHandlers() {
    // One token is overwritten by each registration, since no handler here is removed later; the
    // handlers go with the web view.
    EventRegistrationToken token{};
    DRAVNA_TRY(checked(
        webView_->add_NavigationStarting(
            eventHandler<ICoreWebView2NavigationStartingEventHandler>(&WebViewShell::navigationStarting).get(),
            &token),
        "add_NavigationStarting"));
    DRAVNA_TRY(checked(
        webView_->add_NavigationCompleted(
            eventHandler<ICoreWebView2NavigationCompletedEventHandler>(&WebViewShell::navigationCompleted).get(),
            &token),
        "add_NavigationCompleted"));
    DRAVNA_TRY(checked(
        webView_->add_WebMessageReceived(
            eventHandler<ICoreWebView2WebMessageReceivedEventHandler>(&WebViewShell::messageReceived).get(),
            &token),
        "add_WebMessageReceived"));
    DRAVNA_TRY(checked(
        webView_->add_NewWindowRequested(
            eventHandler<ICoreWebView2NewWindowRequestedEventHandler>(&WebViewShell::newWindowRequested).get(),
            &token),
        "add_NewWindowRequested"));
    DRAVNA_TRY(checked(
        webView_->add_ProcessFailed(
            eventHandler<ICoreWebView2ProcessFailedEventHandler>(&WebViewShell::processFailed).get(), &token),
        "add_ProcessFailed"));
    return checked(
        webView_->add_WebResourceRequested(
            eventHandler<ICoreWebView2WebResourceRequestedEventHandler>(&WebViewShell::resourceRequested).get(),
            &token),
        "add_WebResourceRequested");
}

void WebViewShell::fitWebView() {
    // Does nothing before the controller exists, so it is safe to call from WM_SIZE during
    // creation.
    if (!controller_ || !window_) return;
    RECT client{};
    GetClientRect(window_, &client);
    checked(controller_->put_Bounds(client), "put_Bounds");
}

void WebViewShell::awaitPaint() {
    // If the page's paint message does not come within kShowFallbackMs, WM_TIMER calls pagePainted
    // anyway; SetTimer with the same id restarts that timer.
    if (window_) SetTimer(window_, kShowTimer, kShowFallbackMs, nullptr);
}

void WebViewShell::cancelPaintFallback() {
    if (window_) KillTimer(window_, kShowTimer);
}

void WebViewShell::reveal() {
    if (!window_) return;
    // Minimised wins over maximised, and a minimised start does not take the foreground.
    ShowWindow(window_, startMinimised_   ? SW_SHOWMINIMIZED
                        : startMaximised_ ? SW_SHOWMAXIMIZED
                                          : SW_SHOWNORMAL);
    if (!startMinimised_) SetForegroundWindow(window_);
    if (controller_) checked(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), "MoveFocus");
    // Tells the page whether its resize edges apply; a maximised window has none, just as
    // windowMessage ignores resize requests while zoomed.
    evaluate(resizableScript(!IsZoomed(window_)));
}

// The page's process crashed or hangs: App keeps every state, so a reload
// loses nothing. Asked from the message loop, not inside the runtime's event.
void WebViewShell::offerReload(bool exited) {
    // offeringReload_ keeps a second failure event from opening a second box while askReload's
    // modal box is open.
    if (offeringReload_ || !window_) return;
    offeringReload_ = true;
    const bool reload = askReload(window_, exited);
    offeringReload_ = false;
    if (reload && webView_) return (void)checked(webView_->Reload(), "Reload");
    // A page that is gone cannot be waited for.
    if (exited) hideAndQuit();
}

// The runtime's browser process ended: the web view is made again once, a
// second time it is the crash.
void WebViewShell::browserDied() {
    // Before the first paint this is a failed start (engineDied says so).
    if (!revealed()) return engineDied();
    // std::exchange returns the old flag and sets it, so only the first death after the reveal
    // rebuilds; restarted_ is not cleared here, so each later one goes to engineDied.
    if (std::exchange(restarted_, true)) return engineDied();
    logLine("browser process exited: the web view is made again");
    // The old controller is closed and all three references are dropped; createEnvironment then
    // runs the same chain as the first start and navigates to the page start again.
    if (controller_) checked(controller_->Close(), "Close");
    controller_.reset();
    webView_.reset();
    environment_.reset();
    createEnvironment();
}

void WebViewShell::evaluate(const std::string& script) {
    if (!webView_) return;
    // Answers and events need nothing back; a handler keeps the call well-formed on every runtime.
    auto done = handler<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT, LPCWSTR) { return S_OK; });
    // Nothing waits for the script's result; a failed call is only passed to checked.
    const HRESULT result = webView_->ExecuteScript(wideText(script).c_str(), done.get());
    if (FAILED(result)) checked(result, "ExecuteScript");
}

void WebViewShell::windowMessage(const std::string& request) {
    // Turns a page request into a native move or resize: "drag" acts like the caption, and
    // "resize-<edge>" like that border, so "resize-left" passes "left" to edgeCode after the
    // 7-character prefix.
    if (request == "maximise") return toggleMaximise();
    LRESULT area = HTNOWHERE;
    if (request == "drag")
        area = HTCAPTION;
    else if (request.starts_with("resize-") && !IsZoomed(window_))
        area = edgeCode(std::string_view(request).substr(7));
    // An unknown request, or a resize request while maximised, stays HTNOWHERE and does nothing.
    if (area == HTNOWHERE) return;
    // The press belongs to the web view's window; the move or resize loop
    // starts as if it had landed on our frame.
    POINT cursor{};
    GetCursorPos(&cursor);
    // Capture is released so the system can start its modal move or size loop; WM_NCLBUTTONDOWN
    // carries screen coordinates, which GetCursorPos supplies.
    ReleaseCapture();
    PostMessageW(window_, WM_NCLBUTTONDOWN, WPARAM(area), MAKELPARAM(cursor.x, cursor.y));
}

// --- events of the web view ---

namespace {

// The local path of a dropped .r2z file's file:/// address, "" for anything else.
std::string droppedProfile(const std::string& uri) {
    // Anything that is not a file: URL, that PathCreateFromUrlW cannot turn into a path, or that
    // does not end in .r2z in any letter case gives "".
    if (!startsWithLower(uri, "file:")) return "";
    std::wstring wide = wideText(uri);
    wchar_t path[MAX_PATH * 4];
    // The buffer holds MAX_PATH * 4 wide characters; a path that does not fit makes the call fail,
    // which counts as no profile.
    DWORD length = static_cast<DWORD>(std::size(path));
    if (FAILED(PathCreateFromUrlW(wide.c_str(), path, &length, 0))) return "";
    std::string out = utf8Text(path);
    return lowerAscii(out).ends_with(".r2z") ? out : "";
}

}  // namespace

void WebViewShell::navigationStarting(ICoreWebView2NavigationStartingEventArgs* args) {
    LPWSTR uri = nullptr;
    args->get_Uri(&uri);
    const std::string target = taken(uri);
    // The page's own addresses load normally; every other navigation is cancelled before anything
    // else is done with it.
    if (isPageAddress(target)) return;
    checked(args->put_Cancel(TRUE), "put_Cancel");
    // A web link the page followed opens in the user's browser instead.
    if (target.starts_with("https://")) openAddress(target);
    // A file dropped on the window arrives as a navigation to it; a profile is imported.
    if (std::string dropped = droppedProfile(target); !dropped.empty())
        emit("profileDropped", encodeJson(DroppedFile{.Path = dropped}));
}

void WebViewShell::navigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
    BOOL success = FALSE;
    checked(args->get_IsSuccess(&success), "get_IsSuccess");
    // Only the first navigation before the reveal counts; later ones, reloads included, stop here
    // even if they failed.
    if (navigated_ || revealed()) return;
    if (!success) return failStart(Error::msg("не удалось показать страницу"));
    // Set before pageLoaded, so that a second completion cannot call it again.
    navigated_ = true;
    pageLoaded();
}

void WebViewShell::messageReceived(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // Only the page's own origin may reach App or move the window.
    LPWSTR source = nullptr;
    // The source is checked before the body is read, and a failed get_Source counts as a foreign
    // source.
    if (FAILED(args->get_Source(&source)) || !isPageAddress(taken(source))) return;
    LPWSTR text = nullptr;
    // A message that is not a string makes TryGetWebMessageAsString fail and is dropped.
    if (FAILED(args->TryGetWebMessageAsString(&text))) return;
    std::string message = taken(text);
    const PageMessage kind = classifyMessage(message);
    switch (kind.kind) {
        case PageMessage::Kind::Painted:
            return pagePainted();
        case PageMessage::Kind::Window:
            return windowMessage(kind.window);
        case PageMessage::Kind::Call:
            // A call gets the whole original text; classifyMessage has only told its kind.
            return serveCall(std::move(message));
    }
}

void WebViewShell::newWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
    // Marked handled and given no new window, so the page cannot open a second web view; https
    // targets go to the user's browser, and others are dropped.
    checked(args->put_Handled(TRUE), "put_Handled");
    LPWSTR uri = nullptr;
    args->get_Uri(&uri);
    const std::string target = taken(uri);
    if (target.starts_with("https://")) openAddress(target);
}

void WebViewShell::processFailed(ICoreWebView2ProcessFailedEventArgs* args) {
    // Defaults to unresponsive, so a failed get_ProcessFailedKind still leads to the reload box.
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
    checked(args->get_ProcessFailedKind(&kind), "get_ProcessFailedKind");
    switch (kind) {
        case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
            // The rebuild waits for the message loop instead of running inside the runtime's
            // event.
            onWindowThread([this] { browserDied(); });
            return;
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: {
            const bool exited = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
            // Before the reveal a dead renderer fails the start at once; an unresponsive one still
            // gets the reload box.
            if (!revealed() && exited) return engineDied();
            onWindowThread([this, exited] { offerReload(exited); });
            return;
        }
        // A crashed subframe is ignored, and kinds not listed here fall through the switch with no
        // action.
        case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
            return;
    }
}

// A known path gets 200 with its headers, and any other path under the page address gets 404 with
// an empty body; foreign addresses, or a request before environment_ exists, get no response and
// are left to the runtime.
void WebViewShell::resourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (!checked(args->get_Request(request.put()), "get_Request") || !request) return;
    LPWSTR uri = nullptr;
    request->get_Uri(&uri);
    const std::string address = taken(uri);
    if (!isPageAddress(address) || !environment_) return;
    const std::string_view path = pagePath(address);
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (const EmbeddedFile* file = pageFile(path)) {
        // SHCreateMemStream copies the bytes into its own stream; a null stream leaves the request
        // unanswered.
        ComPtr<IStream> body(SHCreateMemStream(reinterpret_cast<const BYTE*>(file->data.data()), UINT(file->data.size())));
        if (!body) return;
        checked(environment_->CreateWebResourceResponse(body.get(), 200, L"OK", headerBlock(file->path).c_str(),
                                                        response.put()),
                "CreateWebResourceResponse");
    } else {
        checked(environment_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", response.put()),
                "CreateWebResourceResponse");
    }
    if (response) checked(args->put_Response(response.get()), "put_Response");
}

// --- calls of the page ---

void WebViewShell::finish() {
    // Runs until callsRunning is false: each pass runs queued tasks, dispatches every waiting
    // message and sleeps 5 ms, so waiting neither blocks messages nor keeps the CPU busy.
    while (callsRunning()) {
        // A call that ended while the window closed counts itself off here.
        runTasks();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    }
}

// --- the window procedure ---

LRESULT CALLBACK WebViewShell::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The shell is attached at WM_NCCREATE, so every later message reaches handle; messages sent
    // before it go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* shell = static_cast<WebViewShell*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shell));
        // Set before CreateWindowExW returns, so that code run during creation already sees the
        // window.
        shell->window_ = window;
    }
    auto* shell = reinterpret_cast<WebViewShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    return shell->handle(window, message, wParam, lParam);
}

LRESULT WebViewShell::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCALCSIZE:
            // With wParam nonzero, returning 0 makes the whole window the client area, which
            // removes the standard frame; wParam 0 goes to DefWindowProcW.
            if (!wParam) break;
            // A maximised window reaches past the monitor by its frame; keep the page on screen.
            if (IsZoomed(window)) {
                const int frame = maximisedInset(windowDpi(window));
                RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
                InflateRect(&r, -frame, -frame);
            }
            return 0;
        case WM_NCHITTEST: {
            RECT bounds{};
            GetWindowRect(window, &bounds);
            // Puts the cursor in window coordinates: a press at screen x 810 on a window whose
            // left is 800 gives x 10, which hitTest judges against edges scaled for the DPI.
            const POINT at{GET_X_LPARAM(lParam) - bounds.left, GET_Y_LPARAM(lParam) - bounds.top};
            return hitTest(at, SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top}, windowDpi(window),
                           IsZoomed(window));
        }
        case WM_GETMINMAXINFO: {
            const UINT dpi = windowDpi(window);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // Minimums are given in unscaled units and scaled to the window's current DPI.
            info->ptMinTrackSize = POINT{scaled(kWindowMinWidth, dpi), scaled(kWindowMinHeight, dpi)};
            return 0;
        }
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            // The system's suggested rectangle gives the size for the new DPI; the move then sends
            // WM_SIZE, which refits the web view.
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            // A minimised web view stops drawing; it must draw again on restore, or the window stays blank.
            if (controller_ && (wParam == SIZE_MINIMIZED || wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED))
                checked(controller_->put_IsVisible(wParam == SIZE_MINIMIZED ? FALSE : TRUE), "put_IsVisible");
            // Every kind of WM_SIZE refits the bounds; after the reveal it also updates the page's
            // resize edges.
            fitWebView();
            if (revealed()) evaluate(resizableScript(!IsZoomed(window)));
            return 0;
        case WM_MOVE:
            // Tells the web view that the window moved on screen, so it can place things it draws
            // outside its bounds.
            if (controller_) checked(controller_->NotifyParentWindowPositionChanged(), "NotifyParentWindowPositionChanged");
            return 0;
        case WM_SETFOCUS:
            // Keyboard focus that reaches the window is passed on into the web view.
            if (controller_) checked(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), "MoveFocus");
            return 0;
        case WM_TIMER:
            if (wParam != kShowTimer) break;
            // The fallback from awaitPaint: the page is treated as painted without its message.
            pagePainted();
            return 0;
        case WM_COPYDATA:
            // Returns TRUE only when readHandoff accepts the data; then its arguments and working
            // folder go to handOver.
            if (auto handoff = readHandoff(*reinterpret_cast<const COPYDATASTRUCT*>(lParam))) {
                handOver(std::move(handoff->args), std::move(handoff->workingDir));
                return TRUE;
            }
            return FALSE;
        case kRunMessage:
            runTasks();
            return 0;
        case WM_CLOSE:
            // Alt+F4 and the taskbar's «Закрыть»: the same as the page's close button.
            hideAndQuit();
            return 0;
        case WM_DESTROY: {
            // The runtime is released first, while its parent window still exists; window_ is then
            // cleared under tasksMu_.
            if (controller_) checked(controller_->Close(), "Close");
            controller_.reset();
            webView_.reset();
            // Later tasks are refused; what is queued still runs in finish().
            std::lock_guard lock(tasksMu_);
            window_ = nullptr;
            // Ends the thread's GetMessageW loop.
            PostQuitMessage(0);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dravna
