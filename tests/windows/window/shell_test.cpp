// The Windows shell against the in-process fake runtime, under Xvfb: the
// window, the page served from memory, the bridge, events, window
// operations from other threads, the folder picker and the crash box.

#include <gtest/gtest.h>
#include <httplib.h>

#include <stdexcept>
#include <thread>

#include "core/app_probe.h"
#include "page/embedded.h"
#include "page/page_content.h"
#include "page/window_script.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/frame.h"
#include "shells/webview2/single_instance.h"
#include "shells/webview2/webview_shell.h"
#include "shells/webview2/window.h"
#include "support/test_support.h"
#include "windows/window/fake_webview.h"
#include "windows/window/window_support.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

using std::chrono::seconds;
using test::waitFor;

// Each test gets a fresh temporary folder, a machine whose folders live in it, an App on that
// machine, and a runtime shared with the environment callback. environments is atomic because the
// callback increments it during runShell while the driver thread polls it.
class ShellTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeMachine machine;
    std::unique_ptr<App> app;
    std::shared_ptr<fake::Runtime> runtime = std::make_shared<fake::Runtime>();
    std::wstring userData;
    std::atomic<int> environments{0};

    ShellTest() {
        // The folders are set before the App is built from machine.platform(), so the App starts
        // with the test's folders in place.
        machine.useFolders(dir);
        app = std::make_unique<App>(machine.platform());
    }

    // Runs the shell on this thread (the window's) while `drive` runs on
    // another; the window is closed after drive in any case.
    Result<int> run(const std::function<void()>& drive) {
        // The environment callback records the folder it was given, counts the call, and answers
        // later through runtime->later rather than inside the call. keep carries the handler by
        // value into the deferred lambda.
        ShellSetup setup{
            .createEnvironment = [this](const std::wstring& folder, EnvironmentHandler* handler) -> Result<void> {
                userData = folder;
                ++environments;
                auto environment = runtime->environment();
                auto keep = ComPtr<EnvironmentHandler>::borrow(handler);
                runtime->later([keep, environment] { keep->Invoke(S_OK, environment.get()); });
                return {};
            },
            .userDataFolder = L"C:\\users\\тест\\Dravna\\WebView2",
        };
        // The driver posts WM_CLOSE once drive returns, also when an ASSERT inside drive has
        // returned early. runShell's loop therefore ends and join does not hang. If no window
        // exists, nothing is posted.
        std::thread driver([&] {
            drive();
            if (HWND w = FindWindowW(kWindowClass, nullptr)) PostMessageW(w, WM_CLOSE, 0, 0);
        });
        // runShell runs on the calling thread, which becomes the window thread. The driver is
        // joined before returning, so the references drive captured stay valid throughout.
        auto result = runShell(*app, setup);
        driver.join();
        return result;
    }

    HWND window() { return FindWindowW(kWindowClass, nullptr); }
    // The check compares the window rectangle with the work area of the monitor holding the
    // window, falling back to the primary monitor. It returns false if either query fails.
    static bool insideWorkArea(HWND w) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        RECT r{};
        if (!GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info) || !GetWindowRect(w, &r))
            return false;
        const RECT& a = info.rcWork;
        return r.left >= a.left && r.top >= a.top && r.right <= a.right && r.bottom <= a.bottom;
    }
    bool shown() {
        HWND w = window();
        return w && IsWindowVisible(w);
    }
    // The wait lasts up to 20 s for a visible window of the shell's class.
    bool waitShown() { return waitFor([&] { return shown(); }, seconds(20)); }
    // shell() is null until the App has a shell attached. waitStarted waits for that before a test
    // calls into it.
    Shell* shell() { return AppProbe::shell(*app); }
    bool waitStarted() { return waitFor([&] { return shell() != nullptr; }, seconds(20)); }
};

