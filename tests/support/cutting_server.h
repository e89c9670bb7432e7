#pragma once

// A loopback server whose one body breaks off: the first `cuts` answers drop
// the connection once they have sent their share of the body (the n-th at
// n × 30 %, last at 90 %). With ranges it honours "Range: bytes=N-" with a
// 206; without, every answer is the whole body from its first byte.

#include <httplib.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace dravna::test {

class CuttingServer {
public:
    CuttingServer(std::string path, std::string body, int cuts, bool ranges)
        : path_(std::move(path)), body_(std::move(body)), cuts_(cuts), ranges_(ranges) {
        server_.server().Get(path_, [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server_.start();
    }

    std::string url() const { return server_.url() + path_; }
    std::string host() const { return "127.0.0.1"; }
    int port() const { return server_.port(); }
    // The Range header of every request ("" when none), in order.
    std::vector<std::string> ranges() {
        std::lock_guard lock(mu_);
        return asked_;
    }
    // Body bytes sent over all answers.
    size_t sent() {
        std::lock_guard lock(mu_);
        return sent_;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu_);
        const int n = static_cast<int>(asked_.size());
        asked_.push_back(req.get_header_value("Range"));
        const bool cut = n < cuts_;
        const size_t stop = cut ? body_.size() * std::min(3 * (n + 1), 9) / 10 : body_.size();
        size_t from = 0;
        if (ranges_ && req.ranges.size() == 1 && req.ranges[0].first >= 0)
            from = std::min<size_t>(static_cast<size_t>(req.ranges[0].first), body_.size());
        if (ranges_ && from > 0) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body_.size() - 1) +
                                                "/" + std::to_string(body_.size()));
        }
        // The part is cut here, so the library must not cut it again.
        const_cast<httplib::Request&>(req).ranges.clear();
        const size_t length = body_.size() - from;
        res.set_content_provider(length, "application/octet-stream",
                                 [this, from, stop](size_t offset, size_t, httplib::DataSink& sink) {
                                     const size_t at = from + offset;
                                     if (at >= stop) return false;
                                     const size_t n = std::min<size_t>(stop - at, 64 * 1024);
                                     {
                                         std::lock_guard lock(mu_);
                                         sent_ += n;
                                     }
                                     return sink.write(body_.data() + at, n);
                                 });
    }

    LoopbackServer server_;
    std::string path_, body_;
    int cuts_;
    bool ranges_;
    std::mutex mu_;
    std::vector<std::string> asked_;
    size_t sent_ = 0;
};

}  // namespace dravna::test
