/*
 * These tests check how App gets the game list and per-game mod lists from the catalogue service
 * named by DRAVNA_API. A loopback HTTP server stands in for the service, and the tests change its
 * status or body. The exact body of each good answer is cached under the data folder. A refused
 * connection, a non-200 status, a body that is not a list or a time limit falls back to that
 * cache, and the cache is not overwritten. An error reaches the caller only when the cache is
 * missing or itself undecodable. Redirect limits are checked on catalogueClient directly.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <filesystem>

#include "app_probe.h"
#include "application/app.h"
#include "base/files.h"
#include "support/test_support.h"

namespace dravna {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

// The four games alternate unsupported and supported, so a stable sort is visible. The last record
// carries a key the record type lacks.
const char* kCatalogueGames =
    R"([{"id":"a","name":"A","supported":false},{"id":"b","name":"B","supported":true},)"
    R"({"id":"c","name":"C","supported":false},{"id":"d","name":"D","supported":true,"unknownKey":1}])";

// Tests change gamesStatus and gamesBody between calls to steer the games handler. hits counts
// requests for the games list.
struct CatalogueTest : ::testing::Test {
    TempDir dir;
    test::FakeMachine machine;
    test::RecordingShell shell;
    test::LoopbackServer server;
    std::atomic<int> hits{0};
    std::string gamesBody = kCatalogueGames;
    int gamesStatus = 200;

    CatalogueTest() {
        machine.useFolders(dir);
        server.server().Get("/api/games.json", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = gamesStatus;
            // The handler sends a body only for 200, so other statuses answer empty.
            if (gamesStatus == 200) res.set_content(gamesBody, "application/json");
        });
        // The mod name echoes the game id captured from the path, so a test can tell which game's
        // list came back.
        server.server().Get(R"(/api/mods/(.*)\.json)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(R"([{"name":)" + encodeJson(std::string("mod of ") + std::string(req.matches[1])) +
                                R"(,"tags":["x"]}])",
                            "application/json");
        });
        // /r/N redirects to /r/N-1 and /r/0 redirects to the games list, so /r/N takes N+1
        // redirects. For example, /r/8 takes 9.
        server.server().Get(R"(/r/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            res.set_redirect(left == 0 ? server.url() + "/api/games.json" : server.url() + "/r/" + std::to_string(left - 1));
        });
        server.start();
        machine.environment.vars["DRAVNA_API"] = server.url() + "/api";
    }
    std::unique_ptr<App> makeApp(AppOptions options = {}) {
        auto app = std::make_unique<App>(machine.platform(), std::move(options));
        app->startup(&shell);
        return app;
    }
    // The cache lives at data/Dravna/cache under the temporary folder, one file per fetched list.
    std::string cache(const std::string& name) { return dir / ("data/Dravna/cache/" + name); }
};

std::vector<std::string> ids(const List<Game>& games) {
    std::vector<std::string> out;
    for (const auto& g : games) out.push_back(g.ID);
    return out;
}

TEST_F(CatalogueTest, GamesPutsSupportedFirstStablyAndCachesTheExactBody) {
    auto app = makeApp();
    auto games = app->Games();
    ASSERT_TRUE(games) << games.error().message();
    // The supported b and d come first in catalogue order, then a and c in theirs.
    EXPECT_EQ(ids(*games), (std::vector<std::string>{"b", "d", "a", "c"}));
    // The cache holds the body byte for byte, not a re-encoding.
    EXPECT_EQ(readText(cache("games.json")), kCatalogueGames);
    // The page gets only the record's keys.
    EXPECT_EQ(encodeJson(*games).find("unknownKey"), std::string::npos);
}

TEST_F(CatalogueTest, LookupComparesIdsExactlyAndFailedGamesKeepsTheOldList) {
    auto app = makeApp();
    // Before Games has run, no id resolves.
    auto before = AppProbe::game(*app, "b");
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error().message(), "игра b не найдена");
    ASSERT_TRUE(app->Games());
    EXPECT_EQ(AppProbe::game(*app, "b")->Name, "B");
    // Ids match exactly: "B" does not find "b".
    EXPECT_EQ(AppProbe::game(*app, "B").error().message(), "игра B не найдена");

    // With the cache gone and a 500 answer, Games fails, yet the list already in memory still
    // answers lookups.
    std::filesystem::remove(cache("games.json"));
    gamesStatus = 500;
    auto failed = app->Games();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "нет связи с dravna.ru: сервер ответил 500");
    EXPECT_TRUE(AppProbe::game(*app, "b"));
}

TEST_F(CatalogueTest, ServiceDownUsesTheCachedCopySilently) {
    auto app = makeApp();
    ASSERT_TRUE(app->Games());
    ASSERT_TRUE(app->Mods("b"));
    // Port 1 refuses the connection, so every fetch below must come from the cache or fail.
    machine.environment.vars["DRAVNA_API"] = "http://127.0.0.1:1/api";  // nothing listens there
    auto games = app->Games();
    ASSERT_TRUE(games);
    EXPECT_EQ(ids(*games), (std::vector<std::string>{"b", "d", "a", "c"}));
    auto mods = app->Mods("b");
    ASSERT_TRUE(mods);
    EXPECT_EQ(mods->at(0).Name, "mod of b");
    // A game whose mods were never fetched has no cache, so the connection error reaches the
    // caller.
    auto unseen = app->Mods("never");
    ASSERT_FALSE(unseen);
    EXPECT_TRUE(unseen.error().message().starts_with("нет связи с dravna.ru: ")) << unseen.error().message();
}

TEST_F(CatalogueTest, NonOkStatusesAndBadBodiesFallBackAndAreNotCached) {
    auto app = makeApp();
    // No cache exists yet in this fresh folder, so a 204 with an empty body surfaces as an error.
    // This shows any status but 200 counts as a failure.
    gamesStatus = 204;
    auto noContent = app->Games();
    ASSERT_FALSE(noContent);
    EXPECT_EQ(noContent.error().message(), "нет связи с dravna.ru: сервер ответил 204");

    gamesStatus = 200;
    ASSERT_TRUE(app->Games());
    // A body that decodes but is not a list falls back to the cache, and the cache keeps the
    // earlier good body.
    gamesBody = R"({"not":"a list"})";
    auto fallback = app->Games();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->size(), 4u);
    EXPECT_EQ(readText(cache("games.json")), kCatalogueGames);

    // A cached copy that does not decode answers the JSON reader's error.
    writeText(cache("games.json"), "[{\"id\":");
    auto broken = app->Games();
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().message().starts_with("неверный JSON")) << broken.error().message();
}

TEST_F(CatalogueTest, NullDocumentEmptiesTheCatalogue) {
    auto app = makeApp();
    ASSERT_TRUE(app->Games());
    // A literal null decodes to an empty list. It replaces the catalogue, encodes back as null and
    // leaves no id to look up.
    gamesBody = "null";
    auto games = app->Games();
    ASSERT_TRUE(games);
    EXPECT_TRUE(games->empty());
    EXPECT_EQ(encodeJson(*games), "null");
    EXPECT_FALSE(AppProbe::game(*app, "b"));
}

TEST_F(CatalogueTest, BaseAddressLosesTrailingSlashesAndEmptyMeansTheProductService) {
    // Trailing slashes are trimmed, so "/api//" still reaches /api/games.json exactly once.
    machine.environment.vars["DRAVNA_API"] = server.url() + "/api//";
    auto app = makeApp();
    ASSERT_TRUE(app->Games());
    EXPECT_EQ(hits.load(), 1);

    // Empty variables mean the built-in product service. The 1 ms limit and the removed cache make
    // the call fail quickly with the connection error.
    machine.environment.vars["DRAVNA_API"] = "";
    machine.environment.vars["DRAVNA_REPO"] = "";
    AppOptions quick;
    quick.catalogue.timeout = std::chrono::milliseconds(1);
    std::filesystem::remove(cache("games.json"));
    auto failed = makeApp(quick)->Games();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message().starts_with("нет связи с dravna.ru: ")) << failed.error().message();
}

TEST_F(CatalogueTest, ModsWithASlashInTheIdBypassTheCache) {
    auto app = makeApp();
    // Ids holding either slash are still fetched, but no cache file is written for them, so the
    // cache folder stays empty.
    for (const std::string id : {"x/y", "x\\y"}) {
        auto mods = app->Mods(id);
        ASSERT_TRUE(mods) << mods.error().message();
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir / "data/Dravna/cache")) files.push_back(utf8Path(e.path().filename()));
    EXPECT_TRUE(files.empty());
}

// Nine redirects are allowed, and the tenth ends the request with the too-many-redirects error.
TEST_F(CatalogueTest, NineRedirectsAreFollowedTheTenthFails) {
    machine.environment.vars["DRAVNA_API"] = server.url() + "/api";
    auto app = makeApp();
    auto nine = httpGetBody(catalogueClient(), server.url() + "/r/8");
    ASSERT_TRUE(nine) << nine.error().message();
    EXPECT_EQ(*nine, kCatalogueGames);
    auto ten = httpGetBody(catalogueClient(), server.url() + "/r/9");
    ASSERT_FALSE(ten);
    EXPECT_EQ(ten.error().message(), "слишком много переадресаций");
}

TEST_F(CatalogueTest, SlowServiceHitsTheTimeLimitThenTheCacheAnswers) {
    auto app = makeApp();
    ASSERT_TRUE(app->Games());
    // This handler sends "[" and then one space every 50 ms, so the body never completes in time.
    server.server().Get("/slow/games.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
            if (offset == 0) {
                sink.write("[", 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sink.write(" ", 1);
            // offset is the byte count already sent. Returning false once it reaches 40 ends the
            // stream after about 40 slow chunks.
            return offset < 40;  // dribbles spaces for about two seconds
        });
    });
    machine.environment.vars["DRAVNA_API"] = server.url() + "/slow";
    AppOptions quick;
    // Each gap of 50 ms is under the 300 ms limit, yet the call ends well within 2 s. The limit
    // bounds the whole fetch, not each read.
    quick.catalogue.timeout = std::chrono::milliseconds(300);
    auto slowApp = makeApp(quick);
    const auto start = std::chrono::steady_clock::now();
    auto games = slowApp->Games();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(games) << games.error().message();
    EXPECT_EQ(games->size(), 4u);

    // Without a cache the time-limit error itself reaches the caller.
    std::filesystem::remove(cache("games.json"));
    auto failed = slowApp->Games();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message().find("не ответил вовремя") != std::string::npos) << failed.error().message();
}

}  // namespace
}  // namespace dravna