TEST_F(ShellTest, StaysHiddenUntilThePagePaintedThenShowsCentredAtItsSize) {
    // holdNavigation keeps the first navigation pending until releaseNavigation. This lets the
    // test check that the window stays hidden before the page has painted.
    runtime->holdNavigation = true;
    auto status = run([&] {
        ASSERT_TRUE(waitFor([&] { return runtime->navigationPending(); }, seconds(20)));
        ASSERT_TRUE(window());
        EXPECT_FALSE(IsWindowVisible(window())) << "the window must wait for the page";
        runtime->releaseNavigation();
        ASSERT_TRUE(waitShown());

        RECT r{};
        GetWindowRect(window(), &r);
        EXPECT_EQ(r.right - r.left, scaled(kWindowWidth, windowDpi(window())));
        EXPECT_EQ(r.bottom - r.top, scaled(kWindowHeight, windowDpi(window())));
        RECT client{};
        GetClientRect(window(), &client);
        // The client width equals the outer width, so the window draws no frame of its own.
        EXPECT_EQ(client.right, r.right - r.left) << "frameless: the client area is the whole window";
        // placement computes the expected position for this monitor and DPI, and the shown window
        // must sit exactly there.
        const WindowBox placed =
            placement(MonitorFromWindow(window(), MONITOR_DEFAULTTOPRIMARY), windowDpi(window())).box;
        EXPECT_EQ(r.left, placed.left);
        EXPECT_EQ(r.top, placed.top);
        EXPECT_TRUE(insideWorkArea(window()));
        wchar_t title[32] = {};
        GetWindowTextW(window(), title, 32);
        EXPECT_EQ(std::wstring(title), L"Дравна");

        // The record's mutex is held while every field is read, because the runtime writes the
        // record from the window thread.
        std::lock_guard lock(runtime->record.mu);
        const auto& rec = runtime->record;
        EXPECT_EQ(rec.bounds.right, client.right);
        EXPECT_EQ(rec.bounds.bottom, client.bottom);
        ASSERT_TRUE(rec.background.has_value());
        // The first element is alpha, and 255 means the background is fully opaque.
        EXPECT_EQ((std::array{rec.background->A, rec.background->R, rec.background->G, rec.background->B}),
                  (std::array<BYTE, 4>{255, 20, 20, 21}));
        // The page loads from a reserved .invalid host. The resource filter covers every path
        // under it, so every page request reaches the shell's handler.
        EXPECT_EQ(rec.navigations, std::vector<std::string>{"https://dravna.invalid/"});
        EXPECT_EQ(rec.filters, std::vector<std::string>{"https://dravna.invalid/*"});
        // Exactly one script is injected before documents load: the window script built with
        // kResizeEdge.
        ASSERT_EQ(rec.documentScripts.size(), 1u);
        EXPECT_EQ(rec.documentScripts[0], windowScript(kResizeEdge));
        const std::map<std::string, BOOL> settings = {
            {"IsScriptEnabled", TRUE},        {"IsWebMessageEnabled", TRUE},
            {"IsStatusBarEnabled", FALSE},    {"AreDevToolsEnabled", FALSE},
            // The window script keeps the menu to text fields.
            {"AreDefaultContextMenusEnabled", TRUE}, {"AreHostObjectsAllowed", FALSE},
            {"IsZoomControlEnabled", FALSE},  {"IsBuiltInErrorPageEnabled", TRUE},
            {"AreBrowserAcceleratorKeysEnabled", FALSE}, {"IsSwipeNavigationEnabled", FALSE},
            {"IsPinchZoomEnabled", FALSE},
        };
        // The whole settings map is compared, so any setting that is added, missing or changed
        // fails the test.
        EXPECT_EQ(rec.settings, settings);
    });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 0);
    // The environment received the setup's user data folder unchanged.
    EXPECT_EQ(userData, L"C:\\users\\тест\\Dravna\\WebView2");
    EXPECT_TRUE(runtime->record.closed);
}

TEST_F(ShellTest, ShowsAnywayWhenThePageNeverReportsThatItPainted) {
    // With paints false the page completes navigation but never reports painting. The shell must
    // show the window anyway after a delay, which the test bounds between 2.5 s and 10 s after
    // completion.
    runtime->page.paints = false;
    auto status = run([&] {
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(runtime->record.mu);
            return !runtime->record.completed.empty();
        }));
        const auto completedAt = std::chrono::steady_clock::now();
        EXPECT_FALSE(shown());
        ASSERT_TRUE(waitShown());
        const auto waited = std::chrono::steady_clock::now() - completedAt;
        EXPECT_GE(waited, std::chrono::milliseconds(2500));
        EXPECT_LE(waited, seconds(10));
    });
    ASSERT_TRUE(status) << status.error().message();
}

