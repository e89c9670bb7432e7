#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <map>

#include "app_probe.h"
#include "application/api.h"
#include "application/app.h"
#include "support/test_support.h"

namespace dravna {
namespace {

using namespace std::chrono_literals;
using test::scaled;

const char* kFirstGames =
    R"([{"id":"a","name":"A","supported":false},{"id":"b","name":"B","supported":true},)"
    R"({"id":"d","name":"D","supported":true}])";

json::Value args(std::string_view text) { return *json::parse(text); }

// Holds the catalogue's answers back until opened, so a call can be made to
// arrive while the started one is still on its way.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mu_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, scaled(20s), [&] { return open_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
};

struct FirstCallsTest : ::testing::Test {
    test::TempDir dir;
    test::FakeMachine machine;
    test::RecordingShell shell;
    Gate gate;
    test::LoopbackServer server;
    std::mutex mu;
    std::map<std::string, int> hits;  // by path
    int gamesStatus = 200;

    FirstCallsTest() {
        machine.useFolders(dir);
        server.server().Get("/api/games.json", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            gate.pass();
            res.status = gamesStatus;
            if (gamesStatus == 200) res.set_content(kFirstGames, "application/json");
        });
        server.server().Get(R"(/api/mods/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            res.set_content(R"([{"name":)" + encodeJson("mod of " + std::string(req.matches[1])) + "}]",
                            "application/json");
        });
        server.start();
        machine.environment.vars["DRAVNA_API"] = server.url() + "/api";
    }
    ~FirstCallsTest() override { gate.open(); }

    void count(const std::string& path) {
        std::lock_guard lock(mu);
        ++hits[path];
    }
    int hitsOf(const std::string& path) {
        std::lock_guard lock(mu);
        return hits[path];
    }
    // The window's App: the first calls start at the end of startup.
    std::unique_ptr<App> windowApp() {
        AppOptions options;
        options.prefetch = true;
        auto app = std::make_unique<App>(machine.platform(), std::move(options));
        app->startup(&shell);
        return app;
    }
    // What the page's call gets: the started answer, else the call itself.
    static Result<std::string> pageCall(App& app, std::string_view method, std::string_view given) {
        auto early = app.firstCall(method, args(given));
        return early ? std::move(*early) : invoke(app, method, args(given));
    }
    void saveLastGame(const std::string& id) {
        App earlier(machine.platform());
        earlier.startup(&shell);
        AppProbe::setLastGameAndSave(earlier, id);
    }
};

std::future<std::optional<Result<std::string>>> takeLater(App& app, std::string method, std::string given) {
    return std::async(std::launch::async, [&app, method, given] { return app.firstCall(method, args(given)); });
}

TEST_F(FirstCallsTest, CallsBeforeDuringAndAfterTheFetchShareOneFetch) {
    saveLastGame("d");
    gate.open();  // the games list is held back below, in the next app
    auto app = windowApp();
    auto info = app->firstCall("Info", args("[]"));
    ASSERT_TRUE(info && *info);
    EXPECT_NE(info->value().find(R"("lastGame":"d")"), std::string::npos) << info->value();
    // Info's answer was taken; the next one runs itself.
    EXPECT_FALSE(app->firstCall("Info", args("[]")));
    EXPECT_TRUE(app->firstCall("Games", args("[]")));
    auto mods = app->firstCall("Mods", args(R"(["d"])"));
    ASSERT_TRUE(mods && *mods) << (mods ? mods->error().message() : "");
    EXPECT_NE(mods->value().find("mod of d"), std::string::npos);
    auto state = app->firstCall("GameState", args(R"(["d"])"));
    ASSERT_TRUE(state && *state);
    auto found = app->firstCall("FoundGames", args("[]"));
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(found->value(), "[]");  // no Steam on the fake machine
    EXPECT_EQ(hitsOf("/api/games.json"), 1);
    EXPECT_EQ(hitsOf("/api/mods/d.json"), 1);
    EXPECT_EQ(hitsOf("/api/mods/b.json"), 0);
    // Later calls, the background refresh among them, run as they always did.
    EXPECT_TRUE(pageCall(*app, "Mods", R"(["d"])"));
    EXPECT_EQ(hitsOf("/api/mods/d.json"), 2);
}

TEST_F(FirstCallsTest, ACallArrivingWhileTheListIsOnItsWayWaitsForIt) {
    auto app = windowApp();
    // Mods of the first game is asked before the list that names the game has come.
    auto mods = takeLater(*app, "Mods", R"(["b"])");
    auto games = takeLater(*app, "Games", "[]");
    EXPECT_EQ(games.wait_for(100ms), std::future_status::timeout);
    gate.open();
    auto gamesAnswer = games.get();
    ASSERT_TRUE(gamesAnswer && *gamesAnswer);
    EXPECT_EQ(gamesAnswer->value().find(R"("id":"a")"), gamesAnswer->value().rfind(R"("id":)"))
        << "supported games first: " << gamesAnswer->value();
    auto modsAnswer = mods.get();
    ASSERT_TRUE(modsAnswer && *modsAnswer);
    EXPECT_NE(modsAnswer->value().find("mod of b"), std::string::npos);
    EXPECT_EQ(hitsOf("/api/games.json"), 1);
    EXPECT_EQ(hitsOf("/api/mods/b.json"), 1);
}

TEST_F(FirstCallsTest, OtherArgumentsRunThemselvesAndSpendTheStartedAnswer) {
    gate.open();
    auto app = windowApp();
    ASSERT_TRUE(pageCall(*app, "Games", "[]"));
    struct Row {
        const char* method;
        const char* given;
    };
    // The page opens "b" (no last game): each first call below asks otherwise.
    for (const Row& row : {Row{"Mods", R"(["d"])"}, Row{"GameState", R"(["d"])"}, Row{"FoundGames", "null"}}) {
        SCOPED_TRACE(row.method);
        EXPECT_FALSE(app->firstCall(row.method, args(row.given)));
        // The entry is spent: an old answer never reaches a later call.
        EXPECT_FALSE(app->firstCall(row.method, args(row.method == std::string("FoundGames") ? "[]" : R"(["b"])")));
    }
    auto refused = pageCall(*app, "Info", "[1]");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "неверные аргументы вызова Info");
}

TEST_F(FirstCallsTest, AFailedListIsAnsweredOnceAndNothingAfterItStarts) {
    gamesStatus = 500;
    gate.open();
    auto app = windowApp();
    auto games = app->firstCall("Games", args("[]"));
    ASSERT_TRUE(games);
    ASSERT_FALSE(*games);
    auto live = invoke(*app, "Games", args("[]"));
    ASSERT_FALSE(live);
    EXPECT_EQ(games->error().message(), live.error().message());
    EXPECT_EQ(hitsOf("/api/games.json"), 2);
    for (const char* method : {"FoundGames", "Mods", "GameState"}) EXPECT_FALSE(app->firstCall(method, args("[]")));
    EXPECT_EQ(hitsOf("/api/mods/b.json"), 0);
}

TEST_F(FirstCallsTest, WithoutTheWindowNothingStarts) {
    gate.open();
    App app(machine.platform());
    app.startup(&shell);
    EXPECT_FALSE(app.firstCall("Games", args("[]")));
    EXPECT_EQ(hitsOf("/api/games.json"), 0);
}

}  // namespace
}  // namespace dravna
