#include "core/http.h"

#include <gtest/gtest.h>

#include <httplib.h>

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

}  // namespace
}  // namespace dravna