TEST_F(ShellTest, ServesThePageFromMemoryWithItsTypesAndPolicy) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        // The bare root and index.html with a query string must both be served the index file.
        const EmbeddedFile* index = pageFile("");
        ASSERT_NE(index, nullptr);
        struct Case {
            std::string uri;
            const EmbeddedFile* file;
        };
        std::vector<Case> cases = {{"https://dravna.invalid/", index}, {"https://dravna.invalid/index.html?x=1", index}};
        // Every other embedded file is requested at its own path. index.html is already covered by
        // the two cases above.
        for (const auto& f : pageFiles())
            if (f.path != "index.html") cases.push_back({"https://dravna.invalid/" + std::string(f.path), &f});
        cases.push_back({"https://dravna.invalid/assets/missing.js", nullptr});
        for (const auto& c : cases) {
            const auto served = runtime->fetch(c.uri);
            ASSERT_TRUE(served.has_value()) << c.uri;
            if (!c.file) {
                // An unknown path is still answered, with status 404, rather than being left to
                // the network.
                EXPECT_EQ(served->status, 404) << c.uri;
                continue;
            }
            EXPECT_EQ(served->status, 200) << c.uri;
            EXPECT_EQ(served->body, c.file->data) << c.uri;
            // The expected headers are pageHeaders in order, joined by CRLF with no trailing
            // separator, and must match exactly.
            std::string headers;
            for (const auto& [name, value] : pageHeaders(c.file->path))
                headers += (headers.empty() ? "" : "\r\n") + std::string(name) + ": " + value;
            EXPECT_EQ(served->headers, headers) << c.uri;
        }
        EXPECT_NE(runtime->record.served["https://dravna.invalid/"].headers.find("text/html; charset=utf-8"),
                  std::string::npos);
        // Another origin is none of the shell's business.
        EXPECT_FALSE(runtime->fetch("https://dravna.ru/").has_value());
    });
    ASSERT_TRUE(status) << status.error().message();
}

TEST_F(ShellTest, AnswersCallsAndEventsOnTheWindowThreadAndOnlyForItsOrigin) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        // The foreign Quit message goes first. The later answer to id 6 shows that messages were
        // processed, so the missing answer to id 5 means the foreign message was dropped.
        runtime->post("https://evil.example/", R"({"id":5,"method":"Quit","args":[]})");
        runtime->post("https://dravna.invalid/", R"({"id":6,"method":"Info","args":[]})");
        ASSERT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining("resolve(6,").empty(); }));
        // The answer is a script that calls resolve only if window.__dravna exists, with the
        // call's id and result.
        EXPECT_EQ(runtime->record.scriptsContaining("resolve(6,")[0],
                  R"(window.__dravna && window.__dravna.resolve(6, {"version":"0.1.0","lastGame":""});)");
        EXPECT_TRUE(runtime->record.scriptsContaining("(5,").empty()) << "a message from another origin ran";
        EXPECT_TRUE(IsWindow(window()));

        // The event comes from a separate thread. The loop below checks that this script and every
        // other one still ran on the window thread.
        std::thread([&] { shell()->emit("progress", R"({"pkg":"a","text":"Готово","share":1})"); }).join();
        ASSERT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining("emit(\"progress\"").empty(); }));

        std::lock_guard lock(runtime->record.mu);
        for (const auto& e : runtime->record.executed)
            EXPECT_EQ(e.thread, runtime->record.windowThread) << "ran off the window thread: " << e.script;
    });
    ASSERT_TRUE(status) << status.error().message();
}

TEST_F(ShellTest, RefusesOtherOriginsAndNewWindows) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        runtime->navigate("http://evil.example/");
        // The "!" keeps the open-address rules from handing it to a browser here.
        runtime->navigate("https://dravna.invalid.evil.example/!");
        // The two refused navigations are cancelled, and the new window request is recorded
        // separately. The wait expects exactly two and one.
        runtime->openNewWindow("http://example.invalid/");
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(runtime->record.mu);
            return runtime->record.cancelled.size() == 2 && runtime->record.newWindows.size() == 1;
        }));
        std::lock_guard lock(runtime->record.mu);
        EXPECT_EQ(runtime->record.cancelled,
                  (std::vector<std::string>{"http://evil.example/", "https://dravna.invalid.evil.example/!"}));
        // Only the initial page completed, so neither refused navigation loaded.
        EXPECT_EQ(runtime->record.completed, std::vector<std::string>{"https://dravna.invalid/"});
    });
    ASSERT_TRUE(status) << status.error().message();
}

