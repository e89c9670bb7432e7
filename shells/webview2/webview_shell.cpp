#include "shells/webview2/webview_shell.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <windowsx.h>

#include <memory>
#include <thread>

#include "application/app.h"
#include "base/text.h"
#include "page/bridge_protocol.h"
#include "page/page_content.h"
#include "page/window_script.h"
#include "platform/address.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"
#include "shells/webview2/folder_dialog.h"
#include "shells/webview2/frame.h"

namespace dravna {

namespace {

constexpr UINT kRunMessage = WM_APP + 1;
constexpr UINT_PTR kShowTimer = 1;
// Shows the window this long after the first page load even when the page
// never reports that it painted, so a broken page is not an invisible program.
constexpr UINT kShowFallbackMs = 3000;
constexpr COREWEBVIEW2_COLOR kWebViewBackground = {255, 20, 20, 21};

// A text the runtime allocated, as UTF-8; frees it.
std::string taken(LPWSTR text) {
    std::string out = text ? utf8Text(text) : "";
    CoTaskMemFree(text);
    return out;
}

bool isPageAddress(std::string_view uri) { return uri.starts_with(kPageStart); }

// "/assets/x.js" of "https://dravna.invalid/assets/x.js?v=1".
std::string_view pagePath(std::string_view uri) {
    uri.remove_prefix(kPageOrigin.size());
    return uri.substr(0, uri.find_first_of("?#"));
}

std::wstring headerBlock(std::string_view path) {
    std::string block;
    for (const auto& [name, value] : pageHeaders(path)) {
        if (!block.empty()) block += "\r\n";
        block += std::string(name) + ": " + value;
    }
    return wideText(block);
}

void registerWindowClass(WNDPROC proc) {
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
        return RegisterClassExW(&c) != 0;
    }();
    (void)registered;
}

template <class I, class Args>
ComPtr<I> eventHandler(WebViewShell* shell, void (WebViewShell::*member)(Args*)) {
    return makeHandler<I>([shell, member](ICoreWebView2*, Args* args) {
        if (args) (shell->*member)(args);
        return S_OK;
    });
}

}  // namespace

WebViewShell::WebViewShell(App& app) : app_(app), started_(startupDone_.get_future().share()) {}

// --- what App asks, from any thread ---

bool WebViewShell::onWindowThread(std::function<void()> task) {
    HWND window = window_;
    auto* boxed = new std::function<void()>(std::move(task));
    if (window && PostMessageW(window, kRunMessage, 0, reinterpret_cast<LPARAM>(boxed))) return true;
    delete boxed;
    return false;
}

void WebViewShell::emit(const std::string& event, const std::string& json) {
    onWindowThread([this, script = emitScript(event, json)] { evaluate(script); });
}

Result<std::string> WebViewShell::chooseFolder(const std::string& title) {
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    auto result = answer->get_future();
    if (!onWindowThread([this, title, answer] { answer->set_value(pickFolder(window_, title)); }))
        return std::string();
    return result.get();
}

Result<std::string> WebViewShell::chooseFile(const FileChoice& choice) {
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    auto result = answer->get_future();
    if (!onWindowThread([this, choice, answer] { answer->set_value(pickFile(window_, choice)); }))
        return std::string();
    return result.get();
}

void WebViewShell::minimise() {
    onWindowThread([this] {
        // Before the window shows this makes it start minimised.
        if (!shown_)
            startMinimised_ = true;
        else
            ShowWindow(window_, SW_MINIMIZE);
    });
}

