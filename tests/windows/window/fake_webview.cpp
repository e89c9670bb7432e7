#include "windows/window/fake_webview.h"

#include <windowsx.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "platform/windows/system/windows_system.h"
#include "windows/window/not_implemented.h"

namespace dravna::fake {

namespace {

// The private message that carries a boxed callback to pumpProc; the pump window handles no other
// message itself.
constexpr UINT kLater = WM_APP + 7;

// Returns the text as a CoTaskMemAlloc'd wide string that the COM caller frees with CoTaskMemFree.
// The copy includes the terminator, so "GET" takes 4 wchar_t. On allocation failure it returns
// null and the getters still answer S_OK.
LPWSTR allocated(const std::string& text) {
    const std::wstring wide = wideText(text);
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
    if (out) std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
    return out;
}

// Reads the whole stream from its start, 4096 bytes at a time, until a read fails or returns
// nothing. A null stream gives an empty string.
std::string readAll(IStream* stream) {
    std::string out;
    if (!stream) return out;
    LARGE_INTEGER zero{};
    // A stream handed back by a handler may already have been read or written, so reading starts
    // again from position zero.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) out.append(buffer, got);
    return out;
}

// Runs and frees one callback posted by Runtime::later. The unique_ptr takes ownership of the heap
// std::function that later allocated, so each posted callback is deleted exactly once, after it
// has run.
LRESULT CALLBACK pumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kLater) return DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::function<void()>> f(reinterpret_cast<std::function<void()>*>(lParam));
    (*f)();
    return 0;
}

// The class is registered once per process. Because the window is message-only, it is never shown,
// but it still receives posted messages on the thread that creates it.
HWND makePump() {
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = pumpProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"DravnaFakePump";
        return RegisterClassW(&c) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, L"DravnaFakePump", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

// --- event arguments ---

struct StartingArgs : ComObject<NotImplNavigationStartingEventArgs<>, ICoreWebView2NavigationStartingEventArgs> {
    // Uri is what the handlers read. Cancel starts FALSE, and load stops the navigation when a
    // handler sets it.
    std::string uri;
    BOOL cancel = FALSE;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = allocated(uri), S_OK; }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return *out = cancel, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override { return cancel = value, S_OK; }
};

struct CompletedArgs : ComObject<NotImplNavigationCompletedEventArgs<>, ICoreWebView2NavigationCompletedEventArgs> {
    // WebView::load sets this before the NavigationCompleted handlers read it.
    BOOL success = FALSE;
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override { return *out = success, S_OK; }
};

struct MessageArgs : ComObject<NotImplWebMessageReceivedEventArgs<>, ICoreWebView2WebMessageReceivedEventArgs> {
    std::string source, text;
    // get_Source throws a C++ exception when this is set, so the throw happens inside the shell's
    // handler while it reads the message. WebView::post then records the HRESULT each handler
    // returns.
    bool throws = false;  // stands for any C++ exception inside the shell's handler
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
        if (throws) throw std::runtime_error("сбой посреди обработчика");
        return *out = allocated(source), S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override { return *out = allocated(text), S_OK; }
};

struct NewWindowArgs : ComObject<NotImplNewWindowRequestedEventArgs<>, ICoreWebView2NewWindowRequestedEventArgs> {
    std::string uri;
    // Runtime::openNewWindow records the uri only if some handler sets this.
    BOOL handled = FALSE;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = allocated(uri), S_OK; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override { return handled = value, S_OK; }
};

struct FailedArgs : ComObject<NotImplProcessFailedEventArgs<>, ICoreWebView2ProcessFailedEventArgs> {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
        return *out = kind, S_OK;
    }
};

// Each request reports GET; only the uri varies.
struct Request : ComObject<NotImplWebResourceRequest<>, ICoreWebView2WebResourceRequest> {
    std::string uri;
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return *out = allocated(uri), S_OK; }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return *out = allocated("GET"), S_OK; }
};

// Holds what CreateWebResourceResponse was given, so WebView::request can read the status, reason,
// headers and body back.
struct Response : ComObject<NotImplWebResourceResponse<>, ICoreWebView2WebResourceResponse> {
    ComPtr<IStream> content;
    int status = 0;
    std::string reason, headers;
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* out) override { return *out = status, S_OK; }
};