TEST_F(ShellTest, WindowOperationsFromOtherThreads) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        HWND w = window();
        // Each operation is called from a fresh thread and joined. The test then waits for the
        // window to change, since the change happens on the window thread.
        std::thread([&] { shell()->toggleMaximise(); }).join();
        EXPECT_TRUE(waitFor([&] { return IsZoomed(w) != FALSE; }, seconds(10)));
        // Maximising also sends the page the script that turns off resizing from the edges.
        EXPECT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining(resizableScript(false)).empty(); },
                            seconds(10)))
            << "the window script must stop offering edges when maximised";
        std::thread([&] { shell()->toggleMaximise(); }).join();
        EXPECT_TRUE(waitFor([&] { return !IsZoomed(w); }, seconds(10)));
        std::thread([&] { shell()->minimise(); }).join();
        EXPECT_TRUE(waitFor([&] { return IsIconic(w) != FALSE; }, seconds(10)));
        // -1 before any visibility change keeps the waits from matching FALSE, which is 0, by
        // accident.
        auto lastVisible = [&] {
            std::lock_guard lock(runtime->record.mu);
            return runtime->record.visible.empty() ? -1 : int(runtime->record.visible.back());
        };
        // A minimised window hides the web view too.
        EXPECT_TRUE(waitFor([&] { return lastVisible() == FALSE; }, seconds(10))) << "the minimised web view still draws";
        // A second start restores and shows it.
        std::thread([&] { app->secondInstance({"--x"}, "C:\\"); }).join();
        // The second start must undo the minimise and make the web view visible again.
        EXPECT_TRUE(waitFor([&] { return !IsIconic(w) && IsWindowVisible(w); }, seconds(10)));
        EXPECT_TRUE(waitFor([&] { return lastVisible() == TRUE; }, seconds(10))) << "the restored web view stays blank";
    });
    ASSERT_TRUE(status) << status.error().message();
}

TEST_F(ShellTest, MovesFromTheTitleBarAndKeepsItsMinimumSize) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        HWND w = window();
        RECT before{};
        GetWindowRect(w, &before);
        // The test presses 300,20 from the window's corner, inside the title area. It moves in two
        // steps to 500,220 and releases, so the window must end exactly 200,200 from where it was.
        test::xdotool({"mousemove", std::to_string(before.left + 300), std::to_string(before.top + 20), "mousedown",
                       "1", "mousemove", std::to_string(before.left + 400), std::to_string(before.top + 120),
                       "mousemove", std::to_string(before.left + 500), std::to_string(before.top + 220), "mouseup",
                       "1"});
        ASSERT_TRUE(waitFor([&] {
            RECT r{};
            GetWindowRect(w, &r);
            return r.left == before.left + 200 && r.top == before.top + 200;
        }, seconds(10))) << "dragging the title bar did not move the window by 200,200";

        // FIXME: resizing from an edge with xdotool hangs the size loop under
        // Wine 8 here; the minimum is checked through the system's own clamp.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // 500 by 300 is below the minimum, so the size clamps to the minimum scaled by the
        // window's DPI.
        SetWindowPos(w, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_EQ(r.right - r.left, scaled(kWindowMinWidth, windowDpi(w)));
        EXPECT_EQ(r.bottom - r.top, scaled(kWindowMinHeight, windowDpi(w)));
    });
    ASSERT_TRUE(status) << status.error().message();
}

TEST_F(ShellTest, FolderPickerAnswersTheTypedFolderOrNothingWhenCancelled) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        for (const bool accept : {true, false}) {
            // chooseFolder blocks until the dialog closes, so it runs on its own thread, and a
            // promise carries its result back.
            std::promise<Result<std::string>> answer;
            std::thread picker([&] { answer.set_value(shell()->chooseFolder("Папка игры")); });
            HWND dialog = nullptr;
            // #32770 is the standard dialog class, and the dialog is found by the title passed to
            // chooseFolder.
            ASSERT_TRUE(waitFor([&] { return (dialog = FindWindowW(L"#32770", L"Папка игры")) != nullptr; }));
            if (accept) {
                HWND edit = test::findChild(dialog, L"Edit");
                ASSERT_TRUE(edit);
                // The accept pass types a path into the dialog's edit field and posts OK. The
                // cancel pass posts Cancel.
                SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\windows\\system32"));
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            } else {
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            }
            auto got = answer.get_future();
            ASSERT_EQ(got.wait_for(seconds(30)), std::future_status::ready);
            picker.join();
            auto folder = got.get();
            ASSERT_TRUE(folder) << folder.error().message();
            // The case-insensitive comparison accepts the folder in any letter case. Cancel is not
            // an error but success with an empty string.
            if (accept)
                EXPECT_EQ(CompareStringOrdinal(wideText(*folder).c_str(), -1, L"C:\\windows\\system32", -1, TRUE),
                          CSTR_EQUAL)
                    << *folder;
            else
                EXPECT_EQ(*folder, "");
        }
    });
    ASSERT_TRUE(status) << status.error().message();
}