void WebViewShell::toggleMaximise() {
    onWindowThread([this] {
        if (shown_) ShowWindow(window_, IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
    });
}

void WebViewShell::unminimise() {
    onWindowThread([this] {
        if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    });
}

void WebViewShell::show() {
    // A window still waiting for its page shows itself once the page is ready.
    onWindowThread([this] {
        if (!shown_) return;
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
    });
}

void WebViewShell::quit() {
    onWindowThread([this] { DestroyWindow(window_); });
}

void WebViewShell::openAddress(const std::string& address) {
    auto checked = checkAddress(address);
    if (!checked) return;
    onWindowThread([uri = wideText(*checked)] {
        ShellExecuteW(nullptr, L"open", uri.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    });
}

// --- the window ---

Result<void> WebViewShell::open(const ShellSetup& setup) {
    registerWindowClass(windowProc);
    const UINT dpi = systemDpi();
    const RECT r = centredRect(dpi);
    HWND window = CreateWindowExW(0, kWindowClass, L"Дравна", WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return fail("не удалось открыть окно (код ошибки Windows " + std::to_string(GetLastError()) + ")");
    // On a monitor with another scale the window is laid out again for it.
    const UINT actual = windowDpi(window);
    const RECT fitted = actual == dpi ? r : centredRect(actual);
    // Lets WM_NCCALCSIZE drop the frame before anything is drawn.
    SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    applyDarkTheme(window);

    // Read by the runtime when it starts: no white frame before the page paints.
    if (GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", nullptr, 0) == 0)
        SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", L"FF141415");
    auto handler = makeHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Environment* environment) {
            environmentCreated(result, environment);
            return S_OK;
        });
    // From here on a failure ends the run through the message loop.
    if (auto created = setup.createEnvironment(setup.userDataFolder, handler.get()); !created)
        failStart(created.error());
    return {};
}

void WebViewShell::environmentCreated(HRESULT result, ICoreWebView2Environment* environment) {
    if (auto ok = checked(result, "CreateCoreWebView2Environment"); !ok) return failStart(ok.error());
    if (!environment) return failStart(Error::msg("WebView2 не создал окружение"));
    auto queried = checked(environment->QueryInterface(__uuidof(ICoreWebView2Environment),
                                                       reinterpret_cast<void**>(environment_.put())),
                           "QueryInterface(ICoreWebView2Environment)");
    if (!queried) return failStart(queried.error());
    auto handler = makeHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Controller* controller) {
            controllerCreated(result, controller);
            return S_OK;
        });
    auto created = checked(environment_->CreateCoreWebView2Controller(window_, handler.get()),
                           "CreateCoreWebView2Controller");
    if (!created) failStart(created.error());
}

void WebViewShell::controllerCreated(HRESULT result, ICoreWebView2Controller* controller) {
    if (auto ok = checked(result, "CreateCoreWebView2Controller.Invoke"); !ok) return failStart(ok.error());
    if (!controller || !window_) return failStart(Error::msg("WebView2 не создал веб-представление"));
    controller_ = ComPtr<ICoreWebView2Controller>::borrow(controller);
    if (auto ok = setUpWebView(); !ok) return failStart(ok.error());
    runOnThread([this] {
        app_.startup(this);
        startupDone_.set_value();
    });
}

Result<void> WebViewShell::setUpWebView() {
    auto controller2 = controller_.query<ICoreWebView2Controller2>();
    if (!controller2) return fail("WebView2 слишком старый: нет ICoreWebView2Controller2");
    DRAVNA_TRY(checked(controller2->put_DefaultBackgroundColor(kWebViewBackground), "put_DefaultBackgroundColor"));
    DRAVNA_TRY(checked(controller_->get_CoreWebView2(webView_.put()), "get_CoreWebView2"));
    if (!webView_) return fail("WebView2 не создал веб-представление");
    fitWebView();
    DRAVNA_TRY(applySettings());
    DRAVNA_TRY(addEventHandlers());
    DRAVNA_TRY(checked(webView_->AddWebResourceRequestedFilter(wideText(std::string(kPageOrigin) + "/*").c_str(),
                                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
                       "AddWebResourceRequestedFilter"));
    // The page loads once the window script is in place for it.
    auto added = makeHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [this](HRESULT result, LPCWSTR) {
            if (auto ok = checked(result, "AddScriptToExecuteOnDocumentCreated.Invoke"); !ok) {
                failStart(ok.error());
                return S_OK;
            }
            auto navigated = checked(webView_->Navigate(wideText(kPageStart).c_str()), "Navigate");
            if (!navigated) failStart(navigated.error());
            return S_OK;
        });
    return checked(
        webView_->AddScriptToExecuteOnDocumentCreated(wideText(windowScript(kResizeEdge)).c_str(), added.get()),
        "AddScriptToExecuteOnDocumentCreated");
}

Result<void> WebViewShell::applySettings() {
    ComPtr<ICoreWebView2Settings> settings;
    DRAVNA_TRY(checked(webView_->get_Settings(settings.put()), "get_Settings"));
    if (!settings) return fail("WebView2 не отдал настройки");
    DRAVNA_TRY(checked(settings->put_IsScriptEnabled(TRUE), "put_IsScriptEnabled"));
    DRAVNA_TRY(checked(settings->put_IsWebMessageEnabled(TRUE), "put_IsWebMessageEnabled"));
    DRAVNA_TRY(checked(settings->put_IsStatusBarEnabled(FALSE), "put_IsStatusBarEnabled"));
    DRAVNA_TRY(checked(settings->put_AreDevToolsEnabled(FALSE), "put_AreDevToolsEnabled"));
    DRAVNA_TRY(checked(settings->put_AreDefaultContextMenusEnabled(FALSE), "put_AreDefaultContextMenusEnabled"));
    DRAVNA_TRY(checked(settings->put_AreHostObjectsAllowed(FALSE), "put_AreHostObjectsAllowed"));
    DRAVNA_TRY(checked(settings->put_IsZoomControlEnabled(FALSE), "put_IsZoomControlEnabled"));
    DRAVNA_TRY(checked(settings->put_IsBuiltInErrorPageEnabled(TRUE), "put_IsBuiltInErrorPageEnabled"));
    auto settings3 = settings.query<ICoreWebView2Settings3>();
    if (!settings3) return fail("WebView2 слишком старый: нет ICoreWebView2Settings3");
    DRAVNA_TRY(checked(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE), "put_AreBrowserAcceleratorKeysEnabled"));
    auto settings6 = settings.query<ICoreWebView2Settings6>();
    if (!settings6) return fail("WebView2 слишком старый: нет ICoreWebView2Settings6");
    return checked(settings6->put_IsSwipeNavigationEnabled(FALSE), "put_IsSwipeNavigationEnabled");
}

