/*
 * GtkShell is the GTK and WebKitGTK window shell: open builds an undecorated window, starts App,
 * then adds a WebKit view that loads the embedded page. The page talks through two script message
 * handlers: "dravna" carries calls to App (plus the painted notice), and "dravnaWindow" carries
 * window moves and maximising. Both are accepted only while the view shows the page's own address.
 * App's requests from other threads are posted with onMainThread, and file dialogs answer them
 * through shared promises that block the caller until settle. The window stays transparent until
 * the page paints or a timeout fires. onDestroy nulls window_ and view_, so later posted tasks do
 * nothing.
 */
#include "shells/gtk/gtk_shell.h"

#include <array>
#include <cstdio>
#include <utility>

#include "application/app.h"
#include "base/files.h"
#include "base/text.h"
#include "page/embedded.h"
#include "page/window_size.h"
#include "page/window_script.h"
#include "platform/address.h"
#include "shells/gtk/error_box.h"
#include "shells/gtk/main_thread.h"
#include "shells/gtk/page_scheme.h"

namespace dravna {

namespace {

// The window colour as 0–1 channels, given to the view as its background so the unpainted view
// matches the window CSS.
constexpr GdkRGBA kBackground = {kWindowRed / 255.0, kWindowGreen / 255.0, kWindowBlue / 255.0, 1.0};
// The page posts this once it has painted; the window stays unseen until then,
// or until the fallback after the load, so a broken page still shows.
constexpr std::string_view kPainted = R"({"painted":true})";

// Only a JavaScript string yields text; any other message value gives "".
std::string messageText(WebKitJavascriptResult* result) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return "";
    char* text = jsc_value_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// Where the window opens on the primary monitor (else the first), in GTK's
// logical pixels.
WindowPlacement openingPlacement() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    // With no display or monitor, the area stays the default window size at the origin.
    GdkRectangle area{0, 0, kWindowWidth, kWindowHeight};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return fitWindow({area.x, area.y, area.width, area.height}, 96);
}

std::optional<GdkWindowEdge> gdkEdge(WindowEdge edge) {
    constexpr std::array<GdkWindowEdge, 8> edges = {
        GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,
        GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST};
    if (edge == WindowEdge::None) return std::nullopt;
    // Relies on WindowEdge listing None first and then the eight edges in this array's order:
    // value 1 maps to edges[0].
    return edges[static_cast<size_t>(edge) - 1];
}

void setDefaultIcon() {
    const EmbeddedFile* file = findFile(shellFiles(), "platform/linux/resources/app.dravna.client-128.png");
    if (!file) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // The icon is set only if both writing and closing the loader succeed; otherwise the default
    // icon stays as it was.
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(file->data.data()), file->data.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr))
        gtk_window_set_default_icon(gdk_pixbuf_loader_get_pixbuf(loader));
    g_object_unref(loader);
}

bool automationRequested() {
    const char* v = g_getenv("DRAVNA_AUTOMATION");
    // Automation is on only when the variable is exactly "1".
    return v && std::string_view(v) == "1";
}

}  // namespace

// State of one open file dialog. It is heap-allocated, passed as the "response" signal data and
// listed in folderRequests_ so finish can settle it, and it is deleted only by settle. extension
// is non-empty only for save dialogs.
struct GtkShell::FolderRequest {
    GtkShell* shell;
    GtkFileChooserNative* dialog;
    std::shared_ptr<std::promise<Result<std::string>>> answer;
    std::string extension;
};

GtkShell::GtkShell(App& app) : WindowShell(app) {}

// --- what App asks, from any thread ---

Result<std::string> GtkShell::chooseFolder(const std::string& title) {
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    auto result = answer->get_future();
    onMainThread([this, title, answer] { openFolderDialog(title, answer); });
    // Blocks the calling thread until settle fulfils the promise on the main thread.
    return result.get();
}

Result<std::string> GtkShell::chooseFile(const FileChoice& choice) {
    auto answer = std::make_shared<std::promise<Result<std::string>>>();
    auto result = answer->get_future();
    onMainThread([this, choice, answer] { openFileDialog(choice, answer); });
    return result.get();
}

void GtkShell::minimise() {
    onMainThread([this] {
        // Before the window shows this makes it start minimised.
        if (window_) gtk_window_iconify(GTK_WINDOW(window_));
    });
}

