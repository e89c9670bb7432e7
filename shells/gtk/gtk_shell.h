#pragma once

// The frameless GTK window with its web view: the Shell that App talks to.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/shell.h"
#include "shells/gtk/single_instance.h"

namespace dravna {

class App;

inline constexpr const char* kAppId = "app.dravna.client";

class GtkShell : public Shell {
public:
    explicit GtkShell(App& app);

    void emit(const std::string& event, const std::string& json) override;
    Result<std::string> chooseFolder(const std::string& title) override;
    Result<std::string> chooseFile(const FileChoice& choice) override;
    void minimise() override;
    void toggleMaximise() override;
    void unminimise() override;
    void show() override;
    void quit() override;
    void openAddress(const std::string& address) override;

    // Main thread: makes the window and the web view, starts loading the page
    // and runs the start-up hook on a thread of its own.
    void open(GtkApplication* application);
    // A later start of the program handed its arguments over.
    void handOver(Handoff handoff);
    // Main thread, after the loop: settles what still waits on the window and
    // keeps dispatching until every call thread has ended.
    void finish();

    const std::optional<Error>& startError() const { return startError_; }
    int exitStatus() const { return exitStatus_; }

private:
    struct Press {
        guint button = 0;
        double xRoot = 0, yRoot = 0;
        guint32 time = 0;
    };
    struct FolderRequest;

    WebKitWebView* makeWebView();
    void runOnThread(std::function<void()> task);
    void serveCall(std::string message);
    bool showsPage() const;
    void evaluate(const std::string& script);
    void windowMessage(const std::string& message);
    void pageLoaded();
    void pagePainted();
    void failStart(Error error);
    void webProcessDied();
    void sendResizable();
    // Main thread: ends the run once a quit was asked and no call runs.
    void quitWhenIdle();
    bool startResize(const GdkEventButton& press);
    void openFolderDialog(const std::string& title, std::shared_ptr<std::promise<Result<std::string>>> answer);
    void openFileDialog(const FileChoice& choice, std::shared_ptr<std::promise<Result<std::string>>> answer);
    void showChooser(GtkFileChooserNative* dialog, std::shared_ptr<std::promise<Result<std::string>>> answer);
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

    App& app_;
    GtkApplication* application_ = nullptr;
    GtkWidget* window_ = nullptr;  // null before open and after the window closed
    WebKitWebView* view_ = nullptr;
    bool shown_ = false;
    bool quitting_ = false;
    bool painted_ = false;
    guint showFallback_ = 0;  // makes the window seen if the page never says it painted
    Press lastPress_;
    std::vector<FolderRequest*> folderRequests_;
    std::optional<Error> startError_;
    int exitStatus_ = 0;

    std::promise<void> startupDone_;
    std::shared_future<void> started_;
    std::atomic<int> activeThreads_{0};
};

}  // namespace dravna