Result<void> WebViewShell::addEventHandlers() {
    EventRegistrationToken token{};
    DRAVNA_TRY(checked(
        webView_->add_NavigationStarting(
            eventHandler<ICoreWebView2NavigationStartingEventHandler>(this, &WebViewShell::navigationStarting).get(),
            &token),
        "add_NavigationStarting"));
    DRAVNA_TRY(checked(
        webView_->add_NavigationCompleted(
            eventHandler<ICoreWebView2NavigationCompletedEventHandler>(this, &WebViewShell::navigationCompleted).get(),
            &token),
        "add_NavigationCompleted"));
    DRAVNA_TRY(checked(
        webView_->add_WebMessageReceived(
            eventHandler<ICoreWebView2WebMessageReceivedEventHandler>(this, &WebViewShell::messageReceived).get(),
            &token),
        "add_WebMessageReceived"));
    DRAVNA_TRY(checked(
        webView_->add_NewWindowRequested(
            eventHandler<ICoreWebView2NewWindowRequestedEventHandler>(this, &WebViewShell::newWindowRequested).get(),
            &token),
        "add_NewWindowRequested"));
    DRAVNA_TRY(checked(
        webView_->add_ProcessFailed(
            eventHandler<ICoreWebView2ProcessFailedEventHandler>(this, &WebViewShell::processFailed).get(), &token),
        "add_ProcessFailed"));
    return checked(
        webView_->add_WebResourceRequested(
            eventHandler<ICoreWebView2WebResourceRequestedEventHandler>(this, &WebViewShell::resourceRequested).get(),
            &token),
        "add_WebResourceRequested");
}

void WebViewShell::fitWebView() {
    if (!controller_ || !window_) return;
    RECT client{};
    GetClientRect(window_, &client);
    checked(controller_->put_Bounds(client), "put_Bounds");
}

void WebViewShell::pageReady() {
    if (shown_ || !window_) return;
    shown_ = true;
    KillTimer(window_, kShowTimer);
    ShowWindow(window_, startMinimised_ ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (!startMinimised_) SetForegroundWindow(window_);
    if (controller_) checked(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), "MoveFocus");
    evaluate(resizableScript(!IsZoomed(window_)));
}

void WebViewShell::failStart(Error error) {
    if (!startError_) startError_ = std::move(error);
    if (window_) DestroyWindow(window_);
}

void WebViewShell::webEngineDied() {
    if (!shown_) return failStart(Error::msg("не удалось запустить веб-движок"));
    MessageBoxW(window_, wideText(kCrashText).c_str(), wideText(kCrashTitle).c_str(), MB_OK | MB_ICONERROR);
    exitStatus_ = -1;
    DestroyWindow(window_);
}

void WebViewShell::evaluate(const std::string& script) {
    if (!webView_) return;
    // Answers and events need nothing back; a handler keeps the call well-formed on every runtime.
    auto done = makeHandler<ICoreWebView2ExecuteScriptCompletedHandler>([](HRESULT, LPCWSTR) { return S_OK; });
    const HRESULT result = webView_->ExecuteScript(wideText(script).c_str(), done.get());
    if (FAILED(result)) checked(result, "ExecuteScript");
}

void WebViewShell::windowMessage(const std::string& request) {
    if (request == "maximise") return toggleMaximise();
    LRESULT area = HTNOWHERE;
    if (request == "drag")
        area = HTCAPTION;
    else if (request.starts_with("resize-") && !IsZoomed(window_))
        area = edgeCode(std::string_view(request).substr(7));
    if (area == HTNOWHERE) return;
    // The press belongs to the web view's window; the move or resize loop
    // starts as if it had landed on our frame.
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    PostMessageW(window_, WM_NCLBUTTONDOWN, WPARAM(area), MAKELPARAM(cursor.x, cursor.y));
}

