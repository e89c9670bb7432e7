// Servers that misbehave the way real ones do, in front of the catalogue, the
// package records and the package archives: each gives a Russian error within
// its time limit and leaves nothing behind.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "application/app.h"
#include "game_rules.h"
#include "support/test_support.h"
#include "zip_builder.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Misbehaviour {
    Silence,         // the headers, then nothing until the client gives up
    Longer,          // more body than the announced length
    Shorter,         // less body than announced, then the connection closes
    RedirectLoop,    // a redirect to itself
    GzipAsIdentity,  // gzip bytes announced as identity
    HtmlPage,        // a 200 with a proxy's error page
    Huge,            // 10 MB of JSON
};

enum class Target { Catalogue, Record, Archive };

// {"namespace":"Ns","name":"Mod","latest":{"version_number":"1.0.0"}}, gzipped.
constexpr char kGzip[] =
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\x56\xca\x4b\xcc\x4d\x2d\x2e\x48\x4c\x4e\x55\xb2\x52\xf2\x2b\x56\xd2"
    "\x01\x0b\x00\xd9\xbe\xf9\x29\x40\x4e\x4e\x62\x49\x6a\x71\x89\x92\x55\xb5\x52\x59\x6a\x51\x71\x66\x7e\x5e\x7c\x5e"
    "\x69\x6e\x52\x6a\x11\x50\x81\xa1\x9e\x81\x9e\x81\x52\x6d\x2d\x00\x58\xe5\x90\x16\x43\x00\x00\x00";

// Short, so the silent servers end quickly; scaled in sanitizer builds, where
// a loopback answer alone can take longer than the plain limits.
const milliseconds kLimit = scaled(milliseconds(400));
const std::chrono::seconds kStall = scaled(std::chrono::seconds(1));
const milliseconds kRoomy = scaled(milliseconds(5000));

class BadServerTest : public ::testing::Test {
protected:
    BadServerTest() {
        List<Game> games;
        games.add(widgetGame());
        gamesJson = encodeJson(games);
        archive = zipBytes({{"plugins/Mod.dll", "mod"}});
        server.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server.start();
        record = R"({"namespace":"Ns","name":"Mod","latest":{"version_number":"1.0.0","download_url":")" +
                 server.url() + R"(/files/Ns-Mod.zip","dependencies":[]}})";
    }
    ~BadServerTest() override { stopping = true; }  // ends held answers before the server stops

    std::string pathOf(Target t) const {
        switch (t) {
        case Target::Catalogue: return "/games.json";
        case Target::Record: return "/api/experimental/package/Ns/Mod/";
        case Target::Archive: return "/files/Ns-Mod.zip";
        }
        return "";
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        const std::string good = req.path == "/games.json" ? gamesJson : req.path.starts_with("/api/") ? record : archive;
        const std::string type = req.path.starts_with("/files/") ? "application/zip" : "application/json";
        if (req.path != badPath) return res.set_content(good, type);
        const_cast<httplib::Request&>(req).ranges.clear();  // every answer is the whole body
        auto body = std::make_shared<std::string>(good);
        switch (how) {
        case Misbehaviour::Silence: {
            const auto until = Clock::now() + std::chrono::seconds(5);
            res.set_content_provider(body->size(), type, [this, until](size_t, size_t, httplib::DataSink&) {
                std::this_thread::sleep_for(milliseconds(10));
                return !stopping && Clock::now() < until;
            });
            return;
        }
        case Misbehaviour::Longer:
            res.set_content_provider(body->size() / 2, type, [body](size_t offset, size_t, httplib::DataSink& sink) {
                return offset == 0 && sink.write(body->data(), body->size());
            });
            return;
        case Misbehaviour::Shorter:
            res.set_content_provider(body->size(), type, [body](size_t offset, size_t, httplib::DataSink& sink) {
                return offset == 0 && sink.write(body->data(), body->size() / 2);
            });
            return;
        case Misbehaviour::RedirectLoop: res.set_redirect(req.path); return;
        case Misbehaviour::GzipAsIdentity:
            res.set_content(std::string(kGzip, sizeof kGzip - 1), type);
            res.set_header("Content-Encoding", "identity");
            return;
        case Misbehaviour::HtmlPage:
            res.set_content("<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1><p>nginx</p></body></html>",
                            "text/html");
            return;
        case Misbehaviour::Huge:
            // A record that would do, but for its size.
            res.set_content(R"({"description":")" + std::string(10 << 20, 'a') + "\"," + good.substr(1), type);
            return;
        }
    }

    // A fresh data folder, temporary folder and game folder; an App whose
    // time limits are short unless given.
    struct World {
        TempDir dir;
        FakeMachine machine;
        std::unique_ptr<App> app;
        RecordingShell shell;
        std::string game() const { return dir / "game"; }
    };
    std::unique_ptr<World> world(milliseconds limit = kLimit, std::chrono::seconds stall = kStall) {
        auto w = std::make_unique<World>();
        w->machine.useFolders(w->dir);
        fs::create_directories(w->machine.environment.temp);
        w->machine.environment.vars = {{"DRAVNA_API", server.url()}, {"DRAVNA_REPO", server.url()}};
        writeText(w->game() + "/Game.exe", "MZ");
        State state;
        state.Folders = {{"g", w->game()}};
        writeText(w->dir / "data/Dravna/state.json", encodeJson(state));
        AppOptions quick;
        for (HttpClient* client : {&quick.catalogue, &quick.records, &quick.packages}) {
            client->timeout = limit;
            client->stallLimit = stall;
        }
        quick.packages.retryPauses = {milliseconds(10), milliseconds(20)};
        w->app = std::make_unique<App>(w->machine.platform(), quick);
        w->app->startup(&w->shell);
        return w;
    }

    LoopbackServer server;
    std::string gamesJson, record, archive;
    std::atomic<bool> stopping{false};
    std::string badPath;
    Misbehaviour how = Misbehaviour::Silence;
};

