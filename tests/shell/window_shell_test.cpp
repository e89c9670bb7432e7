// The behaviour both window shells share (page/window_shell.*), against a
// fake window whose thread is the test's: tasks wait in a queue until the
// test runs them, the paint fallback fires when the test says so.

#include "page/window_shell.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "application/app.h"
#include "page/start_failure.h"
#include "page/window_script.h"
#include "support/test_support.h"

namespace dravna {
namespace {

using namespace std::chrono_literals;

class FakeWindow : public WindowShell {
public:
    using WindowShell::WindowShell;
    using WindowShell::engineDied;
    using WindowShell::failStart;
    using WindowShell::hideAndQuit;
    using WindowShell::pageLoaded;
    using WindowShell::pagePainted;
    using WindowShell::serveCall;
    using WindowShell::startApp;

    Result<std::string> chooseFolder(const std::string&) override { return std::string(); }
    Result<std::string> chooseFile(const FileChoice&) override { return std::string(); }
    void minimise() override {}
    void toggleMaximise() override {}
    void unminimise() override {}
    void openAddress(const std::string&) override {}

    struct Box {
        std::string title, text;
    };
    // What the window did, in order: "await", "reveal", "hide", "back", "close".
    std::vector<std::string> did;
    std::vector<std::string> scripts;
    std::vector<Box> boxes;
    bool fallbackArmed = false;
    bool visible = false;
    bool closed = false;

    // Runs what is queued for the window until done() holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(mu_);
            if (!queued_.wait_until(lock, end, [&] { return !tasks_.empty(); })) return done();
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        }
        return true;
    }
    // Runs what is queued now and what that queues, for a while.
    void runFor(std::chrono::milliseconds span) { runUntil([] { return false; }, span); }
    size_t queued() {
        std::lock_guard lock(mu_);
        return tasks_.size();
    }
    bool waitQueued(size_t n) {
        std::unique_lock lock(mu_);
        return queued_.wait_for(lock, 20s, [&] { return tasks_.size() >= n; });
    }
    void fireFallback() {
        if (std::exchange(fallbackArmed, false)) pagePainted();
    }
    size_t answers(const std::string& id) const {
        size_t n = 0;
        for (const auto& s : scripts) n += s.find("resolve(" + id + ",") != std::string::npos ||
                                           s.find("reject(" + id + ",") != std::string::npos;
        return n;
    }

protected:
    bool onWindowThread(std::function<void()> task) override {
        std::lock_guard lock(mu_);
        if (closed) return false;
        tasks_.push_back(std::move(task));
        queued_.notify_all();
        return true;
    }
    void evaluate(const std::string& script) override {
        if (!closed) scripts.push_back(script);
    }
    void awaitPaint() override {
        did.push_back("await");
        fallbackArmed = true;
    }
    void cancelPaintFallback() override { fallbackArmed = false; }
    void reveal() override {
        did.push_back("reveal");
        visible = true;
    }
    void hideWindow() override {
        did.push_back("hide");
        visible = false;
    }
    void bringBack() override {
        did.push_back("back");
        visible = true;
    }
    void closeWindow() override {
        did.push_back("close");
        std::lock_guard lock(mu_);
        closed = true;
    }
    void showBox(const std::string& title, const std::string& text) override { boxes.push_back({title, text}); }

private:
    std::mutex mu_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> tasks_;
};

class WindowShellTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeMachine machine;
    std::unique_ptr<App> app;
    std::unique_ptr<FakeWindow> window;

    WindowShellTest() {
        machine.useFolders(dir);
        app = std::make_unique<App>(machine.platform());
        window = std::make_unique<FakeWindow>(*app);
    }
    ~WindowShellTest() override {
        // Every call thread has counted itself off on the window's thread before the window goes.
        window->runUntil([&] { return !window->callsRunning(); });
        app.reset();
    }

    // Starts App and shows the painted page, as a normal start does.
    void open() {
        window->startApp();
        window->pageLoaded();
        window->pagePainted();
        ASSERT_TRUE(window->runUntil([&] { return !window->callsRunning(); }));
    }
};