void GtkShell::toggleMaximise() {
    onMainThread([this] {
        // Ignored until the window has been revealed.
        if (!window_ || !revealed()) return;
        if (gtk_window_is_maximized(GTK_WINDOW(window_)))
            gtk_window_unmaximize(GTK_WINDOW(window_));
        else
            gtk_window_maximize(GTK_WINDOW(window_));
    });
}

void GtkShell::unminimise() {
    onMainThread([this] {
        if (window_) gtk_window_deiconify(GTK_WINDOW(window_));
    });
}

void GtkShell::openAddress(const std::string& address) {
    // The address is checked before anything is posted; refused addresses are only logged at debug
    // level.
    auto checked = checkAddress(address);
    if (!checked) {
        g_debug("адрес %s не открыт: %s", address.c_str(), checked.error().message().c_str());
        return;
    }
    onMainThread([uri = *checked] {
        GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gdk_display_get_default());
        // Launched asynchronously with the display's launch context; a failure is only logged.
        g_app_info_launch_default_for_uri_async(
            uri.c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr,
            [](GObject*, GAsyncResult* result, gpointer) {
                GError* error = nullptr;
                if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
                    g_debug("адрес не открыт: %s", error->message);
                    g_error_free(error);
                }
            },
            nullptr);
        g_object_unref(launch);
    });
}

// --- the window ---

void GtkShell::open(GtkApplication* application) {
    application_ = application;
    // Dark theme preferred for any GTK parts, such as the file dialogs.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    setDefaultIcon();

    window_ = gtk_application_window_new(application);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, "Дравна");
    const WindowPlacement place = openingPlacement();
    gtk_window_set_default_size(window, place.box.width, place.box.height);
    GdkGeometry hints{};
    hints.min_width = kWindowMinWidth;
    hints.min_height = kWindowMinHeight;
    // The minimum size is enforced by GTK, not only by the page.
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (place.maximised) gtk_window_maximize(window);
    // No window-manager frame: the page draws its own, moves the window with "drag" messages and
    // is resized through startResize at its edges.
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    GtkCssProvider* css = gtk_css_provider_new();
    char windowCss[64];
    // Builds "window { background-color: #rrggbb; }" from the same channels as kBackground; this
    // fits well within 64 bytes.
    std::snprintf(windowCss, sizeof windowCss, "window { background-color: #%02x%02x%02x; }", kWindowRed, kWindowGreen,
                  kWindowBlue);
    gtk_css_provider_load_from_data(css, windowCss, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
    // Closed by the window manager: the same as the page's close button.
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer shell) {
                         // Returning TRUE stops GTK's default destroy, so quit alone decides how
                         // the window goes.
                         static_cast<GtkShell*>(shell)->quit();
                         return gboolean(TRUE);
                     }),
                     this);

    // Before the web view: making it and starting its processes takes the
    // window thread a while, and the page's first calls run meanwhile.
    startApp();

    view_ = makeWebView();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    // The page is loaded only after the view sits in the window.
    webkit_web_view_load_uri(view_, std::string(kPageStart).c_str());
}

WebKitWebView* GtkShell::makeWebView() {
    // Ephemeral: the page keeps nothing between runs, so WebKit writes no
    // caches or storage to disk either.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    // One local page from memory, but its preloaded fonts must stay in the
    // memory cache until the style asks for them: the document viewer's model
    // keeps nothing unused and so fetched each preloaded font twice.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // Registered on the context before any view is made with it.
    registerPageScheme(context);
    const bool automation = automationRequested();
    // WebDriver control is allowed only when automationRequested; the session is then given this
    // view in onAutomationStarted.
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The window script is injected at document start into the top frame only, with the resize
    // edge width it shares with startResize.
    const std::string script = windowScript(kResizeEdge);
    WebKitUserScript* userScript =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, userScript);
    webkit_user_script_unref(userScript);
    g_signal_connect(content, "script-message-received::dravna", G_CALLBACK(onBridgeMessage), this);
    g_signal_connect(content, "script-message-received::dravnaWindow", G_CALLBACK(onWindowMessage), this);
    // The handler names match the signal details connected above; the page posts to these two
    // names.
    webkit_user_content_manager_register_script_message_handler(content, "dravna");
    webkit_user_content_manager_register_script_message_handler(content, "dravnaWindow");

    WebKitSettings* settings = webkit_settings_new();
    // No inspector, no swipe navigation and no windows opened by script.
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    // The context, content manager and settings are construction properties, hence g_object_new;
    // the local references are dropped right after.
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                     "settings", settings, "is-controlled-by-automation", automation, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);

    webkit_web_view_set_background_color(view, &kBackground);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onPolicy), this);
    // The browser's menu only where text is typed (cut, copy, paste); the
    // window script keeps the page's own clicks elsewhere.
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
                         // TRUE suppresses the menu, so it shows only over editable content.
                         return gboolean(!webkit_hit_test_result_context_is_editable(hit));
                     }),
                     nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    // Every press is recorded for later drags and may start a resize.
    g_signal_connect(view, "button-press-event", G_CALLBACK(onButtonPress), this);
    // WebDriver ends its session by closing the view.
    g_signal_connect(view, "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer shell) { static_cast<GtkShell*>(shell)->quit(); }), this);
    return view;
}