// The browser process is started again once, with the same App behind it;
// its second end is the crash.
TEST_F(ShellTest, CrashOfTheWebEngineShowsTheBoxAndEndsWithMinusOne) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        runtime->failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
        // After the first browser exit the shell makes a second environment, and the page
        // completes a second time with no error box. A call afterwards is still answered.
        ASSERT_TRUE(waitFor([&] { return environments == 2; }, seconds(20))) << "the web view was not made again";
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(runtime->record.mu);
            return runtime->record.completed.size() == 2;
        }, seconds(20))) << "the page did not load again";
        EXPECT_EQ(FindWindowW(L"#32770", L"Ошибка"), nullptr);
        runtime->post("https://dravna.invalid/", R"({"id":11,"method":"Info","args":[]})");
        EXPECT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining("resolve(11,").empty(); }));
        // The second exit is treated as a crash. The box shows kCrashText, and after OK the run
        // returns -1.
        runtime->failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
        HWND box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = FindWindowW(L"#32770", L"Ошибка")) != nullptr; }));
        EXPECT_EQ(test::staticTexts(box), kCrashText);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, -1);
}

TEST_F(ShellTest, AStrayTaskMessageCarriesNothingThatRuns) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        // Once a task travelled in lParam: this one would have been called.
        PostMessageW(window(), WM_APP + 1, 0, LPARAM(0x5EED));
        // A zero lParam must be harmless too.
        PostMessageW(window(), WM_APP + 1, 0, 0);
        // Calls and events still work after both stray messages, so neither one broke the window
        // thread's queue.
        runtime->post("https://dravna.invalid/", R"({"id":7,"method":"Info","args":[]})");
        EXPECT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining("resolve(7,").empty(); }));
        std::thread([&] { shell()->emit("progress", R"({"pkg":"b"})"); }).join();
        EXPECT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining(R"("pkg":"b")").empty(); }));
    });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 0);
}

TEST_F(ShellTest, AHandlerThatThrowsLeavesTheRuntimeAndTheProgramRunning) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        // results copies handlerResults under the lock, so each wait reads a consistent snapshot.
        auto results = [&] {
            std::lock_guard lock(runtime->record.mu);
            return runtime->record.handlerResults;
        };
        // The message makes the shell's handler throw. The handler must catch it and return S_OK,
        // and the next call must still be answered.
        runtime->postThrowing();
        ASSERT_TRUE(waitFor([&] { return !results().empty(); })) << "the exception went past the handler";
        EXPECT_EQ(results(), std::vector<HRESULT>{S_OK}) << "the handler's own error path answers";
        runtime->post("https://dravna.invalid/", R"({"id":8,"method":"Info","args":[]})");
        EXPECT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining("resolve(8,").empty(); }));
        EXPECT_TRUE(shown());
    });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 0);
}

// COM's last stop, for handlers made without the shell's error path.
TEST(ComHandler, AnExceptionBecomesAnErrorCodeInsteadOfUnwindingIntoTheCaller) {
    // A handler made directly with makeHandler turns the exception into E_UNEXPECTED.
    auto h = makeHandler<ICoreWebView2ExecuteScriptCompletedHandler>(
        [](HRESULT, LPCWSTR) -> HRESULT { throw std::runtime_error("сбой"); });
    EXPECT_EQ(h->Invoke(S_OK, L"1"), E_UNEXPECTED);
}

