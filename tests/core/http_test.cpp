/*
 * Exercises the HTTP helpers against loopback servers. The tests cover refused redirect schemes,
 * connection reuse within one client and its copies, separate connections per thread, and proxy
 * choice from the environment or from a per-client rule. Servers record what they saw under a
 * mutex, because handlers run on server threads while the test thread reads the results.
 */
#include "base/http.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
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
        // The file scheme, and the ftp scheme at 65, are the targets the client must refuse.
        res.set_redirect("file:///etc/passwd");
    });
    server.server().Get("/to-ftp", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x.zip");
    });
    server.server().Get("/hop", [&](const httplib::Request&, httplib::Response& res) {
        // A first hop over http that is itself allowed and leads to the refused file address.
        res.set_redirect(server.url() + "/to-file");
    });
    server.start();

    HttpClient byHand = catalogueClient();
    // This rule accepts every hop, so the refusal below must come from the scheme check, which
    // applies even with a caller's rule.
    byHand.checkRedirect = [](const std::string&, int) -> Result<void> { return {}; };
    const struct {
        std::string path, refused;
    } cases[] = {
        {"/to-file", "file:///etc/passwd"},
        {"/to-ftp", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x.zip"},
        {"/hop", "file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        // Each case runs once with the default redirect rule and once with the accept-all rule.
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
    // Each TCP connection has its own client port, so the number of distinct remote ports counts
    // connections.
    std::set<int> peers;
    CountingServer() {
        // A high keep-alive limit stops the server from closing a connection after a few requests,
        // which would inflate the count.
        server.server().set_keep_alive_max_count(1000);
        // The captured digits are echoed back, so each reply can be matched to its request.
        server.server().Get(R"(/n/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The lock is needed because handlers run on the server's threads while
                // connections() is read from the test thread.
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
        // Odd iterations use a fresh copy and even ones the original. All five requests landing on
        // one connection shows that copies share the pool.
        auto body = httpGetBody(i % 2 ? copy : client, counting.server.url() + "/n/" + std::to_string(i));
        ASSERT_TRUE(body) << body.error().message();
        EXPECT_EQ(*body, "body " + std::to_string(i));
    }
    EXPECT_EQ(counting.connections(), 1u);
    // Another client has connections of its own.
    ASSERT_TRUE(httpGetBody(packageClient(), counting.server.url() + "/n/9"));
    // A separately made client opens its own connection, which brings the count to 2.
    EXPECT_EQ(counting.connections(), 2u);
}

TEST(HttpPool, ThreadsSharingAClientEachGetAConnectionOfTheirOwn) {
    CountingServer counting;
    const HttpClient client = packageClient();
    constexpr int kThreads = 8, kEach = 25;
    // Each thread counts failures only in its own slot, so no lock is needed.
    std::vector<int> wrong(kThreads, 0);
    {
        // The jthreads join when this block ends, so all requests finish before the checks.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    // t * 1000 + i keeps every thread's numbers distinct. For example, thread 3's
                    // fifth request is 3004, so a reply meant for another thread would be counted
                    // as wrong.
                    const std::string n = std::to_string(t * 1000 + i);
                    auto body = httpGetBody(client, counting.server.url() + "/n/" + n);
                    if (!body || *body != "body " + n) ++wrong[t];
                }
            });
    }
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    // At most one connection per thread. Fewer is allowed because connections can be reused after
    // a thread returns one.
    EXPECT_LE(counting.connections(), size_t(kThreads));
}

}  // namespace
}  // namespace dravna

namespace dravna {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // old_ stays empty when the variable was unset, so the destructor removes it rather than
        // setting it to an empty value.
        if (const char* old = std::getenv(name)) old_ = old;
        put(name, value);
    }
    ~ScopedEnv() { put(name_, old_ ? old_->c_str() : nullptr); }

private:
    // nullptr removes the variable.
    static void put(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value ? value : "");  // an empty value removes it on Windows
#else
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
#endif
    }

    // Only the pointer is kept, so the name passed in must outlive the object. The tests pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// On Linux the usual variables name the proxy: a loopback proxy sees every
// request, records, archives and the catalogue alike, in the absolute form
// that a proxy is asked in.
TEST(HttpProxy, TheEnvironmentsProxyCarriesEveryRequest) {
    test::LoopbackServer proxy;
    std::mutex mu;
    std::vector<std::string> targets;
    proxy.server().Get(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        targets.push_back(req.target);
        res.set_content("через прокси", "text/plain");
    });
    proxy.start();
    // Both spellings of no_proxy are removed so that no exclusion list lets a request bypass the
    // proxy.
    const ScopedEnv set("http_proxy", proxy.url().c_str());
    const ScopedEnv noBypass("no_proxy", nullptr);
    const ScopedEnv noBypassUpper("NO_PROXY", nullptr);

    // The example.invalid hosts cannot resolve, so a body can arrive only through the proxy.
    auto body = httpGetBody(catalogueClient(), "http://service.example.invalid/games.json");
    ASSERT_TRUE(body) << body.error().message();
    EXPECT_EQ(*body, "через прокси");
    auto reply = httpGetReply(catalogueClient(), "http://repo.example.invalid/api/experimental/package/Ns/A/");
    ASSERT_TRUE(reply) << reply.error().message();
    std::string archive;
    auto done = httpDownload(packageClient(), "http://cdn.example.invalid/files/a.zip",
                             [&](std::string_view piece) -> Result<void> {
                                 archive.append(piece);
                                 return {};
                             },
                             {});
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(archive, "через прокси");
    // Handlers have returned by now, but the lock matches the writer's.
    std::lock_guard lock(mu);
    // The proxy sees the full absolute URL as the request target, not just the path.
    EXPECT_EQ(targets, (std::vector<std::string>{"http://service.example.invalid/games.json",
                                                 "http://repo.example.invalid/api/experimental/package/Ns/A/",
                                                 "http://cdn.example.invalid/files/a.zip"}));
}

// The system's own proxy rule (Windows' Internet settings) overrides the
// variables for each address: a named proxy, or none.
TEST(HttpProxy, TheClientsProxyRuleDecidesPerAddress) {
    test::LoopbackServer proxy, direct;
    std::atomic<int> viaProxy = 0;
    proxy.server().Get(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
        ++viaProxy;
        res.set_content("proxy", "text/plain");
    });
    direct.server().Get("/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("direct", "text/plain"); });
    proxy.start();
    direct.start();
    // Port 1 on loopback has no listener, so any request that used the environment's proxy would
    // fail.
    const ScopedEnv set("http_proxy", "http://127.0.0.1:1");  // would fail if used
    HttpClient client = catalogueClient();
    std::vector<std::string> asked;
    // The rule gets the full URL and answers either host:port of a proxy or "DIRECT".
    client.proxy = [&](const std::string& url) -> std::string {
        asked.push_back(url);
        return url.find("example.invalid") != std::string::npos ? "127.0.0.1:" + std::to_string(proxy.port()) : "DIRECT";
    };
    EXPECT_EQ(httpGetBody(client, "http://mods.example.invalid/x").value_or("failed"), "proxy");
    EXPECT_EQ(httpGetBody(client, direct.url() + "/a").value_or("failed"), "direct");
    // Only the example.invalid request went through the proxy.
    EXPECT_EQ(viaProxy, 1);
    // The rule is asked exactly once per request, with that request's URL.
    EXPECT_EQ(asked, (std::vector<std::string>{"http://mods.example.invalid/x", direct.url() + "/a"}));
}

}  // namespace
}  // namespace dravna
