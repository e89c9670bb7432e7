/*
 * Serves fixed installer-like responses from a loopback HTTP server for the partner download
 * tests, and builds an HttpClient that maps the vendor host names and one look-alike name to that
 * server. Routes cover a full installer larger than the download buffer, a tiny body, an HTML
 * page, a 404, chains of redirects between vendor hosts, redirects to a mixed-case subdomain and
 * to the look-alike, a truncated body, a chunked body and a slowly paced one. The installer
 * handler records the last User-Agent under a mutex, since it runs on the server's threads while
 * tests read it. The server starts at the end of the constructor, after every route is registered.
 */
#pragma once

// A loopback server that answers under the vendor's host names (pinned to
// 127.0.0.1 in the client) and one look-alike host.

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/http.h"
#include "offer/download.h"
#include "support/test_support.h"

namespace dravna::test {

// The client maps all three names to loopback; the look-alike contains the vendor's name without
// being one of its domains.
inline const std::string kVendorHost = "downloads.yandex.ru";
inline const std::string kVendorSubdomainHost = "cdn.yandex.net";
inline const std::string kLookAlikeHost = "evilyandex.ru";

class PartnerServer {
public:
    // More than the download's 256 KiB buffer, so it takes several pieces.
    std::string installer = std::string(300 * 1024, 'x') + "end";

    PartnerServer() {
        // Routes must be registered here, before the start call at the end of the constructor.
        auto& s = loopback_.server();
        s.Get("/Yandex.exe", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mu_);
            const auto ua = req.headers.find("User-Agent");
            // Each installer request overwrites the stored value, and a request without the header
            // stores an empty string.
            userAgent_ = ua == req.headers.end() ? "" : ua->second;
            res.set_content(installer, "application/octet-stream");
        });
        s.Get("/setup.EXE", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("MZ", "application/octet-stream");
        });
        s.Get("/browser", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>скачайте браузер</html>", "text/html");
        });
        s.Get("/missing.exe", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // /r/N redirects N times, alternating between two vendor hosts.
        s.Get(R"(/r/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            // The captured number is how many redirects remain. For example, /r/3 goes to the
            // subdomain host's /r/2, then to the main host's /r/1, then to the main host's
            // /Yandex.exe.
            const int left = std::stoi(req.matches[1]);
            const std::string& host = left % 2 ? kVendorSubdomainHost : kVendorHost;
            res.set_redirect(left <= 1 ? at(kVendorHost, "/Yandex.exe") : at(host, "/r/" + std::to_string(left - 1)));
        });
        s.Get("/to-subdomain", [this](const httplib::Request&, httplib::Response& res) {
            // Mixed letter case in the host, so whatever checks the redirect must compare host
            // names without regard to case.
            res.set_redirect(at("Cdn.Yandex.NET", "/Yandex.exe"));
        });
        s.Get("/to-look-alike", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(at(kLookAlikeHost, "/Yandex.exe"));
        });
        // Announces 1000 bytes, sends 500 and drops the connection.
        s.Get("/short.exe", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
                // Every call after the first piece returns false, which stops the body short of
                // the announced 1000 bytes.
                if (offset > 0) return false;
                sink.write(std::string(500, 'x').data(), 500);
                return true;
            });
        });
        // No announced size: chunked transfer.
        s.Get("/unsized.exe", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                // offset counts the bytes already sent, so calls at 0, 1000 and 2000 each write a
                // chunk and the call at 3000 ends the body.
                if (offset >= 3000) {
                    sink.done();
                    return true;
                }
                sink.write(std::string(1000, 'u').data(), 1000);
                return true;
            });
        });
        // A sized body paced out over about half a second.
        s.Get("/slow.exe", [](const httplib::Request&, httplib::Response& res) {
            // Each call sleeps 50 ms and sends one 32 KiB piece, so the ten pieces of kSlowSize
            // take about 500 ms.
            res.set_content_provider(kSlowSize, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sink.write(std::string(kSlowPiece, 's').data(), kSlowPiece);
                return true;
            });
        });
        loopback_.start();
    }

    static constexpr size_t kSlowPiece = 32 * 1024;
    static constexpr size_t kSlowSize = 10 * kSlowPiece;

    // Always plain http with the loopback port; the host is only a name for the client's resolve
    // list to map.
    std::string at(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(loopback_.port()) + path;
    }
    std::string vendor(const std::string& path) const { return at(kVendorHost, path); }
    int port() const { return loopback_.port(); }
    std::string lastUserAgent() {
        std::lock_guard lock(mu_);
        return userAgent_;
    }

    // The partner client with every test host pinned to the loopback server.
    HttpClient client() const {
        // Starts from the production partner client so its other settings stay, then shortens the
        // retry pauses to a few milliseconds.
        HttpClient c = partnerClient();
        c.timeout = std::chrono::seconds(20);
        c.retryPauses = {std::chrono::milliseconds(1), std::chrono::milliseconds(2), std::chrono::milliseconds(4)};
        for (const auto& host : {kVendorHost, kVendorSubdomainHost, kLookAlikeHost})
            c.resolve.push_back(host + ":" + std::to_string(loopback_.port()) + ":127.0.0.1");
        return c;
    }

private:
    // Guards userAgent_, which the server's thread writes and the test reads.
    std::mutex mu_;
    std::string userAgent_;
    LoopbackServer loopback_;
};

// Lists the names directly inside dir, so tests can check that no temporary file was left;
// directory_iterator throws if dir does not exist.
inline std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

}  // namespace dravna::test