struct ResourceArgs
    : ComObject<NotImplWebResourceRequestedEventArgs<>, ICoreWebView2WebResourceRequestedEventArgs> {
    // get_Request AddRefs before returning, because a COM out pointer carries a reference the
    // caller releases.
    ComPtr<Request> request;
    ComPtr<ICoreWebView2WebResourceResponse> response;
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
        request->AddRef();
        return *out = request.get(), S_OK;
    }
    // When several handlers each set a response, the last one wins.
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
        response = ComPtr<ICoreWebView2WebResourceResponse>::borrow(value);
        return S_OK;
    }
};

// --- the web view ---

struct Settings : ComObject<NotImplSettings6<>, ICoreWebView2Settings, ICoreWebView2Settings2, ICoreWebView2Settings3,
                            ICoreWebView2Settings4, ICoreWebView2Settings5, ICoreWebView2Settings6> {
    // Points at the owning Runtime's Record. Each put_* stores its value under the same name, so
    // tests read the settings from the Record and not from this object.
    Record* record = nullptr;
    HRESULT set(const char* name, BOOL value) {
        std::lock_guard lock(record->mu);
        record->settings[name] = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { return set("IsScriptEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override { return set("IsWebMessageEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL v) override {
        return set("AreDefaultScriptDialogsEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override { return set("IsStatusBarEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override { return set("AreDevToolsEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL v) override {
        return set("AreDefaultContextMenusEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL v) override { return set("AreHostObjectsAllowed", v); }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override { return set("IsZoomControlEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL v) override {
        return set("IsBuiltInErrorPageEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
        return set("AreBrowserAcceleratorKeysEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL v) override { return set("IsPinchZoomEnabled", v); }
    HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL v) override {
        return set("IsSwipeNavigationEnabled", v);
    }
};

// One list per event. A token is the list's size after the handler is added, so the first handler
// gets 1. Adding the same handler twice keeps both entries, and both are invoked.
template <class H>
using Handlers = std::vector<ComPtr<H>>;

template <class H>
HRESULT added(Handlers<H>& list, H* handler, EventRegistrationToken* token) {
    // Both pointers are required; a null one leaves the list unchanged.
    if (!handler || !token) return E_POINTER;
    list.push_back(ComPtr<H>::borrow(handler));
    token->value = int64_t(list.size());
    return S_OK;
}

struct WebView : ComObject<NotImplWebView<>, ICoreWebView2> {
    // The WebView holds a raw pointer to its Runtime, which the Environment's shared_ptr keeps
    // alive.
    Runtime* runtime = nullptr;
    ComPtr<ICoreWebView2Environment> environment;
    std::string source;
    Handlers<ICoreWebView2NavigationStartingEventHandler> starting;
    Handlers<ICoreWebView2NavigationCompletedEventHandler> completed;
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> messages;
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> newWindows;
    Handlers<ICoreWebView2ProcessFailedEventHandler> failures;
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> resources;

    Record& record() { return runtime->record; }

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
        // Each call makes a fresh Settings object tied to the same Record, so values put through
        // any of them end up in one place.
        auto* s = new Settings;
        s->record = &record();
        return *out = s, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return *out = allocated(source), S_OK; }
    // Counts the reload, then navigates to the fixed page address. Like Navigate, it only
    // schedules the load.
    HRESULT STDMETHODCALLTYPE Reload() override {
        {
            std::lock_guard lock(record().mu);
            ++record().reloads;
        }
        runtime->navigate("https://dravna.invalid/");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        runtime->navigate(utf8Text(uri));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return added(starting, h, t);
    }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                      EventRegistrationToken* t) override {
        return added(completed, h, t);
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                                EventRegistrationToken* t) override {
        return added(failures, h, t);
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return added(messages, h, t);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return added(newWindows, h, t);
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* h,
                                                       EventRegistrationToken* t) override {
        return added(resources, h, t);
    }
    // Only records the filter; request() invokes every resource handler whatever filters were
    // added.
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        std::lock_guard lock(record().mu);
        record().filters.push_back(utf8Text(uri));
        return S_OK;
    }
    // Records the script and completes later with a fixed id. The script is never run on loaded
    // pages.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        {
            std::lock_guard lock(record().mu);
            record().documentScripts.push_back(utf8Text(script));
        }
        if (handler) {
            auto keep = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::borrow(handler);
            runtime->later([keep] { keep->Invoke(S_OK, L"1"); });
        }
        return S_OK;
    }
    // Records the calling thread, so tests can check which thread ran each script. onExecute runs
    // at once, on that same thread; the completion handler is invoked later on the pump thread
    // with the result "null".
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
        {
            std::lock_guard lock(record().mu);
            record().executed.push_back({utf8Text(script), GetCurrentThreadId()});
        }
        if (runtime->onExecute) runtime->onExecute(utf8Text(script));
        if (handler) {
            auto keep = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::borrow(handler);
            runtime->later([keep] { keep->Invoke(S_OK, L"null"); });
        }
        return S_OK;
    }

    // Runs the WebResourceRequested handlers for one uri and returns what they answered, or
    // nullopt if none set a response. The response is expected to come from
    // Environment::CreateWebResourceResponse, since it is read back as a Response. Each answer is
    // stored in record.served by uri, so a repeat request for the same uri replaces the earlier
    // one.
    std::optional<Served> request(const std::string& uri) {
        auto args = ComPtr<ResourceArgs>(new ResourceArgs);
        args->request = ComPtr<Request>(new Request);
        args->request->uri = uri;
        for (const auto& h : resources) h->Invoke(this, args.get());
        if (!args->response) return std::nullopt;
        auto* r = static_cast<Response*>(args->response.get());
        Served served{r->status, r->reason, r->headers, readAll(r->content.get())};
        std::lock_guard lock(record().mu);
        record().served[uri] = served;
        return served;
    }

    // Records the message text first, then delivers it to every WebMessageReceived handler in the
    // order they were added. Handler results are kept only for the throwing case.
    void post(const std::string& from, const std::string& text, bool throws = false) {
        {
            std::lock_guard lock(record().mu);
            record().messages.push_back(text);
        }
        auto args = ComPtr<MessageArgs>(new MessageArgs);
        args->source = from;
        args->text = text;
        args->throws = throws;
        for (const auto& h : messages) {
            const HRESULT result = h->Invoke(this, args.get());
            if (!throws) continue;
            std::lock_guard lock(record().mu);
            record().handlerResults.push_back(result);
        }
    }

    // Takes one navigation through its steps. It records the uri, runs the starting handlers and
    // stops if any of them cancelled. Otherwise it asks the resource handlers for the page,
    // updates source, and reports completion. Only a served 200 page counts as success: with a 404
    // response or no response, IsSuccess is FALSE and the page posts nothing.
    void load(const std::string& uri) {
        {
            std::lock_guard lock(record().mu);
            record().navigations.push_back(uri);
        }
        auto start = ComPtr<StartingArgs>(new StartingArgs);
        start->uri = uri;
        for (const auto& h : starting) h->Invoke(this, start.get());
        if (start->cancel) {
            std::lock_guard lock(record().mu);
            record().cancelled.push_back(uri);
            return;
        }
        const auto served = request(uri);
        // The source changes even when the load fails, so get_Source and the origin of later posts
        // follow the last navigation that was not cancelled.
        source = uri;
        auto done = ComPtr<CompletedArgs>(new CompletedArgs);
        done->success = served && served->status == 200;
        {
            std::lock_guard lock(record().mu);
            record().completed.push_back(uri);
        }
        for (const auto& h : completed) h->Invoke(this, done.get());
        if (!done->success) return;
        // The painted notice goes first, so the shell sees it before the PageScript's posts, for
        // example the Info request.
        if (runtime->page.paints) post(source, R"({"painted":true})");
        for (const auto& message : runtime->page.posts) post(source, message);
    }
};

// --- the controller and the child window standing in for the web view ---

// Does what window_drag.js does in the real page: a press on an edge asks
// for a resize, one on the title bar (44 px, without its three 46 px
// buttons) for a move, a double press there for maximise.
LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The Runtime pointer is set only after CreateWindowExW returns. Messages that arrive during
    // creation, or any other message, go to the default handling.
    auto* runtime = reinterpret_cast<Runtime*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!runtime || (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK))
        return DefWindowProcW(window, message, wParam, lParam);
    RECT client{};
    GetClientRect(window, &client);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const UINT dpi = GetDpiForWindow(window);
    // Distances scale with the window's DPI: at 96 DPI the edge band is 6 px and the title bar 44
    // px, while at 144 DPI they are 9 px and 66 px.
    const int edge = MulDiv(6, int(dpi), 96);
    std::string name;
    // A maximised parent has no resize edges, so a press in the top band there falls through to
    // the title-bar test.
    if (!IsZoomed(GetParent(window))) {
        // Corners combine the two letters. At 96 DPI in an 800×600 client, a press at (2, 2) gives
        // "nw" and posts resize-nw, and one at (3, 300) gives resize-w.
        name += y < edge ? "n" : y >= client.bottom - edge ? "s" : "";
        name += x < edge ? "w" : x >= client.right - edge ? "e" : "";
    }
    std::string request;
    // Edges take priority over the title bar. At 96 DPI with a client 800 wide, the buttons start
    // at x = 800 − 138 = 662. A press at (300, 20) posts drag, a double press there posts
    // maximise, and a press at (700, 20) posts nothing.
    if (!name.empty())
        request = "resize-" + name;
    else if (y < MulDiv(44, int(dpi), 96) && x < client.right - MulDiv(3 * 46, int(dpi), 96))
        request = message == WM_LBUTTONDBLCLK ? "maximise" : "drag";
    if (request.empty()) return 0;
    auto* view = static_cast<WebView*>(runtime->webView());
    // The request arrives through the normal WebMessageReceived path, from the current page's
    // source, exactly like a message from the page.
    view->post(view->source, R"({"window":")" + request + R"("})");
    return 0;
}