namespace {

// The local path of a dropped .r2z file's file:// address, "" for anything else.
std::string droppedProfile(const char* uri) {
    if (!uri || !g_str_has_prefix(uri, "file://")) return "";
    char* file = g_filename_from_uri(uri, nullptr, nullptr);
    if (!file) return "";
    std::string path = file;
    g_free(file);
    return lowerAscii(path).ends_with(".r2z") ? path : "";
}

}  // namespace

// Mapped but see-through until the page has painted: WebKit neither paints
// nor runs animation frames in an unmapped view, so a hidden window would
// never hear from the page. Without a compositor it simply shows now. The
// GdkWindow's opacity, not the widget's: GTK then still draws the view, and
// WebKit's snapshots (WebDriver screenshots) keep working.
void GtkShell::awaitPaint() {
    if (!window_) return;
    // Realized first so the GdkWindow exists and can take zero opacity before being shown.
    gtk_widget_realize(window_);
    gdk_window_set_opacity(gtk_widget_get_window(window_), 0);
    // A one-shot timer that shows the window even if the page never reports painting. It clears
    // showFallback_ before calling pagePainted, so cancelPaintFallback never removes a source that
    // has already ended.
    showFallback_ = g_timeout_add(
        kShowFallbackMs,
        +[](gpointer data) {
            auto* shell = static_cast<GtkShell*>(data);
            shell->showFallback_ = 0;
            shell->pagePainted();
            return G_SOURCE_REMOVE;
        },
        this);
    gtk_widget_show(window_);
    sendResizable();
}

void GtkShell::cancelPaintFallback() {
    // The id is zeroed before removal, so a repeated call does nothing.
    if (showFallback_) g_source_remove(std::exchange(showFallback_, 0));
}

void GtkShell::reveal() {
    if (!window_) return;
    // A page that painted before its load finished is seen at once.
    if (!gtk_widget_get_visible(window_)) {
        gtk_widget_show(window_);
        sendResizable();
    }
    // Opacity back to full, whether the window was just shown or was already mapped and
    // transparent.
    if (GdkWindow* window = gtk_widget_get_window(window_)) gdk_window_set_opacity(window, 1);
}

void GtkShell::hideWindow() {
    if (window_) gtk_widget_hide(window_);
}

