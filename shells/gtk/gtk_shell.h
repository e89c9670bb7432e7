#pragma once

// The frameless GTK window with its web view: the Shell that App talks to.

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "page/window_shell.h"
#include "shells/gtk/single_instance.h"

namespace dravna {

class App;

inline constexpr const char* kAppId = "app.dravna.client";

class GtkShell : public WindowShell {
public:
    explicit GtkShell(App& app);

    Result<std::string> chooseFolder(const std::string& title) override;
    Result<std::string> chooseFile(const FileChoice& choice) override;
    void minimise() override;
    void toggleMaximise() override;
    void unminimise() override;
    void openAddress(const std::string& address) override;

    // Main thread: makes the window and the web view, starts loading the page
    // and runs the start-up hook on a thread of its own.
    void open(GtkApplication* application);
    // Main thread, after the loop: settles what still waits on the window and
    // keeps dispatching until every call thread has ended.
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
    struct Press {
        guint button = 0;
        double xRoot = 0, yRoot = 0;
        guint32 time = 0;
    };
    struct FolderRequest;

    WebKitWebView* makeWebView();
    bool showsPage() const;
    void windowMessage(const std::string& message);
    void sendResizable();
    bool startResize(const GdkEventButton& press);
    void openFolderDialog(const std::string& title, std::shared_ptr<std::promise<Result<std::string>>> answer);
    void openFileDialog(const FileChoice& choice, std::shared_ptr<std::promise<Result<std::string>>> answer);
    // extension: what a save adds to a name typed without it ("" for the others).
    void showChooser(GtkFileChooserNative* dialog, std::shared_ptr<std::promise<Result<std::string>>> answer,
                     std::string extension = {});
    void settle(FolderRequest* request, Result<std::string> answer);

    static gboolean onPolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static void onBridgeMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
    static void onWindowMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
    static gboolean onButtonPress(GtkWidget*, GdkEventButton*, gpointer);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState*, gpointer);
    static void onDestroy(GtkWidget*, gpointer);
    static void onFolderResponse(GtkNativeDialog*, gint, gpointer);
    static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession*, gpointer);

    GtkApplication* application_ = nullptr;
    GtkWidget* window_ = nullptr;  // null before open and after the window closed
    WebKitWebView* view_ = nullptr;
    guint showFallback_ = 0;  // makes the window seen if the page never says it painted
    Press lastPress_;
    std::vector<FolderRequest*> folderRequests_;
};

}  // namespace dravna
