/*
 * Declares the WebView2 COM types this shell uses: plain structs and enums with the runtime's
 * values, the completion and event handlers the program implements, and the runtime's own
 * interfaces it calls. Each interface is an abstract struct deriving from IUnknown or its
 * predecessor, so a pointer to it calls straight through the runtime's vtable. Control goes from
 * the environment to a controller, then to the ICoreWebView2 it hosts. Events reach the program
 * through handlers registered with add_ methods, whose tokens the matching remove_ methods take.
 * The __CRT_UUID_DECL lines at the end tie each interface to its IID for __uuidof and
 * QueryInterface.
 */
#pragma once

// The WebView2 COM interfaces the window shell uses, declared by hand: no
// package we may use carries the SDK headers. Methods stand in vtable order
// (slots are frozen in released interfaces), including the ones we never call;
// parameter types of those are simplified to IUnknown* or void*, which changes
// nothing in the layout. tests/windows/webview2_test.cpp checks every slot and
// IID against the published table.
//
// Rules that keep the layout the runtime's: single inheritance from the
// documented base, no virtual destructor, no overloads, BOOL never bool.

#include <windows.h>

#include <eventtoken.h>
#include <objidl.h>
#include <unknwn.h>

// Alpha first, then red, green and blue, one byte each. The field order is part of the layout,
// since put_DefaultBackgroundColor takes the struct by value.
struct COREWEBVIEW2_COLOR {
    // 255 is opaque, 0 fully transparent.
    BYTE A;
    BYTE R;
    BYTE G;
    BYTE B;
};

// Reported by get_ProcessFailedKind. The numbers are the runtime's, so they must not be
// renumbered.
enum COREWEBVIEW2_PROCESS_FAILED_KIND {
    // The browser process itself ended; the web view stops working until it is created again.
    COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
    // The main page's renderer ended; Reload can bring the page back.
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
    // The renderer stopped responding but is still running, so the page may recover.
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
    // Only a subframe's renderer ended; the main page keeps running.
    COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
};

// The kinds of request that AddWebResourceRequestedFilter matches.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT {
    // Matches requests of every kind.
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
    // Matches only document loads.
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
};

// Passed to MoveFocus when the program itself hands keyboard focus to the web view.
enum COREWEBVIEW2_MOVE_FOCUS_REASON {
    COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
};

// STDMETHODCALLTYPE, the COM calling convention. It is undefined at the end so it does not leak
// out of this header.
#define DRAVNA_COM STDMETHODCALLTYPE

// Forward declarations let the interfaces below name each other before their bodies appear.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2Deferral;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

// --- handlers we implement ---

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    // A failed result here means creation failed, even though the creating call itself returned
    // success.
    virtual HRESULT DRAVNA_COM Invoke(HRESULT result, ICoreWebView2Environment* environment) = 0;
};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    // Receives the controller that hosts the web view in the parent window; get_CoreWebView2 on it
    // gives the page object.
    virtual HRESULT DRAVNA_COM Invoke(HRESULT result, ICoreWebView2Controller* controller) = 0;
};
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    // id identifies the added script for RemoveScriptToExecuteOnDocumentCreated.
    virtual HRESULT DRAVNA_COM Invoke(HRESULT result, LPCWSTR id) = 0;
};
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
    // The script's value arrives JSON-encoded: a string hi comes as "hi" with quotes, and
    // undefined comes as null.
    virtual HRESULT DRAVNA_COM Invoke(HRESULT result, LPCWSTR resultObjectAsJson) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;

// Each event handler receives the ICoreWebView2 that raised the event and an args object. By COM
// rules, it must AddRef the args to keep them beyond Invoke.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    virtual HRESULT DRAVNA_COM Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
    virtual HRESULT DRAVNA_COM Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    virtual HRESULT DRAVNA_COM Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    virtual HRESULT DRAVNA_COM Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    virtual HRESULT DRAVNA_COM Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
    virtual HRESULT DRAVNA_COM Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