// A catalogue whose answer waits until release(): a call that runs long.
struct HeldCatalogue {
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<bool> asked{false};
    bool released = false;
    // Last, so it stops (and its handler has returned) before the rest goes.
    test::LoopbackServer server;

    explicit HeldCatalogue(test::FakeMachine& machine) {
        // One request per connection: App's pool keeps none open for the server's stop to wait out.
        server.server().set_keep_alive_max_count(1);
        server.server().Get("/games.json", [this](const httplib::Request&, httplib::Response& res) {
            asked = true;
            answered.wait();
            res.set_content("[]", "application/json");
        });
        server.start();
        machine.environment.vars["DRAVNA_API"] = server.url();
    }
    void release() {
        if (!std::exchange(released, true)) answer.set_value();
    }
    ~HeldCatalogue() { release(); }
};

bool waitTrue(const std::atomic<bool>& flag) {
    for (int i = 0; i < 2000 && !flag; ++i) std::this_thread::sleep_for(10ms);
    return flag;
}

TEST_F(WindowShellTest, NoCallIsServedBeforeTheStartUpHookHasRun) {
    window->serveCall(R"({"id":1,"method":"Info","args":[]})");
    window->runFor(300ms);
    EXPECT_EQ(window->answers("1"), 0u) << "a call ran before start-up";
    window->startApp();
    ASSERT_TRUE(window->runUntil([&] { return window->answers("1") == 1; }));
    EXPECT_NE(window->scripts.back().find(R"("version":"0.1.0")"), std::string::npos) << window->scripts.back();
}

TEST_F(WindowShellTest, TheWindowAppearsOnlyOnceThePageHasPainted) {
    window->pageLoaded();
    EXPECT_EQ(window->did, std::vector<std::string>{"await"});
    EXPECT_TRUE(window->fallbackArmed);
    EXPECT_FALSE(window->visible);
    window->pagePainted();
    EXPECT_TRUE(window->visible);
    EXPECT_FALSE(window->fallbackArmed) << "the fallback would show the window a second time";
    // Later loads and paints (a reload) change nothing.
    window->pageLoaded();
    window->pagePainted();
    EXPECT_EQ(window->did, (std::vector<std::string>{"await", "reveal"}));
}

TEST_F(WindowShellTest, APageThatNeverSaysItPaintedIsShownByTheFallback) {
    window->pageLoaded();
    window->fireFallback();
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->did, (std::vector<std::string>{"await", "reveal"}));
}

TEST_F(WindowShellTest, ACloseBeforeThePagePaintedStaysAClose) {
    window->pageLoaded();
    window->quit();
    ASSERT_TRUE(window->runUntil([&] { return window->closed; }));
    window->pagePainted();
    window->fireFallback();
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(window->did, (std::vector<std::string>{"await", "hide", "close"}));
    EXPECT_EQ(*window->outcome(), 0);
}

// The call ends and queues its answer just as the window is closed (Alt+F4
// arrives on the window's thread directly, not through the queue): the
// answer still reaches the page, and only then does the run end.
TEST_F(WindowShellTest, AQuitWhileACallRunsHidesTheWindowAndEndsTheRunAfterTheCall) {
    ASSERT_NO_FATAL_FAILURE(open());
    HeldCatalogue catalogue(machine);
    window->serveCall(R"({"id":9,"method":"Games","args":[]})");
    ASSERT_TRUE(waitTrue(catalogue.asked));

    window->quit();
    window->runFor(300ms);
    EXPECT_FALSE(window->visible);
    EXPECT_FALSE(window->closed) << "the window went away while the call ran";

    // Released with nothing run on the window's thread: the answer and the
    // call's end wait in the queue when the next close comes.
    const size_t before = window->queued();
    catalogue.release();
    ASSERT_TRUE(window->waitQueued(before + 2));
    window->hideAndQuit();
    EXPECT_FALSE(window->closed) << "closed over the call's answer";
    ASSERT_TRUE(window->runUntil([&] { return window->closed; }));
    EXPECT_EQ(window->answers("9"), 1u) << "the held call's answer was lost";
    EXPECT_EQ(*window->outcome(), 0);
}