// --- events of the web view ---

namespace {

// The local path of a dropped .r2z file's file:/// address, "" for anything else.
std::string droppedProfile(const std::string& uri) {
    if (!startsWithLower(uri, "file:")) return "";
    std::wstring wide = wideText(uri);
    wchar_t path[MAX_PATH * 4];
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
    if (navigated_ || shown_) return;
    if (!success) return failStart(Error::msg("не удалось показать страницу"));
    navigated_ = true;
    SetTimer(window_, kShowTimer, kShowFallbackMs, nullptr);
}

void WebViewShell::messageReceived(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // Only the page's own origin may reach App or move the window.
    LPWSTR source = nullptr;
    if (FAILED(args->get_Source(&source)) || !isPageAddress(taken(source))) return;
    LPWSTR text = nullptr;
    if (FAILED(args->TryGetWebMessageAsString(&text))) return;
    std::string message = taken(text);
    const PageMessage kind = classifyMessage(message);
    switch (kind.kind) {
        case PageMessage::Kind::Painted:
            return pageReady();
        case PageMessage::Kind::Window:
            return windowMessage(kind.window);
        case PageMessage::Kind::Call:
            return serveCall(std::move(message));
    }
}

void WebViewShell::newWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
    checked(args->put_Handled(TRUE), "put_Handled");
    LPWSTR uri = nullptr;
    args->get_Uri(&uri);
    const std::string target = taken(uri);
    if (target.starts_with("https://")) openAddress(target);
}

void WebViewShell::processFailed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
    checked(args->get_ProcessFailedKind(&kind), "get_ProcessFailedKind");
    switch (kind) {
        case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
            return webEngineDied();
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
            return;
    }
}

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

void WebViewShell::runOnThread(std::function<void()> task) {
    ++activeThreads_;
    std::thread([this, task = std::move(task)] {
        task();
        --activeThreads_;
    }).detach();
}

void WebViewShell::serveCall(std::string message) {
    runOnThread([this, message = std::move(message)] {
        // No call is served before the start-up hook has returned.
        started_.wait();
        auto script = serveMessage(app_, message);
        if (script) onWindowThread([this, script = std::move(*script)] { evaluate(script); });
    });
}

void WebViewShell::handOver(Handoff handoff) {
    runOnThread([this, handoff = std::move(handoff)] { app_.secondInstance(handoff.args, handoff.workingDir); });
}

void WebViewShell::finish() {
    while (activeThreads_ > 0) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    }
}

// --- the window procedure ---

LRESULT CALLBACK WebViewShell::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* shell = static_cast<WebViewShell*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shell));
        shell->window_ = window;
    }
    auto* shell = reinterpret_cast<WebViewShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    return shell->handle(window, message, wParam, lParam);
}

LRESULT WebViewShell::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCALCSIZE:
            if (!wParam) break;
            // A maximised window reaches past the monitor by its frame; keep the page on screen.
            if (IsZoomed(window)) {
                const UINT dpi = windowDpi(window);
                const int frame = scaled(GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER), dpi);
                RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
                InflateRect(&r, -frame, -frame);
            }
            return 0;
        case WM_NCHITTEST: {
            RECT bounds{};
            GetWindowRect(window, &bounds);
            const POINT at{GET_X_LPARAM(lParam) - bounds.left, GET_Y_LPARAM(lParam) - bounds.top};
            return hitTest(at, SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top}, windowDpi(window),
                           IsZoomed(window));
        }
        case WM_GETMINMAXINFO: {
            const UINT dpi = windowDpi(window);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{scaled(kMinWidth, dpi), scaled(kMinHeight, dpi)};
            return 0;
        }
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            fitWebView();
            if (shown_) evaluate(resizableScript(!IsZoomed(window)));
            return 0;
        case WM_MOVE:
            if (controller_) checked(controller_->NotifyParentWindowPositionChanged(), "NotifyParentWindowPositionChanged");
            return 0;
        case WM_SETFOCUS:
            if (controller_) checked(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), "MoveFocus");
            return 0;
        case WM_TIMER:
            if (wParam != kShowTimer) break;
            pageReady();
            return 0;
        case WM_COPYDATA:
            if (auto handoff = readHandoff(*reinterpret_cast<const COPYDATASTRUCT*>(lParam))) {
                handOver(std::move(*handoff));
                return TRUE;
            }
            return FALSE;
        case kRunMessage: {
            std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
            (*task)();
            return 0;
        }
        case WM_DESTROY:
            if (controller_) checked(controller_->Close(), "Close");
            controller_.reset();
            webView_.reset();
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dravna
