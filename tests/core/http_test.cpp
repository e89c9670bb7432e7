#include "base/http.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace dravna {
namespace {

// A redirect to a scheme the client refuses must name that address, whether
// redirects follow the usual rule or a rule of the caller's.
TEST(HttpRedirect, ARefusedSchemeNamesTheRefusedAddress) {
    test::LoopbackServer server;
    server.server().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    server.server().Get("/to-ftp", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x.zip");
    });
    server.server().Get("/hop", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(server.url() + "/to-file");
    });
    server.start();

    HttpClient byHand = catalogueClient();
    byHand.checkRedirect = [](const std::string&, int) -> Result<void> { return {}; };
    const struct {
        std::string path, refused;
    } cases[] = {
        {"/to-file", "file:///etc/passwd"},
        {"/to-ftp", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x.zip"},
        {"/hop", "file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        for (const HttpClient& client : {catalogueClient(), byHand}) {
            auto body = httpGetBody(client, server.url() + c.path);
            ASSERT_FALSE(body) << c.path;
            EXPECT_EQ(body.error().message(), "неверный адрес: " + c.refused) << c.path;
        }
    }
}

// A server that remembers which connection each request came over.
struct CountingServer {
    test::LoopbackServer server;
    std::mutex mu;
    std::set<int> peers;
    CountingServer() {
        server.server().set_keep_alive_max_count(1000);
        server.server().Get(R"(/n/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mu);
                peers.insert(req.remote_port);
            }
            res.set_content("body " + req.matches[1].str(), "text/plain");
        });
        server.start();
    }
    size_t connections() {
        std::lock_guard lock(mu);
        return peers.size();
    }
};

TEST(HttpPool, ConsecutiveRequestsOfOneClientAndItsCopiesShareAConnection) {
    CountingServer counting;
    const HttpClient client = packageClient();
    for (int i = 0; i < 5; ++i) {
        const HttpClient copy = client;
        auto body = httpGetBody(i % 2 ? copy : client, counting.server.url() + "/n/" + std::to_string(i));
        ASSERT_TRUE(body) << body.error().message();
        EXPECT_EQ(*body, "body " + std::to_string(i));
    }
    EXPECT_EQ(counting.connections(), 1u);
    // Another client has connections of its own.
    ASSERT_TRUE(httpGetBody(packageClient(), counting.server.url() + "/n/9"));
    EXPECT_EQ(counting.connections(), 2u);
}

TEST(HttpPool, ThreadsSharingAClientEachGetAConnectionOfTheirOwn) {
    CountingServer counting;
    const HttpClient client = packageClient();
    constexpr int kThreads = 8, kEach = 25;
    std::vector<int> wrong(kThreads, 0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    const std::string n = std::to_string(t * 1000 + i);
                    auto body = httpGetBody(client, counting.server.url() + "/n/" + n);
                    if (!body || *body != "body " + n) ++wrong[t];
                }
            });
    }
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    EXPECT_LE(counting.connections(), size_t(kThreads));
}

}  // namespace
}  // namespace dravna