bool hasCyrillic(const std::string& s) { return s.find("\xd0") != std::string::npos || s.find("\xd1") != std::string::npos; }

TEST_F(BadServerTest, EachGivesARussianErrorInTimeAndLeavesNothingBehind) {
    struct Case {
        Misbehaviour how;
        Target target;
        std::string error;  // the whole message, or its start when it ends in "…"
        // Only silence is ended by the clock; every other row must end on
        // what the server sent, and a slow machine (Wine, the sanitizers, a
        // loaded CPU) spends more than the short limit on a redirect chain or
        // the retries alone.
        milliseconds limit = kRoomy;
        std::chrono::seconds stall = kStall;
    };
    const std::string late = "сервер 127.0.0.1 не ответил вовремя";
    const std::string dropped = "соединение с 127.0.0.1 оборвалось";
    const std::string loop = "слишком много переадресаций";
    const std::string noService = "нет связи с dravna.ru: ";
    const std::string broken = "не удалось скачать Mod: ";
    const std::vector<Case> cases = {
        {Misbehaviour::Silence, Target::Catalogue, noService + late, kLimit},
        {Misbehaviour::Silence, Target::Record, "пакет Ns-Mod: " + late, kLimit},
        {Misbehaviour::Silence, Target::Archive, broken + late, kLimit},
        {Misbehaviour::Longer, Target::Catalogue, noService + "неверный JSON…"},
        {Misbehaviour::Longer, Target::Record, "пакет Ns-Mod: неверный JSON…"},
        {Misbehaviour::Longer, Target::Archive, "архив повреждён: …"},
        {Misbehaviour::Shorter, Target::Catalogue, noService + dropped},
        {Misbehaviour::Shorter, Target::Record, "пакет Ns-Mod: " + dropped},
        {Misbehaviour::Shorter, Target::Archive, broken + dropped},
        {Misbehaviour::RedirectLoop, Target::Catalogue, noService + loop},
        {Misbehaviour::RedirectLoop, Target::Record, "пакет Ns-Mod: " + loop},
        {Misbehaviour::RedirectLoop, Target::Archive, broken + loop},
        {Misbehaviour::GzipAsIdentity, Target::Catalogue, noService + "неверный JSON…"},
        {Misbehaviour::GzipAsIdentity, Target::Record, "пакет Ns-Mod: неверный JSON…"},
        {Misbehaviour::GzipAsIdentity, Target::Archive, "архив повреждён: …"},
        {Misbehaviour::HtmlPage, Target::Catalogue, noService + "неверный JSON…"},
        {Misbehaviour::HtmlPage, Target::Record, "пакет Ns-Mod: неверный JSON…"},
        {Misbehaviour::HtmlPage, Target::Archive, "архив повреждён: …"},
        // The cap, not the clock, must end this one: it gets a record's real
        // limits, which 10 MB over loopback cannot reach however busy the
        // machine (under ThreadSanitizer the short stall limit alone was hit).
        {Misbehaviour::Huge, Target::Record, "пакет Ns-Mod: сервер 127.0.0.1 прислал слишком большой ответ",
         AppOptions{}.records.timeout, AppOptions{}.records.stallLimit},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        auto w = world(c.limit, c.stall);
        if (c.target != Target::Catalogue) {
            ASSERT_TRUE(w->app->Games());
        }
        badPath = pathOf(c.target);
        how = c.how;
        const auto begun = Clock::now();
        std::string message;
        if (c.target == Target::Catalogue) {
            auto r = w->app->Games();
            message = r ? "no error" : r.error().message();
        } else {
            auto r = w->app->Install("g", "Ns-Mod");
            message = r ? "no error" : r.error().message();
        }
        const auto took = Clock::now() - begun;
        badPath.clear();

        const bool prefix = c.error.ends_with("…");
        EXPECT_EQ(prefix ? message.substr(0, c.error.size() - 3) : message, prefix ? c.error.substr(0, c.error.size() - 3) : c.error);
        EXPECT_TRUE(hasCyrillic(message)) << message;
        // Retries included, the limit holds within a margin for a busy machine.
        EXPECT_LT(took, c.limit + scaled(std::chrono::seconds(2))) << message;
        EXPECT_EQ(test::filesUnder(w->machine.environment.temp), std::vector<std::string>{});
        EXPECT_EQ(test::filesUnder(w->game()), std::vector<std::string>{"Game.exe"});
        EXPECT_FALSE(fs::exists(w->dir / "data/Dravna/cache/games.json") && c.target == Target::Catalogue);
    }
}

// A download that stalls ends long before the archives' own generous limit.
TEST_F(BadServerTest, AStalledDownloadEndsAtTheStallLimit) {
    auto w = world(std::chrono::minutes(1));
    ASSERT_TRUE(w->app->Games());
    badPath = pathOf(Target::Archive);
    how = Misbehaviour::Silence;
    const auto begun = Clock::now();
    auto r = w->app->Install("g", "Ns-Mod");
    EXPECT_LT(Clock::now() - begun, scaled(std::chrono::seconds(4)));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "не удалось скачать Mod: сервер 127.0.0.1 не ответил вовремя");
    EXPECT_EQ(test::filesUnder(w->machine.environment.temp), std::vector<std::string>{});
    EXPECT_EQ(test::filesUnder(w->game()), std::vector<std::string>{"Game.exe"});
}

}  // namespace
}  // namespace dravna::test