HWND makeView(HWND parent, Runtime* runtime) {
    static const bool registered = [] {
        WNDCLASSW c{};
        // Without CS_DBLCLKS, Windows would never send WM_LBUTTONDBLCLK, and the maximise request
        // could not occur.
        c.style = CS_DBLCLKS;
        c.lpfnWndProc = viewProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.lpszClassName = L"DravnaFakeView";
        return RegisterClassW(&c) != 0;
    }();
    (void)registered;
    RECT client{};
    GetClientRect(parent, &client);
    // The child starts at the size of the parent's client area; put_Bounds resizes it later.
    HWND view = CreateWindowExW(0, L"DravnaFakeView", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(runtime));
    return view;
}

struct Controller : ComObject<NotImplController2<>, ICoreWebView2Controller, ICoreWebView2Controller2> {
    Runtime* runtime = nullptr;
    ComPtr<WebView> view;
    HWND child = nullptr;

    // Keeps every value in order, so tests can see the whole show and hide sequence, not just the
    // latest value.
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        std::lock_guard lock(runtime->record.mu);
        runtime->record.visible.push_back(visible);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        {
            std::lock_guard lock(runtime->record.mu);
            runtime->record.bounds = bounds;
        }
        if (child) MoveWindow(child, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override {
        std::lock_guard lock(runtime->record.mu);
        runtime->record.closed = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
        // AddRef for the caller's out reference, as in ResourceArgs::get_Request.
        view->AddRef();
        return *out = view.get(), S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override {
        std::lock_guard lock(runtime->record.mu);
        runtime->record.background = colour;
        return S_OK;
    }
};

struct Environment : ComObject<NotImplEnvironment<>, ICoreWebView2Environment> {
    std::shared_ptr<Runtime> runtime;

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        // The parent must be a live window, because the child view is created inside it at once.
        if (!handler || !IsWindow(parent)) return E_INVALIDARG;
        auto controller = ComPtr<Controller>(new Controller);
        controller->runtime = runtime.get();
        controller->view = ComPtr<WebView>(new WebView);
        controller->view->runtime = runtime.get();
        controller->view->environment = ComPtr<ICoreWebView2Environment>::borrow(this);
        controller->child = makeView(parent, runtime.get());
        // Registers the view before the completion is even posted, so Runtime::post, navigate and
        // fetch can reach it as soon as the controller exists.
        runtime->setWebView(controller->view.get());
        {
            std::lock_guard lock(runtime->record.mu);
            // Records the creating thread; the pump that delivers the callbacks belongs to the
            // thread that first called Runtime::environment.
            runtime->record.windowThread = GetCurrentThreadId();
            runtime->record.parent = parent;
            runtime->record.view = controller->child;
        }
        auto keep = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::borrow(handler);
        // The lambda captures the controller, which keeps it alive until the handler receives it
        // on the pump thread.
        runtime->later([keep, controller] { keep->Invoke(S_OK, controller.get()); });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** out) override {
        // The object is used later by WebView::request, which reads these fields back. Null reason
        // or headers become empty strings.
        auto* r = new Response;
        r->content = ComPtr<IStream>::borrow(content);
        r->status = status;
        r->reason = reason ? utf8Text(reason) : "";
        r->headers = headers ? utf8Text(headers) : "";
        return *out = r, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* out) override {
        return *out = allocated("94.0.992.31"), S_OK;
    }
};

}  // namespace