// A close while a call runs (an install, here a catalogue that answers late)
// hides the window; a second start in that time brings it back; the run ends
// once the call has.
TEST_F(ShellTest, ClosingDuringALongCallHidesTheWindowUntilTheCallEnds) {
    // A local HTTP server answers the catalogue request. Its handler blocks until release, so the
    // Games call stays in progress for as long as the test needs.
    test::LoopbackServer catalogue;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<bool> asked{false};
    std::atomic<bool> responded{false};
    catalogue.server().Get("/games.json", [&](const httplib::Request&, httplib::Response& res) {
        asked = true;
        answered.wait();
        res.set_content("[]", "application/json");
        responded = true;
    });
    catalogue.start();
    // DRAVNA_API points the App at that server.
    machine.environment.vars["DRAVNA_API"] = catalogue.url();
    std::atomic<bool> released{false};
    // exchange makes release set the promise at most once. Both the guard and the test body call
    // it, and a second set_value would throw.
    auto release = [&] {
        if (!released.exchange(true)) answer.set_value();
    };
    auto status = run([&] {
        // Whatever fails, the call ends before the driver's closing message.
        struct Released {
            std::function<void()> release;
            ~Released() { release(); }
        } guard{release};
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        runtime->post("https://dravna.invalid/", R"({"id":9,"method":"Games","args":[]})");
        ASSERT_TRUE(waitFor([&] { return asked.load(); }, seconds(20)));
        HWND w = window();
        // A close during the call hides the window but keeps it, which the same handle after 500
        // ms confirms.
        PostMessageW(w, WM_CLOSE, 0, 0);
        ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(w); }, seconds(10)));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(window(), w) << "the window went away while the call ran";

        // A second start during the call shows the hidden window again.
        std::thread([&] { app->secondInstance({}, "C:\\"); }).join();
        EXPECT_TRUE(waitFor([&] { return IsWindowVisible(w) != FALSE; }, seconds(10))) << "a second start found no window";

        // Quit during the call also only hides the window. The run ends only after release lets
        // the call finish.
        std::thread([&] { app->Quit(); }).join();
        ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(w); }, seconds(10)));
        EXPECT_EQ(window(), w);
        release();
        EXPECT_TRUE(waitFor([&] { return responded.load(); }, seconds(20))) << "the catalogue never answered";
        // The window disappears only after the catalogue has answered.
        EXPECT_TRUE(waitFor([&] { return window() == nullptr; }, seconds(20))) << "the run did not end after the call";
        // The call's answer still reached the page before the window went away.
        EXPECT_FALSE(runtime->record.scriptsContaining("(9,").empty()) << "the held call's answer was lost";
    });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 0);
}

TEST_F(ShellTest, ACrashedOrHungPageIsOfferedAReloadAndTheProgramGoesOn) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        for (const auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                                COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE}) {
            // The reload count is read before each failure, so the check expects exactly one
            // reload per failure.
            const int before = [&] {
                std::lock_guard lock(runtime->record.mu);
                return runtime->record.reloads;
            }();
            runtime->failProcess(kind);
            HWND box = nullptr;
            // The box for a failed or hung page carries the program's title, and OK reloads the
            // page.
            ASSERT_TRUE(waitFor([&] { return (box = FindWindowW(L"#32770", L"Дравна")) != nullptr; })) << kind;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(waitFor([&] {
                std::lock_guard lock(runtime->record.mu);
                return runtime->record.reloads == before + 1;
            })) << "no reload after " << kind;
            // The box must be gone before the next kind, or the next search could find this one.
            EXPECT_TRUE(waitFor([&] { return FindWindowW(L"#32770", L"Дравна") == nullptr; }));
        }
        EXPECT_TRUE(shown());
        // After both failures the window is still shown and calls are still answered.
        runtime->post("https://dravna.invalid/", R"({"id":12,"method":"Info","args":[]})");
        EXPECT_TRUE(waitFor([&] { return !runtime->record.scriptsContaining("resolve(12,").empty(); }));
    });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 0);
}

TEST_F(ShellTest, QuitEndsTheRunWithoutError) {
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        ASSERT_TRUE(waitStarted());
        // Quit from another thread destroys the window and the run returns 0.
        std::thread([&] { app->Quit(); }).join();
        EXPECT_TRUE(waitFor([&] { return window() == nullptr; }, seconds(10)));
    });
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 0);
}