void GtkShell::bringBack() {
    if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void GtkShell::closeWindow() {
    // Destroying runs onDestroy, which nulls window_ before the application quits.
    if (window_) gtk_widget_destroy(window_);
    if (application_) g_application_quit(G_APPLICATION(application_));
}

void GtkShell::showBox(const std::string& title, const std::string& text) {
    // With the window gone the box has no parent.
    showErrorBox(window_ ? GTK_WINDOW(window_) : nullptr, title, text);
}

void GtkShell::sendResizable() {
    if (!window_) return;
    GdkWindow* gdkWindow = gtk_widget_get_window(window_);
    // Before the GdkWindow exists the state counts as zero, so the page is told it may resize.
    const GdkWindowState state = gdkWindow ? gdk_window_get_state(gdkWindow) : GdkWindowState(0);
    const bool resizable = !(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
    evaluate(resizableScript(resizable));
}

bool GtkShell::startResize(const GdkEventButton& press) {
    // Only a single primary press starts a resize; double clicks and other buttons pass to the
    // page.
    if (press.type != GDK_BUTTON_PRESS || press.button != GDK_BUTTON_PRIMARY || !window_) return false;
    GdkWindow* gdkWindow = gtk_widget_get_window(window_);
    if (!gdkWindow || (gdk_window_get_state(gdkWindow) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)))
        return false;
    // The edge is found from the press position inside the view, using the same edge width as the
    // window script.
    const auto edge = gdkEdge(edgeAt(press.x, press.y, gtk_widget_get_allocated_width(GTK_WIDGET(view_)),
                                     gtk_widget_get_allocated_height(GTK_WIDGET(view_)), kResizeEdge));
    if (!edge) return false;
    gtk_window_begin_resize_drag(GTK_WINDOW(window_), *edge, int(press.button), int(press.x_root), int(press.y_root),
                                 press.time);
    // TRUE consumes the press, so the page never sees a click that started a resize.
    return true;
}

void GtkShell::windowMessage(const std::string& message) {
    if (!window_) return;
    if (message == "maximise") return toggleMaximise();
    // The message carries no position, so the move uses the last press recorded in onButtonPress,
    // and only if it was primary.
    if (message != "drag" || lastPress_.button != GDK_BUTTON_PRIMARY) return;
    gtk_window_begin_move_drag(GTK_WINDOW(window_), int(lastPress_.button), int(lastPress_.xRoot),
                               int(lastPress_.yRoot), lastPress_.time);
}

// Only the page's own origin may reach App or move the window.
bool GtkShell::showsPage() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    // A view that has not loaded yet, or has navigated elsewhere, counts as not showing the page.
    return uri && isPageAddress(uri);
}

void GtkShell::evaluate(const std::string& script) {
    if (!view_) return;
    // The script runs without a callback; its result and errors are ignored.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

// --- calls of the page ---

bool GtkShell::onWindowThread(std::function<void()> task) {
    // The task is always posted, so this always reports true.
    onMainThread(std::move(task));
    return true;
}

void GtkShell::finish() {
    // Iterates over a copy, since settle erases from folderRequests_. Each pending dialog is
    // answered with "" so its blocked caller returns, and the main loop runs until no page calls
    // are left.
    for (FolderRequest* request : std::vector(folderRequests_)) settle(request, std::string());
    while (callsRunning()) g_main_context_iteration(nullptr, TRUE);
}

// --- the folder picker ---

void GtkShell::openFolderDialog(const std::string& title, std::shared_ptr<std::promise<Result<std::string>>> answer) {
    // With no window, the caller is answered with "" at once instead of waiting.
    if (!window_) {
        answer->set_value(std::string());
        return;
    }
    showChooser(gtk_file_chooser_native_new(title.c_str(), GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                            "Выбрать", "Отмена"),
                std::move(answer));
}

void GtkShell::openFileDialog(const FileChoice& choice, std::shared_ptr<std::promise<Result<std::string>>> answer) {
    if (!window_) {
        answer->set_value(std::string());
        return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        choice.title.c_str(), GTK_WINDOW(window_),
        choice.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, choice.save ? "Сохранить" : "Открыть",
        "Отмена");
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, choice.kindName.c_str());
    // Both letter cases: Windows friends send "Profile.R2Z" too.
    std::string pattern = "*.";
    // Each character becomes a bracket of itself and its ASCII capital: "r2z" gives
    // "*.[rR][22][zZ]".
    for (char c : choice.extension) pattern += "[" + std::string(1, c) + std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) + "]";
    gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the filter
    if (choice.save) {
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), choice.suggested.c_str());
    }
    // The extension goes only to save dialogs, where onFolderResponse may append it.
    showChooser(dialog, std::move(answer), choice.save ? choice.extension : std::string());
}

void GtkShell::showChooser(GtkFileChooserNative* dialog, std::shared_ptr<std::promise<Result<std::string>>> answer,
                           std::string extension) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Owned here until settle deletes it.
    auto* request = new FolderRequest{this, dialog, std::move(answer), std::move(extension)};
    folderRequests_.push_back(request);
    g_signal_connect(dialog, "response", G_CALLBACK(onFolderResponse), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkShell::settle(FolderRequest* request, Result<std::string> answer) {
    std::erase(folderRequests_, request);
    // Fulfilling the promise unblocks the waiting caller before the dialog is torn down; request
    // must not be used after delete.
    request->answer->set_value(std::move(answer));
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(request->dialog));
    g_object_unref(request->dialog);
    delete request;
}