// Returns every executed script that contains the given part, in the order they ran, read under
// the lock.
std::vector<std::string> Record::scriptsContaining(const std::string& part) {
    std::lock_guard lock(mu);
    std::vector<std::string> out;
    for (const auto& e : executed)
        if (e.script.find(part) != std::string::npos) out.push_back(e.script);
    return out;
}

Runtime::Runtime(PageScript p) : page(std::move(p)) {}

ComPtr<ICoreWebView2Environment> Runtime::environment() {
    // The pump is created only on the first call, on the calling thread. Every later callback runs
    // there, so that thread has to pump messages for events to arrive.
    if (!pump_) pump_ = makePump();
    auto* e = new Environment;
    // shared_from_this requires the Runtime to be owned by a shared_ptr already. The Environment
    // then shares ownership, which keeps the Runtime alive while the shell holds the environment.
    e->runtime = shared_from_this();
    return ComPtr<ICoreWebView2Environment>(e);
}

void Runtime::later(std::function<void()> f) {
    HWND pump = pump_;
    // Before environment() has made the pump, callbacks are dropped silently.
    if (!pump) return;
    auto* boxed = new std::function<void()>(std::move(f));
    // If posting fails, the callback is freed here, because pumpProc will never receive it.
    if (!PostMessageW(pump, kLater, 0, reinterpret_cast<LPARAM>(boxed))) delete boxed;
}

