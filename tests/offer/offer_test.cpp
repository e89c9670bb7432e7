/*
 * Tests the offer decision on its own, then through a whole App wired to a fake machine, a
 * recording shell and a loopback configuration service. decideOffer receives the never flag,
 * candidate browser paths and a fetch callback. The table checks both the resulting Offer and how
 * many times the callback ran, which shows that the configuration is fetched only when the earlier
 * checks leave the question open. The fixture counts configuration requests and lets each test
 * change the served link before it builds an App, and it keeps state and cache under its own
 * temporary folders.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>

#include "application/app.h"
#include "offer/browser.h"
#include "offer/decision.h"
#include "partner_server.h"

namespace dravna {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

TEST(OfferDecision, NeverInstalledAndLinkRules) {
    TempDir dir;
    writeText(dir / "browser.exe", "");
    std::filesystem::create_directories(dir / "folder.exe");
    // Each case gives the inputs to decideOffer, whether the fetch callback must be called, and
    // the expected Offer, where a default Offer means no show and no link.
    struct Case {
        std::string name;
        bool never;
        std::vector<std::string> browser;
        Result<ServiceConfig> config;
        bool fetched;
        Offer offer;
    };
    const std::string link = "https://download.yandex.ru/Yandex.exe";
    const ServiceConfig secure{.YandexLink = link, .Cdns = {}};
    const std::vector<Case> cases{
        {"never", true, {}, secure, false, {}},
        {"installed", false, {dir / "nothing.exe", dir / "browser.exe"}, secure, false, {}},
        {"a folder is not the browser", false, {dir / "folder.exe"}, secure, true, {true, link}},
        {"secure link", false, {}, secure, true, {true, link}},
        {"plain scheme", false, {}, ServiceConfig{"http://download.yandex.ru/Yandex.exe", {}}, true, {}},
        {"capital scheme", false, {}, ServiceConfig{"HTTPS://download.yandex.ru/Yandex.exe", {}}, true, {}},
        {"no link", false, {}, ServiceConfig{}, true, {}},
        {"no configuration", false, {}, fail("нет связи"), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fetches = 0;
        // The callback counts its calls, so the test sees whether the decision needed the
        // configuration.
        const Offer offer = decideOffer(c.never, c.browser, [&] {
            ++fetches;
            return c.config;
        });
        EXPECT_EQ(offer.Show, c.offer.Show);
        EXPECT_EQ(offer.Link, c.offer.Link);
        EXPECT_EQ(fetches, c.fetched ? 1 : 0);
    }
}

TEST(OfferDecision, WindowsPlacesPerUserFirst) {
    // The per-user place comes first: it is built from the given local folder with forward slashes
    // turned to backslashes and the trailing separator not doubled. The two program folders follow
    // it.
    EXPECT_EQ(windowsBrowserPaths("C:/Users/Иван/AppData/Local/"),
              (std::vector<std::string>{"C:\\Users\\Иван\\AppData\\Local\\Yandex\\YandexBrowser\\Application\\browser.exe",
                                        "C:\\Program Files\\Yandex\\YandexBrowser\\Application\\browser.exe",
                                        "C:\\Program Files (x86)\\Yandex\\YandexBrowser\\Application\\browser.exe"}));
    // An empty local folder drops the per-user entry and leaves only the two program folders.
    EXPECT_EQ(windowsBrowserPaths("").size(), 2u);
}

// The operations on a whole App, against a loopback service.
struct OfferApiTest : ::testing::Test {
    TempDir dir;
    test::FakeMachine machine;
    test::RecordingShell shell;
    test::LoopbackServer server;
    // This is atomic because the handler increments it on the server's thread while the test reads
    // it.
    std::atomic<int> configHits{0};
    // Tests may change this before making an App, because the handler reads it afresh on each
    // request.
    std::string link = "https://download.yandex.ru/Yandex.exe";

    OfferApiTest() {
        machine.useFolders(dir);
        std::filesystem::create_directories(dir / "tmp");
        server.server().Get("/api/config.json", [this](const httplib::Request&, httplib::Response& res) {
            ++configHits;
            // The reply carries an extra field besides the link, and the first test shows that
            // such a reply is still accepted.
            res.set_content(R"({"yandexLink":")" + link + R"(","other":1})", "application/json");
        });
        server.start();
        // Points every App built afterwards at the loopback service through the fake environment.
        machine.environment.vars["DRAVNA_API"] = server.url() + "/api";
    }
    std::unique_ptr<App> makeApp() {
        auto app = std::make_unique<App>(machine.platform());
        // startup hands the App the recording shell, whose events and opened lists the tests
        // inspect.
        app->startup(&shell);
        return app;
    }
    // The App keeps its state at this path under the fake machine's data folder, and the refusal
    // tests read the never flag from it.
    std::string stateFile() { return dir / "data/Dravna/state.json"; }
};

TEST_F(OfferApiTest, OffersTheServiceLinkAndCachesTheConfiguration) {
    auto app = makeApp();
    const Offer offer = app->YandexOffer();
    EXPECT_TRUE(offer.Show);
    EXPECT_EQ(offer.Link, link);

    // Service down afterwards: the cached copy still gives the offer.
    machine.environment.vars["DRAVNA_API"] = "http://127.0.0.1:1/api";
    const Offer cached = makeApp()->YandexOffer();
    EXPECT_TRUE(cached.Show);
    EXPECT_EQ(cached.Link, link);
}

// A rejected answer leaves nothing behind: the cached copy, which has no
// link, decides alone.
TEST_F(OfferApiTest, ARejectedAnswerNeverLendsItsLinkToTheCachedCopy) {
    // A cached configuration with no link is put in place before the App runs.
    writeText(dir / "data/Dravna/cache/config.json", "{}");
    // The quotes in this value splice extra keys into the served JSON, so the reply gains a
    // YandexLink key holding a number; the App must treat that whole reply as rejected.
    link = R"(https://download.yandex.ru/Yandex.exe","YandexLink":5,"x":")";
    const Offer offer = makeApp()->YandexOffer();
    // Exactly one request was made, so the service was reached and the rejection did not lead to
    // another request.
    EXPECT_EQ(configHits, 1);
    EXPECT_FALSE(offer.Show);
    EXPECT_EQ(offer.Link, "");
}

TEST_F(OfferApiTest, InsecureLinkFromTheServiceIsNotOffered) {
    // A plain http scheme and an upper-case HTTPS are both refused, matching the decision table.
    for (const std::string l : {"http://download.yandex.ru/Yandex.exe", "HTTPS://download.yandex.ru/Yandex.exe"}) {
        link = l;
        const Offer offer = makeApp()->YandexOffer();
        EXPECT_FALSE(offer.Show) << l;
        EXPECT_EQ(offer.Link, "") << l;
    }
}

TEST_F(OfferApiTest, RefusalForGoodIsSavedAndAsksTheServiceNoMore) {
    auto app = makeApp();
    app->YandexAnswer(false, true, link);
    // The answer is handled in the background, so the test waits before reading the state file.
    app->waitForBackgroundTasks();
    EXPECT_NE(readText(stateFile()).find("\"yandexNever\": true"), std::string::npos);
    // A refusal sends no events to the shell.
    EXPECT_TRUE(shell.events.empty());

    // A later run reads the flag from the state file.
    const Offer offer = makeApp()->YandexOffer();
    EXPECT_FALSE(offer.Show);
    // No configuration request is made at all, because the saved flag decides before any fetch.
    EXPECT_EQ(configHits, 0);
}

TEST_F(OfferApiTest, InsecureAnswerLinkSetsTheFlagAndDownloadsNothing) {
    auto app = makeApp();
    // Neither link passes the lower-case https rule, so neither answer downloads or opens
    // anything, yet the never flag is still saved.
    app->YandexAnswer(true, true, "http://download.yandex.ru/Yandex.exe");
    app->YandexAnswer(true, false, "HTTPS://download.yandex.ru/Yandex.exe");
    app->waitForBackgroundTasks();
    EXPECT_NE(readText(stateFile()).find("\"yandexNever\": true"), std::string::npos);
    EXPECT_TRUE(shell.events.empty());
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(OfferApiTest, AcceptedAnswerRunsInTheBackgroundAndFallsBackToTheLink) {
    auto app = makeApp();
    // Port 1 on loopback refuses the connection, so the download fails at once.
    const std::string unreachable = "https://127.0.0.1:1/Yandex.exe";
    app->YandexAnswer(true, false, unreachable);
    app->waitForBackgroundTasks();
    EXPECT_EQ(shell.events, (std::vector<std::pair<std::string, std::string>>{
                                {"yandex", R"({"state":"load","share":-1})"}, {"yandex", R"({"state":"fail","share":0})"}}));
    // On failure the shell is asked to open exactly the link that the answer gave.
    EXPECT_EQ(shell.opened, std::vector<std::string>{unreachable});
    EXPECT_TRUE(test::entries(dir / "tmp").empty());
}

}  // namespace
}  // namespace dravna