TEST_F(WindowShellTest, ASecondStartDuringAHeldCallBringsTheWindowBack) {
    ASSERT_NO_FATAL_FAILURE(open());
    HeldCatalogue catalogue(machine);
    window->serveCall(R"({"id":9,"method":"Games","args":[]})");
    ASSERT_TRUE(waitTrue(catalogue.asked));
    window->quit();
    window->runFor(200ms);
    ASSERT_FALSE(window->visible);

    // The later start's hand-over runs App's own answer to it.
    window->handOver({}, "/");
    ASSERT_TRUE(window->runUntil([&] { return window->visible; }));
    catalogue.release();
    ASSERT_TRUE(window->runUntil([&] { return window->answers("9") == 1 && !window->callsRunning(); }));
    window->runFor(200ms);
    EXPECT_FALSE(window->closed) << "the quit called off by the second start still ended the run";
    EXPECT_TRUE(window->visible);

    window->quit();
    ASSERT_TRUE(window->runUntil([&] { return window->closed; }));
}

TEST_F(WindowShellTest, AFailedStartEndsTheRunWithItsErrorABoxAndStatusOne) {
    window->startApp();
    window->pageLoaded();
    window->failStart(Error::msg("не удалось показать страницу"));
    window->failStart(Error::msg("вторая причина"));
    EXPECT_FALSE(window->closed) << "closed inside the web view's event";
    ASSERT_TRUE(window->runUntil([&] { return window->closed; }));
    EXPECT_FALSE(window->visible);
    // A paint that comes late does not show a failed window.
    window->pagePainted();
    EXPECT_FALSE(window->visible);
    auto outcome = window->outcome();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message(), "не удалось показать страницу") << "the first reason is the one shown";

    std::vector<FakeWindow::Box> boxes;
    testing::internal::CaptureStderr();
    const int status = endRun(outcome, "/home/игрок/.local/share/Dravna/start.log",
                              [&](const std::string& title, const std::string& text) { boxes.push_back({title, text}); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "Error: не удалось показать страницу\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Дравна");
    EXPECT_EQ(boxes[0].text,
              "Дравна не запустилась: не удалось показать страницу.\n\n"
              "Журнал запуска: /home/игрок/.local/share/Dravna/start.log");
}

TEST(StartFailure, ARunThatWentWellShowsNothingAndKeepsItsStatus) {
    struct Case {
        Result<int> run;
        int status;
        size_t boxes;
        std::string text;
    };
    Case cases[] = {
        {0, 0, 0, ""},
        {-1, -1, 0, ""},
        {fail("нет доступа к графическому дисплею"), 1, 1, "Дравна не запустилась: нет доступа к графическому дисплею."},
        {fail("WebView2 слишком старый."), 1, 1, "Дравна не запустилась: WebView2 слишком старый."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        testing::internal::CaptureStderr();
        const int status = endRun(c.run, "", [&](const std::string&, const std::string& text) { shown.push_back(text); });
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        ASSERT_EQ(shown.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(shown[0], c.text);
        }
    }
}

TEST_F(WindowShellTest, TheCrashOfTheWebEngineShowsTheBoxAndEndsWithMinusOne) {
    ASSERT_NO_FATAL_FAILURE(open());
    window->engineDied();
    // The web view's own event is still on the stack: the window goes after it.
    EXPECT_FALSE(window->closed) << "closed inside the web view's event";
    ASSERT_EQ(window->boxes.size(), 1u);
    EXPECT_EQ(window->boxes[0].title, kCrashTitle);
    EXPECT_EQ(window->boxes[0].text, kCrashText);
    ASSERT_TRUE(window->runUntil([&] { return window->closed; }));
    EXPECT_EQ(*window->outcome(), -1);
}

TEST_F(WindowShellTest, TheWebEngineDyingBeforeThePageShowedIsAFailedStart) {
    window->pageLoaded();
    window->engineDied();
    EXPECT_TRUE(window->boxes.empty()) << "the crash box for a window never seen";
    ASSERT_TRUE(window->runUntil([&] { return window->closed; }));
    ASSERT_FALSE(window->outcome());
    EXPECT_EQ(window->outcome().error().message(), "не удалось запустить веб-движок");
}

}  // namespace
}  // namespace dravna