// The display scale is read when a process starts, so this test runs itself
// again in a child process after setting 144 DPI for the Wine prefix.
TEST_F(ShellTest, ScalesItsSizeAndMinimumAt144Dpi) {
    // In the parent the variable is unset. The parent sets 144 DPI for the user, marks the child,
    // records the 96 DPI inset, and reruns only this test in a new process for up to 120 s. The
    // child's exit code decides the result.
    if (GetEnvironmentVariableW(L"DRAVNA_DPI_CHILD", nullptr, 0) == 0) {
        if (!test::scratchMachine()) GTEST_SKIP() << "changes the display scale of the machine";
        test::ScopedRegistryValue scale(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", DWORD(144));
        test::ScopedVariable child(L"DRAVNA_DPI_CHILD", L"1");
        // The frame at 100 %, for the child to compare its 150 % inset with.
        test::ScopedVariable inset(L"DRAVNA_INSET_96", std::to_wstring(maximisedInset(96)));
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=ShellTest.ScalesItsSizeAndMinimumAt144Dpi";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // A null environment argument gives the child this process's environment, including the
        // variables just set.
        ASSERT_TRUE(CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
        CloseHandle(info.hThread);
        ASSERT_EQ(WaitForSingleObject(info.hProcess, 120000), WAIT_OBJECT_0);
        // code starts at 1, so a failed GetExitCodeProcess counts as failure.
        DWORD code = 1;
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hProcess);
        EXPECT_EQ(code, 0u) << "the run at 144 DPI failed (its output is above)";
        return;
    }
    // The test runner has no manifest: it declares its awareness itself.
    SetProcessDPIAware();
    // The display scale was read at process start, so only a fresh process reports 144.
    ASSERT_EQ(systemDpi(), 144u);
    // A maximised window's frame, scaled once: the metrics already answer at 144 DPI.
    wchar_t inset96[16] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(L"DRAVNA_INSET_96", inset96, 16));
    // At 144 DPI the inset must be 1.5 times the 96 DPI value within 1, for example 8 becomes 12.
    // The 96 DPI value must still match the parent's, so the scale is applied once, not twice.
    EXPECT_NEAR(maximisedInset(144), std::stoi(inset96) * 3 / 2, 1) << "at 100 %: " << utf8Text(inset96);
    EXPECT_NEAR(maximisedInset(96), std::stoi(inset96), 1);
    auto status = run([&] {
        ASSERT_TRUE(waitShown());
        HWND w = window();
        EXPECT_TRUE(insideWorkArea(w));
        RECT r{};
        GetWindowRect(w, &r);
        // 144/96 is 1.5, so the window is the base size times 1.5, inside the work area.
        EXPECT_EQ(r.right - r.left, 1920);
        EXPECT_EQ(r.bottom - r.top, 1230);
        // The same 500 by 300 request clamps to the minimum, which at this scale is 1440 by 900.
        SetWindowPos(w, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
        GetWindowRect(w, &r);
        EXPECT_EQ(r.right - r.left, 1440);
        EXPECT_EQ(r.bottom - r.top, 900);
    });
    ASSERT_TRUE(status) << status.error().message();
}

TEST_F(ShellTest, AFailingEnvironmentOrPageEndsTheStartWithItsError) {
    // When createEnvironment fails at once, runShell returns that error unchanged, and no window
    // is left behind.
    ShellSetup refused{
        .createEnvironment = [](const std::wstring&, EnvironmentHandler*) -> Result<void> {
            return fail("нет WebView2");
        },
        .userDataFolder = L"C:\\x",
    };
    auto status = runShell(*app, refused);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), "нет WebView2");
    EXPECT_EQ(window(), nullptr);

    // A page that does not load: the window never shows and the start fails.
    runtime->page.paints = false;
    ShellSetup setup{
        .createEnvironment = [&](const std::wstring&, EnvironmentHandler* handler) -> Result<void> {
            auto environment = runtime->environment();
            auto keep = ComPtr<EnvironmentHandler>::borrow(handler);
            // Here the callback reports E_FAIL with no environment. runShell fails, and its
            // message includes 0x80004005, the numeric value of E_FAIL.
            runtime->later([keep, environment] { keep->Invoke(E_FAIL, nullptr); });
            return {};
        },
        .userDataFolder = L"C:\\x",
    };
    status = runShell(*app, setup);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message().find("0x80004005"), std::string::npos) << status.error().message();
}

}  // namespace
}  // namespace dravna