void GtkShell::onFolderResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* request = static_cast<FolderRequest*>(data);
    // Cancelling, closing or any response other than accept answers "".
    if (response != GTK_RESPONSE_ACCEPT) return request->shell->settle(request, std::string());
    char* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    // A chosen place with no local file name ends in an error.
    if (!folder) return request->shell->settle(request, fail("выбранное место не на этом компьютере"));
    std::string path = folder;
    g_free(folder);
    // GTK saves a name as typed; Windows' dialog adds the kind's extension, and so do we.
    if (const std::string ending = "." + request->extension;
        !request->extension.empty() && !lowerAscii(path).ends_with(ending)) {
        // Example: with extension "r2z", "/tmp/profile" becomes "/tmp/profile.r2z", while
        // "/tmp/profile.R2Z" is left as typed.
        path += ending;
        // GTK asked about the name typed, not this one: ask again with it in the field.
        if (isRegularEntry(path)) {
            const size_t slash = path.rfind('/');
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), path.substr(0, slash).c_str());
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), path.substr(slash + 1).c_str());
            // The same request stays pending, and the same handler answers when the reshown dialog
            // responds.
            return gtk_native_dialog_show(dialog);
        }
    }
    request->shell->settle(request, std::move(path));
}

// --- signal handlers ---

gboolean GtkShell::onPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                            gpointer data) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // FALSE lets WebKit carry out navigations to the page's own address.
            if (isPageAddress(uri)) return FALSE;
            webkit_policy_decision_ignore(decision);
            // A file dropped on the window arrives as a navigation to it; a profile is imported.
            if (std::string dropped = droppedProfile(uri); !dropped.empty())
                static_cast<GtkShell*>(data)->emit("profileDropped", encodeJson(DroppedFile{.Path = dropped}));
            // Every other navigation is ignored, a dropped profile included; its path goes to the
            // page as a "profileDropped" event instead.
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            // Web links go through OpenURL; the view never opens windows or leaves the page.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            // Responses get WebKit's default handling.
            return FALSE;
    }
    return FALSE;
}

void GtkShell::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<GtkShell*>(data)->pageLoaded();
}

gboolean GtkShell::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    // Only a failure before the window is revealed fails the start; cancelled loads are never
    // reported.
    if (shell->revealed() || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
    shell->failStart(Error::msg(std::string("не удалось показать страницу: ") + error->message));
    return FALSE;
}

void GtkShell::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            // Only a crash or the memory limit reports a dead engine; a termination requested
            // through the API is expected.
            static_cast<GtkShell*>(data)->engineDied();
            return;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return;
    }
}

void GtkShell::onBridgeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    // Messages from any address other than the page's are dropped.
    if (!shell->showsPage()) return;
    std::string message = messageText(result);
    // Not a call: the page's word that it has painted, which makes the window seen.
    if (message == kPainted) return shell->pagePainted();
    shell->serveCall(std::move(message));
}

void GtkShell::onWindowMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    if (shell->showsPage()) shell->windowMessage(messageText(result));
}

gboolean GtkShell::onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    // Recorded before the resize test, since a later "drag" message needs this press.
    shell->lastPress_ = Press{event->button, event->x_root, event->y_root, event->time};
    return shell->startResize(*event);
}

gboolean GtkShell::onWindowState(GtkWidget*, GdkEventWindowState*, gpointer data) {
    // FALSE lets other handlers see the state change too.
    static_cast<GtkShell*>(data)->sendResizable();
    return FALSE;
}

void GtkShell::onDestroy(GtkWidget*, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    // The fallback timer holds this shell, so it is removed first; the nulled pointers turn later
    // calls and posted tasks into no-ops.
    shell->cancelPaintFallback();
    shell->window_ = nullptr;
    shell->view_ = nullptr;
}

void GtkShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Дравна");
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) {
                         // WebDriver is given the existing view rather than a new one.
                         return static_cast<GtkShell*>(shell)->view_;
                     }),
                     data);
}

}  // namespace dravna