struct ICoreWebView2EnvironmentOptions : IUnknown {
    // Like every LPWSTR out-parameter in this header, the returned string belongs to the caller,
    // who frees it with CoTaskMemFree.
    virtual HRESULT DRAVNA_COM get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT DRAVNA_COM put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT DRAVNA_COM get_Language(LPWSTR* value) = 0;
    virtual HRESULT DRAVNA_COM put_Language(LPCWSTR value) = 0;
    virtual HRESULT DRAVNA_COM get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT DRAVNA_COM put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT DRAVNA_COM get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT DRAVNA_COM put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// --- interfaces of the runtime ---

struct ICoreWebView2Environment : IUnknown {
    // Asynchronous: the controller arrives through handler, and parentWindow becomes the web
    // view's host window.
    virtual HRESULT DRAVNA_COM CreateCoreWebView2Controller(
        HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // Builds a response to hand to a WebResourceRequested event; headers is a single string of
    // CRLF-separated lines.
    virtual HRESULT DRAVNA_COM CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                         LPCWSTR headers,
                                                         ICoreWebView2WebResourceResponse** response) = 0;
    virtual HRESULT DRAVNA_COM get_BrowserVersionString(LPWSTR* versionInfo) = 0;
    virtual HRESULT DRAVNA_COM add_NewBrowserVersionAvailable(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

// Controls the web view's place inside the parent window: visibility, bounds, zoom and focus.
struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT DRAVNA_COM get_IsVisible(BOOL* isVisible) = 0;
    virtual HRESULT DRAVNA_COM put_IsVisible(BOOL isVisible) = 0;
    virtual HRESULT DRAVNA_COM get_Bounds(RECT* bounds) = 0;
    // bounds are in the parent window's client coordinates.
    virtual HRESULT DRAVNA_COM put_Bounds(RECT bounds) = 0;
    virtual HRESULT DRAVNA_COM get_ZoomFactor(double* zoomFactor) = 0;
    // A zoom factor of 1.0 means 100%.
    virtual HRESULT DRAVNA_COM put_ZoomFactor(double zoomFactor) = 0;
    virtual HRESULT DRAVNA_COM add_ZoomFactorChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
    // Moves keyboard focus into the web view.
    virtual HRESULT DRAVNA_COM MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
    virtual HRESULT DRAVNA_COM add_MoveFocusRequested(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_MoveFocusRequested(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_GotFocus(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_GotFocus(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_LostFocus(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_LostFocus(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_AcceleratorKeyPressed(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM get_ParentWindow(HWND* parentWindow) = 0;
    virtual HRESULT DRAVNA_COM put_ParentWindow(HWND parentWindow) = 0;
    // Needed when the parent window moves, so popups such as dropdowns appear in the right place.
    virtual HRESULT DRAVNA_COM NotifyParentWindowPositionChanged() = 0;
    // Closes the web view; the controller is unusable afterwards.
    virtual HRESULT DRAVNA_COM Close() = 0;
    // The out pointer holds a reference the caller must Release.
    virtual HRESULT DRAVNA_COM get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

// Reached by QueryInterface with its IID; a runtime without it answers E_NOINTERFACE.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    virtual HRESULT DRAVNA_COM get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* backgroundColor) = 0;
    // The colour shown wherever the page has not painted, for instance while it loads.
    virtual HRESULT DRAVNA_COM put_DefaultBackgroundColor(COREWEBVIEW2_COLOR backgroundColor) = 0;
};

// The page itself: navigation, scripts, messages with the page, and events.
struct ICoreWebView2 : IUnknown {
    // Newer settings interfaces are reached by QueryInterface on this object.
    virtual HRESULT DRAVNA_COM get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT DRAVNA_COM get_Source(LPWSTR* uri) = 0;
    // uri must be absolute. The navigation runs asynchronously and ends with NavigationCompleted.
    virtual HRESULT DRAVNA_COM Navigate(LPCWSTR uri) = 0;
    virtual HRESULT DRAVNA_COM NavigateToString(LPCWSTR htmlContent) = 0;
    // The token filled in here is what remove_NavigationStarting takes to unregister this handler;
    // every add_ and remove_ pair works the same way.
    virtual HRESULT DRAVNA_COM add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                      EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_NavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_ContentLoading(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_ContentLoading(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_SourceChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_SourceChanged(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_HistoryChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_HistoryChanged(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                       EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_NavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_FrameNavigationStarting(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_FrameNavigationCompleted(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_ScriptDialogOpening(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_PermissionRequested(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_PermissionRequested(EventRegistrationToken token) = 0;
    // Fires when one of the runtime's processes crashes or hangs; the kind comes from
    // get_ProcessFailedKind.
    virtual HRESULT DRAVNA_COM add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                 EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_ProcessFailed(EventRegistrationToken token) = 0;
    // The script runs in each new document before the page's own scripts. Completion hands back
    // the id for removal.
    virtual HRESULT DRAVNA_COM AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
    virtual HRESULT DRAVNA_COM RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
    // Runs in the current document; the handler receives the value as JSON.
    virtual HRESULT DRAVNA_COM ExecuteScript(LPCWSTR javaScript,
                                             ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
    virtual HRESULT DRAVNA_COM CapturePreview(int imageFormat, IStream* imageStream, IUnknown* handler) = 0;
    // Reloads the current page, also after its renderer exited.
    virtual HRESULT DRAVNA_COM Reload() = 0;
    // The page receives this as a parsed value through the message event of window.chrome.webview.
    // PostWebMessageAsString delivers a plain string instead.
    virtual HRESULT DRAVNA_COM PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
    virtual HRESULT DRAVNA_COM PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
    // Messages the page posts with window.chrome.webview.postMessage arrive through this handler.
    virtual HRESULT DRAVNA_COM add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                      EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_WebMessageReceived(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                                                          IUnknown* handler) = 0;
    virtual HRESULT DRAVNA_COM get_BrowserProcessId(UINT32* value) = 0;
    virtual HRESULT DRAVNA_COM get_CanGoBack(BOOL* canGoBack) = 0;
    virtual HRESULT DRAVNA_COM get_CanGoForward(BOOL* canGoForward) = 0;
    virtual HRESULT DRAVNA_COM GoBack() = 0;
    virtual HRESULT DRAVNA_COM GoForward() = 0;
    virtual HRESULT DRAVNA_COM GetDevToolsProtocolEventReceiver(LPCWSTR eventName, IUnknown** receiver) = 0;
    virtual HRESULT DRAVNA_COM Stop() = 0;
    // Fires when the page asks for a new window, for example a link with target=_blank. Setting
    // Handled stops the runtime opening one.
    virtual HRESULT DRAVNA_COM add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                      EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_NewWindowRequested(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM add_DocumentTitleChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM get_DocumentTitle(LPWSTR* title) = 0;
    virtual HRESULT DRAVNA_COM AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
    virtual HRESULT DRAVNA_COM RemoveHostObjectFromScript(LPCWSTR name) = 0;
    virtual HRESULT DRAVNA_COM OpenDevToolsWindow() = 0;
    virtual HRESULT DRAVNA_COM add_ContainsFullScreenElementChanged(IUnknown* handler,
                                                                    EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
    virtual HRESULT DRAVNA_COM get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0;
    // Only requests matching a filter added with AddWebResourceRequestedFilter reach this event.
    virtual HRESULT DRAVNA_COM add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                        EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_WebResourceRequested(EventRegistrationToken token) = 0;
    // uri may contain * wildcards.
    virtual HRESULT DRAVNA_COM AddWebResourceRequestedFilter(LPCWSTR uri,
                                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
    virtual HRESULT DRAVNA_COM RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                                COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
    // Fires when the page calls window.close().
    virtual HRESULT DRAVNA_COM add_WindowCloseRequested(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT DRAVNA_COM remove_WindowCloseRequested(EventRegistrationToken token) = 0;
};

// Each setting is a get_/put_ pair of adjacent slots taking or giving a BOOL.
struct ICoreWebView2Settings : IUnknown {
    virtual HRESULT DRAVNA_COM get_IsScriptEnabled(BOOL* value) = 0;
    virtual HRESULT DRAVNA_COM put_IsScriptEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_IsWebMessageEnabled(BOOL* value) = 0;
    // Must stay TRUE for window.chrome.webview.postMessage and the web message event to work.
    virtual HRESULT DRAVNA_COM put_IsWebMessageEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
    // When FALSE, alert, confirm and prompt raise ScriptDialogOpening instead of showing the
    // runtime's own dialog.
    virtual HRESULT DRAVNA_COM put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_IsStatusBarEnabled(BOOL* value) = 0;
    virtual HRESULT DRAVNA_COM put_IsStatusBarEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_AreDevToolsEnabled(BOOL* value) = 0;
    // Controls whether the developer tools can be opened.
    virtual HRESULT DRAVNA_COM put_AreDevToolsEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_AreDefaultContextMenusEnabled(BOOL* value) = 0;
    // FALSE hides the runtime's built-in right-click menu.
    virtual HRESULT DRAVNA_COM put_AreDefaultContextMenusEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_AreHostObjectsAllowed(BOOL* value) = 0;
    virtual HRESULT DRAVNA_COM put_AreHostObjectsAllowed(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_IsZoomControlEnabled(BOOL* value) = 0;
    // Covers zooming by Ctrl with the mouse wheel or with the plus and minus keys.
    virtual HRESULT DRAVNA_COM put_IsZoomControlEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;
    // FALSE hides the runtime's error page when a navigation fails.
    virtual HRESULT DRAVNA_COM put_IsBuiltInErrorPageEnabled(BOOL value) = 0;
};
// Each numbered settings interface extends the one before it and is reached by QueryInterface on
// the settings object. A runtime that lacks it answers E_NOINTERFACE.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
    virtual HRESULT DRAVNA_COM get_UserAgent(LPWSTR* userAgent) = 0;
    virtual HRESULT DRAVNA_COM put_UserAgent(LPCWSTR userAgent) = 0;
};
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
    virtual HRESULT DRAVNA_COM get_AreBrowserAcceleratorKeysEnabled(BOOL* value) = 0;
    // FALSE turns off the browser's own keyboard shortcuts, such as F5 for reload.
    virtual HRESULT DRAVNA_COM put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;
};
struct ICoreWebView2Settings4 : ICoreWebView2Settings3 {
    virtual HRESULT DRAVNA_COM get_IsPasswordAutosaveEnabled(BOOL* value) = 0;
    // Whether the runtime offers to save passwords typed into forms.
    virtual HRESULT DRAVNA_COM put_IsPasswordAutosaveEnabled(BOOL value) = 0;
    virtual HRESULT DRAVNA_COM get_IsGeneralAutofillEnabled(BOOL* value) = 0;
    // Whether the runtime fills in form fields from earlier entries.
    virtual HRESULT DRAVNA_COM put_IsGeneralAutofillEnabled(BOOL value) = 0;
};
struct ICoreWebView2Settings5 : ICoreWebView2Settings4 {
    virtual HRESULT DRAVNA_COM get_IsPinchZoomEnabled(BOOL* value) = 0;
    // Pinch-to-zoom on touch screens and touchpads.
    virtual HRESULT DRAVNA_COM put_IsPinchZoomEnabled(BOOL value) = 0;
};
struct ICoreWebView2Settings6 : ICoreWebView2Settings5 {
    virtual HRESULT DRAVNA_COM get_IsSwipeNavigationEnabled(BOOL* value) = 0;
    // Swiping sideways on a touch screen to go back or forward.
    virtual HRESULT DRAVNA_COM put_IsSwipeNavigationEnabled(BOOL value) = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    virtual HRESULT DRAVNA_COM get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT DRAVNA_COM get_IsUserInitiated(BOOL* isUserInitiated) = 0;
    virtual HRESULT DRAVNA_COM get_IsRedirected(BOOL* isRedirected) = 0;
    virtual HRESULT DRAVNA_COM get_RequestHeaders(IUnknown** requestHeaders) = 0;
    virtual HRESULT DRAVNA_COM get_Cancel(BOOL* cancel) = 0;
    // Setting TRUE in the handler stops the navigation before it starts.
    virtual HRESULT DRAVNA_COM put_Cancel(BOOL cancel) = 0;
    virtual HRESULT DRAVNA_COM get_NavigationId(UINT64* navigationId) = 0;
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
    // FALSE means the navigation failed; get_WebErrorStatus tells why.
    virtual HRESULT DRAVNA_COM get_IsSuccess(BOOL* isSuccess) = 0;
    virtual HRESULT DRAVNA_COM get_WebErrorStatus(int* webErrorStatus) = 0;
    virtual HRESULT DRAVNA_COM get_NavigationId(UINT64* navigationId) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    // The URI of the document that posted the message, for checking the sender.
    virtual HRESULT DRAVNA_COM get_Source(LPWSTR* source) = 0;
    virtual HRESULT DRAVNA_COM get_WebMessageAsJson(LPWSTR* webMessageAsJson) = 0;
    // Fails with E_INVALIDARG when the message was not a string.
    virtual HRESULT DRAVNA_COM TryGetWebMessageAsString(LPWSTR* webMessageAsString) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    virtual HRESULT DRAVNA_COM get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT DRAVNA_COM put_NewWindow(ICoreWebView2* newWindow) = 0;
    virtual HRESULT DRAVNA_COM get_NewWindow(ICoreWebView2** newWindow) = 0;
    // TRUE without a new window stops the runtime from opening one.
    virtual HRESULT DRAVNA_COM put_Handled(BOOL handled) = 0;
    virtual HRESULT DRAVNA_COM get_Handled(BOOL* handled) = 0;
    virtual HRESULT DRAVNA_COM get_IsUserInitiated(BOOL* isUserInitiated) = 0;
    // A deferral lets the handler return and decide later; calling Complete on it resumes the
    // runtime.
    virtual HRESULT DRAVNA_COM GetDeferral(ICoreWebView2Deferral** deferral) = 0;
    virtual HRESULT DRAVNA_COM get_WindowFeatures(IUnknown** value) = 0;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    // Distinguishes a browser exit, a renderer exit or hang, and a subframe renderer exit.
    virtual HRESULT DRAVNA_COM get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* processFailedKind) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
    virtual HRESULT DRAVNA_COM get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT DRAVNA_COM get_Response(ICoreWebView2WebResourceResponse** response) = 0;
    // Setting a response serves it in place of the network.
    virtual HRESULT DRAVNA_COM put_Response(ICoreWebView2WebResourceResponse* response) = 0;
    virtual HRESULT DRAVNA_COM GetDeferral(ICoreWebView2Deferral** deferral) = 0;
    virtual HRESULT DRAVNA_COM get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;
};

// The request the event carries; its put_ methods change it before it is sent.
struct ICoreWebView2WebResourceRequest : IUnknown {
    virtual HRESULT DRAVNA_COM get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT DRAVNA_COM put_Uri(LPCWSTR uri) = 0;
    virtual HRESULT DRAVNA_COM get_Method(LPWSTR* method) = 0;
    virtual HRESULT DRAVNA_COM put_Method(LPCWSTR method) = 0;
    virtual HRESULT DRAVNA_COM get_Content(IStream** content) = 0;
    virtual HRESULT DRAVNA_COM put_Content(IStream* content) = 0;
    virtual HRESULT DRAVNA_COM get_Headers(IUnknown** headers) = 0;
};

struct ICoreWebView2WebResourceResponse : IUnknown {
    virtual HRESULT DRAVNA_COM get_Content(IStream** content) = 0;
    virtual HRESULT DRAVNA_COM put_Content(IStream* content) = 0;
    virtual HRESULT DRAVNA_COM get_Headers(IUnknown** headers) = 0;
    // The status code and reason phrase together make the status line, for example 200 and OK.
    virtual HRESULT DRAVNA_COM get_StatusCode(int* statusCode) = 0;
    virtual HRESULT DRAVNA_COM put_StatusCode(int statusCode) = 0;
    virtual HRESULT DRAVNA_COM get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
    virtual HRESULT DRAVNA_COM put_ReasonPhrase(LPCWSTR reasonPhrase) = 0;
};

struct ICoreWebView2Deferral : IUnknown {
    // Ends the deferral; the runtime waits on the deferred event until then.
    virtual HRESULT DRAVNA_COM Complete() = 0;
};

// The IIDs, as __uuidof sees them.
__CRT_UUID_DECL(ICoreWebView2Environment, 0xb96d755e, 0x0319, 0x4e92, 0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc)
__CRT_UUID_DECL(ICoreWebView2Controller, 0x4d00c0d1, 0x9434, 0x4eb6, 0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f)
__CRT_UUID_DECL(ICoreWebView2Controller2, 0xc979903e, 0xd4ca, 0x4228, 0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab)
__CRT_UUID_DECL(ICoreWebView2, 0x76eceacb, 0x0462, 0x4d94, 0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e)
__CRT_UUID_DECL(ICoreWebView2Settings, 0xe562e4f0, 0xd7fa, 0x43ac, 0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00)
__CRT_UUID_DECL(ICoreWebView2Settings2, 0xee9a0f68, 0xf46c, 0x4e32, 0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a)
__CRT_UUID_DECL(ICoreWebView2Settings3, 0xfdb5ab74, 0xaf33, 0x4854, 0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba)
__CRT_UUID_DECL(ICoreWebView2Settings4, 0xcb56846c, 0x4168, 0x4d53, 0xb0, 0x4f, 0x03, 0xb6, 0xd6, 0x79, 0x6f, 0xf2)
__CRT_UUID_DECL(ICoreWebView2Settings5, 0x183e7052, 0x1d03, 0x43a0, 0xab, 0x99, 0x98, 0xe0, 0x43, 0xb6, 0x6b, 0x39)
__CRT_UUID_DECL(ICoreWebView2Settings6, 0x11cb3acd, 0x9bc8, 0x43b8, 0x83, 0xbf, 0xf4, 0x07, 0x53, 0x71, 0x4f, 0x87)
__CRT_UUID_DECL(ICoreWebView2NavigationStartingEventArgs, 0x5b495469, 0xe119, 0x438a, 0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49)
__CRT_UUID_DECL(ICoreWebView2NavigationCompletedEventArgs, 0x30d68b7d, 0x20d9, 0x4752, 0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1)
__CRT_UUID_DECL(ICoreWebView2WebMessageReceivedEventArgs, 0x0f99a40c, 0xe962, 0x4207, 0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49)
__CRT_UUID_DECL(ICoreWebView2NewWindowRequestedEventArgs, 0x34acb11c, 0xfc37, 0x4418, 0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventArgs, 0x8155a9a4, 0x1474, 0x4a86, 0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequestedEventArgs, 0x453e667f, 0x12c7, 0x49d4, 0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequest, 0x97055cd4, 0x512c, 0x4264, 0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5)
__CRT_UUID_DECL(ICoreWebView2WebResourceResponse, 0xaafcc94f, 0xfa27, 0x48fd, 0x97, 0xdf, 0x83, 0x0e, 0xf7, 0x5a, 0xae, 0xc9)
__CRT_UUID_DECL(ICoreWebView2Deferral, 0xc10e7f7b, 0xb585, 0x46f0, 0xa6, 0x23, 0x8b, 0xef, 0xbf, 0x3e, 0x4e, 0xe0)
__CRT_UUID_DECL(ICoreWebView2EnvironmentOptions, 0x2fde08a8, 0x1e9a, 0x4766, 0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5)
__CRT_UUID_DECL(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, 0x4e8a3389, 0xc9d8, 0x4bd2, 0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d)
__CRT_UUID_DECL(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, 0x6c4819f3, 0xc9b7, 0x4260, 0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c)
__CRT_UUID_DECL(ICoreWebView2NavigationStartingEventHandler, 0x9adbe429, 0xf36d, 0x432b, 0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3)
__CRT_UUID_DECL(ICoreWebView2NavigationCompletedEventHandler, 0xd33a35bf, 0x1c49, 0x4f98, 0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c)
__CRT_UUID_DECL(ICoreWebView2WebMessageReceivedEventHandler, 0x57213f19, 0x00e6, 0x49fa, 0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2)
__CRT_UUID_DECL(ICoreWebView2NewWindowRequestedEventHandler, 0xd4c185fe, 0xc81c, 0x4989, 0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51)
__CRT_UUID_DECL(ICoreWebView2ProcessFailedEventHandler, 0x79e0aea4, 0x990b, 0x42d9, 0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1)
__CRT_UUID_DECL(ICoreWebView2WebResourceRequestedEventHandler, 0xab00b74c, 0x15f1, 0x4646, 0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71)
__CRT_UUID_DECL(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, 0xb99369f3, 0x9b11, 0x47b5, 0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17)
__CRT_UUID_DECL(ICoreWebView2ExecuteScriptCompletedHandler, 0x49511172, 0xcc67, 0x4bca, 0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc)

#undef DRAVNA_COM