void Runtime::post(const std::string& source, const std::string& message) {
    later([this, source, message] {
        // The WebView is looked up when the callback runs, not when it is scheduled; with no view
        // yet, the message is dropped.
        if (webView_) static_cast<WebView*>(webView_)->post(source, message);
    });
}

void Runtime::postThrowing() {
    later([this] {
        // Delivers an empty message whose get_Source throws inside each handler. This checks that
        // the shell turns the exception into a returned HRESULT, which WebView::post records.
        if (webView_) static_cast<WebView*>(webView_)->post("https://dravna.invalid/", "", true);
    });
}

void Runtime::navigate(const std::string& uri) {
    // While navigation is held, only the last requested uri is kept: two navigations while held
    // leave just the second pending.
    if (holdNavigation) {
        std::lock_guard lock(record.mu);
        pending_ = uri;
        return;
    }
    later([this, uri] {
        if (webView_) static_cast<WebView*>(webView_)->load(uri);
    });
}

bool Runtime::navigationPending() {
    std::lock_guard lock(record.mu);
    return pending_.has_value();
}

void Runtime::releaseNavigation() {
    holdNavigation = false;
    std::optional<std::string> uri;
    {
        std::lock_guard lock(record.mu);
        // The pending uri is taken under the lock, but navigate is called after the lock is
        // released, because navigate locks the same mutex in the held case.
        uri = std::exchange(pending_, std::nullopt);
    }
    if (uri) navigate(*uri);
}

void Runtime::openNewWindow(const std::string& uri) {
    later([this, uri] {
        auto* view = static_cast<WebView*>(webView_);
        if (!view) return;
        auto args = ComPtr<NewWindowArgs>(new NewWindowArgs);
        args->uri = uri;
        // The uri counts as opened only when some handler marked the request handled.
        for (const auto& h : view->newWindows) h->Invoke(view, args.get());
        if (!args->handled) return;
        std::lock_guard lock(record.mu);
        record.newWindows.push_back(uri);
    });
}

void Runtime::failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    later([this, kind] {
        auto* view = static_cast<WebView*>(webView_);
        if (!view) return;
        auto args = ComPtr<FailedArgs>(new FailedArgs);
        args->kind = kind;
        for (const auto& h : view->failures) h->Invoke(view, args.get());
    });
}

// Runs request() on the pump thread and blocks until it finishes or 10 seconds pass, returning
// nullopt on timeout. Called from the pump thread itself, it cannot be served while it blocks, so
// it waits the full 10 seconds.
std::optional<Served> Runtime::fetch(const std::string& uri) {
    // The promise is shared with the callback, so it outlives a timed-out wait and can still be
    // set safely afterwards.
    auto answer = std::make_shared<std::promise<std::optional<Served>>>();
    auto result = answer->get_future();
    later([this, uri, answer] {
        answer->set_value(webView_ ? static_cast<WebView*>(webView_)->request(uri) : std::nullopt);
    });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
    return result.get();
}

}  // namespace dravna::fake
