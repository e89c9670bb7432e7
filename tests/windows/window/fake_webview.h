#pragma once

// An in-process stand-in for the WebView2 runtime: an environment whose
// controller puts a plain child window where the web view would be, and a
// web view that loads the page through the shell's WebResourceRequested
// handler, records what the shell asks of it, and lets a test act as the
// page. Everything it raises, it raises on the window's thread, like the
// real runtime.

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shells/webview2/com.h"
#include "shells/webview2/webview2.h"

namespace dravna::fake {

struct Served {
    int status = 0;
    std::string reason;
    std::string headers;
    std::string body;
};

struct Executed {
    std::string script;
    DWORD thread = 0;
};

// What the runtime saw; read by the test thread under `mu`.
struct Record {
    std::mutex mu;
    std::map<std::string, BOOL> settings;  // "IsScriptEnabled" -> value
    std::optional<COREWEBVIEW2_COLOR> background;
    std::vector<std::string> filters;
    std::vector<std::string> documentScripts;
    std::vector<std::string> navigations;  // every navigation that started
    std::vector<std::string> cancelled;    // those the shell cancelled
    std::vector<std::string> completed;
    std::map<std::string, Served> served;  // by address
    std::vector<Executed> executed;
    std::vector<std::string> newWindows;  // addresses the shell took over
    std::vector<std::string> messages;    // what the page posted
    RECT bounds{};
    bool closed = false;
    DWORD windowThread = 0;
    HWND parent = nullptr;
    HWND view = nullptr;  // the child window standing in for the web view

    std::vector<std::string> scriptsContaining(const std::string& part);
};

// How the fake page behaves after its document loaded.
struct PageScript {
    // Post {"painted":true}, as the real page does after its first render.
    bool paints = true;
    // Messages the page posts right after (calls, for example).
    std::vector<std::string> posts;
};

class Runtime : public std::enable_shared_from_this<Runtime> {
public:
    explicit Runtime(PageScript page = {});

    Record record;
    PageScript page;
    // Called with every script the shell executes, on the window thread.
    std::function<void(const std::string&)> onExecute;

    // An environment for the shell's creation handler.
    ComPtr<ICoreWebView2Environment> environment();

    // While set, the shell's Navigate() waits for releaseNavigation().
    std::atomic<bool> holdNavigation{false};
    bool navigationPending();
    void releaseNavigation();

    // Acting as the page, from any thread; each runs on the window thread.
    void post(const std::string& source, const std::string& message);
    void navigate(const std::string& uri);
    void openNewWindow(const std::string& uri);
    void failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
    // Loads one address of the page as the web view would, and waits for the answer.
    std::optional<Served> fetch(const std::string& uri);

    // Internal: runs f on the window thread soon.
    void later(std::function<void()> f);
    void setWebView(ICoreWebView2* view) { webView_ = view; }
    ICoreWebView2* webView() const { return webView_; }
    void setPump(HWND pump) { pump_ = pump; }
    HWND pump() const { return pump_; }

private:
    ICoreWebView2* webView_ = nullptr;  // owned by the controller
    std::optional<std::string> pending_;  // under record.mu
    std::atomic<HWND> pump_{nullptr};
};

}  // namespace dravna::fake
