#pragma once

// A loopback archive CDN: /healthz answers 200, /files/<name> serves one
// body with an ETag, honouring "Range: bytes=N-" by hand. Its faults: the
// first archive answer breaks off at 40 % (Cut) or goes silent there for
// three seconds (Stall), or every archive answer is a 503 (ServerError).

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace dravna::test {

enum class CdnFault { None, Cut, Stall, ServerError };

class TestCdn {
public:
    struct Asked {
        std::string path, range, ifRange;
    };

    TestCdn(std::string body, CdnFault fault) : body_(std::move(body)), fault_(fault) {
        server_.server().Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        server_.server().Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            answer(req, res);
        });
        server_.start();
    }
    ~TestCdn() {
        {
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

    int port() const { return server_.port(); }
    std::vector<Asked> asked() {
        std::lock_guard lock(mu_);
        return asked_;
    }
    // Another version of the file from now on; "" for no ETag.
    void publish(std::string body, std::string etag) {
        std::lock_guard lock(mu_);
        body_ = std::move(body);
        etag_ = std::move(etag);
    }
    // Honour If-Range (a 200 with the whole body when it names another
    // version); otherwise a range is served whatever If-Range says.
    void honourIfRange() { ifRange_ = true; }
    // From now on the archive answers are whole.
    void heal() {
        std::lock_guard lock(mu_);
        fault_ = CdnFault::None;
    }
    // Answer every request with a range 416.
    void refuseRanges() { refuse_ = true; }
    // Once an archive answer has begun, publish this version.
    void changeAfterFirst(std::string body, std::string etag) {
        std::lock_guard lock(mu_);
        next_ = {std::move(body), std::move(etag)};
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mu_);
        const bool first = asked_.empty();
        asked_.push_back({req.path, req.get_header_value("Range"), req.get_header_value("If-Range")});
        const std::string body = body_, etag = etag_;
        if (first && !next_.first.empty()) {
            body_ = next_.first;
            etag_ = next_.second;
        }
        const CdnFault fault = fault_;
        if (fault == CdnFault::ServerError) {
            res.status = 503;
            return;
        }
        const bool ranged = req.ranges.size() == 1 && req.ranges[0].first > 0;
        const size_t rangeFirst = ranged ? static_cast<size_t>(req.ranges[0].first) : 0;
        const_cast<httplib::Request&>(req).ranges.clear();  // the part is cut here
        if (ranged && refuse_) {
            res.status = 416;
            return;
        }
        size_t from = 0;
        if (ranged && (!ifRange_ || req.get_header_value("If-Range") == etag)) {
            from = std::min(rangeFirst, body.size());
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                                                std::to_string(body.size()));
        }
        if (!etag.empty()) res.set_header("ETag", etag);
        const size_t stop = first && fault != CdnFault::None ? body.size() * 4 / 10 : body.size();
        res.set_content_provider(body.size() - from, "application/zip",
                                 [this, body, from, stop, fault](size_t offset, size_t, httplib::DataSink& sink) {
                                     const size_t at = from + offset;
                                     if (at >= stop) {
                                         if (fault == CdnFault::Stall) {
                                             std::unique_lock wait(mu_);
                                             changed_.wait_for(wait, std::chrono::seconds(3), [this] { return stopping_; });
                                         }
                                         return false;
                                     }
                                     return sink.write(body.data() + at, std::min<size_t>(stop - at, 16 * 1024));
                                 });
    }

    std::mutex mu_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::string body_;
    std::string etag_ = "\"v1\"";
    std::pair<std::string, std::string> next_;
    CdnFault fault_;
    bool ifRange_ = false, refuse_ = false;
    std::vector<Asked> asked_;
    LoopbackServer server_;  // last: stops before the data its handlers read
};

}  // namespace dravna::test
