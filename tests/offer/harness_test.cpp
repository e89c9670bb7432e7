/*
 * Drives the built harness end to end by feeding it JSON request lines and checking the JSON lines
 * it prints back, with the data and temporary folders redirected into a fresh temporary directory
 * through environment variables. One test accepts the offer against a loopback server that speaks
 * plain HTTP, so the download fails and the link is opened instead. The other refuses for good and
 * then checks that a separate, later run no longer shows the offer.
 */
#include <gtest/gtest.h>

#include "partner_server.h"

namespace dravna {
namespace {

using test::TempDir;

// The whole offer through dravna-call: the links reach no TLS server here,
// so an accepted offer ends in the fallback.
TEST(OfferHarness, AcceptedOfferFallsBackToTheLinkAndLeavesNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir / "tmp");
    test::LoopbackServer service;
    service.start();  // answers plain HTTP, so the TLS exchange fails
    // The port is the loopback server's, so the request reaches it, and the https scheme makes the
    // client attempt TLS against a plain listener.
    const std::string link = "https://127.0.0.1:" + std::to_string(service.port()) + "/Yandex.exe";

    auto run = test::runHarness(
        {R"({"id":1,"call":"YandexAnswer","args":[true,false,")" + link + R"("]})"},
        {{"XDG_DATA_HOME", dir / "data"}, {"TMPDIR", dir / "tmp"}});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> effects;
    // Reply lines begin with the request's id, and every other line is a side effect, kept in the
    // order it was printed.
    for (const auto& line : run.lines)
        if (!line.starts_with(R"({"id":1,)")) effects.push_back(line);
    // The expected order is a load event with share -1, then the opened link, then fail with share
    // 0, so the link is opened before the fail event goes out.
    EXPECT_EQ(effects, (std::vector<std::string>{R"({"event":"yandex","data":{"state":"load","share":-1}})",
                                                 R"({"opened":")" + link + R"("})",
                                                 R"({"event":"yandex","data":{"state":"fail","share":0}})"}));
    // The reply may appear anywhere among the lines, so it is searched for rather than compared by
    // position.
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), R"({"id":1,"result":null})"), run.lines.end());
    // The download's temporary file must be gone from TMPDIR after the failure.
    EXPECT_TRUE(test::entries(dir / "tmp").empty());
}

TEST(OfferHarness, RefusalForGoodEndsTheOffer) {
    TempDir dir;
    test::LoopbackServer service;
    service.server().Get("/api/config.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"yandexLink":"https://download.yandex.ru/Yandex.exe"})", "application/json");
    });
    service.start();
    // All three runs share one data folder, which is how the refusal carries over from one process
    // to the next.
    const std::map<std::string, std::string> env{{"XDG_DATA_HOME", dir / "data"}, {"DRAVNA_API", service.url() + "/api"}};

    auto before = test::runHarness({R"({"id":1,"call":"YandexOffer"})"}, env);
    EXPECT_EQ(before.lines, std::vector<std::string>{R"({"id":1,"result":{"show":true,"link":"https://download.yandex.ru/Yandex.exe"}})"});
    // The first argument declines and the second asks never to offer again, with the same link the
    // offer gave.
    auto refused = test::runHarness({R"({"id":2,"call":"YandexAnswer","args":[false,true,"https://download.yandex.ru/Yandex.exe"]})"}, env);
    EXPECT_EQ(refused.lines, std::vector<std::string>{R"({"id":2,"result":null})"});
    auto after = test::runHarness({R"({"id":3,"call":"YandexOffer"})"}, env);
    // After the refusal the offer is hidden, and its link is empty instead of the one the service
    // still serves.
    EXPECT_EQ(after.lines, std::vector<std::string>{R"({"id":3,"result":{"show":false,"link":""}})"});
}

}  // namespace
}  // namespace dravna
