/*
 * Runs an in-process HTTP server that stands in for a package repository during install tests. It
 * serves package records as JSON under the experimental package API path, archives under /files/,
 * and a redirect target under /moved/. Every request first passes a pre-routing hook that logs its
 * path and peer and wakes any waiter, then falls through to the routes. Tests set packages and
 * misbehaviours through add, serve, rawRecord and slowRecord, all keyed by the lower-cased
 * "ns-name", and read back requests, connections and peak concurrency. One mutex guards every map
 * and counter, and one condition variable serves both waitForRequest and release().
 */
#include "fake_repo.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <httplib.h>

#include "base/json.h"

namespace dravna::test {

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// would be undefined. Only single bytes are folded, so this ignores case for ASCII letters alone.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

FakeRepo::FakeRepo() {
    auto& s = server_.server();
    // Returning Unhandled lets the request go on to the routes below, so every path is logged,
    // including ones that end in 404.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard lock(mu_);
        requests_.push_back(req.path);
        // Peers are keyed by address and port, so several requests over one kept-alive connection
        // count as one in connections().
        peers_.insert(req.remote_addr + ":" + std::to_string(req.remote_port));
        changed_.notify_all();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // For example, /api/experimental/package/Ns/Mod/ gives fullName "Ns-Mod", which is looked up
    // lower-cased as "ns-mod".
    s.Get(R"(/api/experimental/package/([^/]*)/([^/]*)/)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string fullName = req.matches[1].str() + "-" + req.matches[2].str();
        std::unique_lock lock(mu_);
        // inFlight_ counts record handlers that have entered but not yet passed the pause, and
        // mostInFlight_ keeps its peak.
        mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
        if (auto pause = pauses_.find(lower(fullName)); pause != pauses_.end()) {
            const auto wake = std::chrono::steady_clock::now() + pause->second;
            // wait_until releases mu_ while it waits, so other record handlers can enter and raise
            // inFlight_. This is what lets mostInFlight exceed one. The wait ends at the deadline
            // or as soon as release() has run.
            changed_.wait_until(lock, wake, [&] { return released_; });
        }
        --inFlight_;
        // A raw body set for a name wins over any package added under that name.
        if (auto it = raw_.find(lower(fullName)); it != raw_.end())
            return res.set_content(it->second, "application/json");
        // find takes no lock of its own, so it is called here while mu_ is still held.
        const FakePackage* p = find(fullName);
        if (!p) {
            res.status = 404;
            return;
        }
        std::string deps;
        // Dependencies are joined with commas, each encoded as a JSON string, e.g.
        // ["Ns-Lib-1.0.0"].
        for (const auto& d : p->deps) deps += (deps.empty() ? "" : ",") + encodeJson(d);
        // download_url points back at this server's /files/ route, so following a record leads
        // straight to the archive handler below.
        res.set_content("{\"namespace\":" + encodeJson(p->ns) + ",\"name\":" + encodeJson(p->name) +
                            ",\"owner\":\"x\",\"latest\":{\"version_number\":" + encodeJson(p->version) +
                            ",\"download_url\":" + encodeJson(archiveUrl(p->ns + "-" + p->name)) +
                            ",\"dependencies\":[" + deps + "]}}",
                        "application/json");
    });
    s.Get(R"(/files/(.*)\.zip)", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mu_);
        const FakePackage* p = find(req.matches[1].str());
        // find lower-cases the name itself, but the serving_ lookup must do so here, because its
        // keys were stored lower-cased.
        const auto how = serving_.find(lower(req.matches[1].str()));
        const Serve mode = how == serving_.end() ? Serve::Normal : how->second;
        if (!p || mode == Serve::NotFound) {
            res.status = 404;
            return;
        }
        // Hold has no deadline. It ends only when release() runs, which the destructor also calls.
        if (mode == Serve::Hold) changed_.wait(lock, [&] { return released_; });
        // The body is shared because the content providers below run after this handler returns
        // and the lock is dropped. Each lambda keeps its own reference alive.
        auto body = std::make_shared<std::string>(p->archive);
        switch (mode) {
        case Serve::Normal:
        case Serve::Hold:
        // NotFound has already returned with a 404 above. It is listed only so the switch names
        // every mode.
        case Serve::NotFound: res.set_content(*body, "application/zip"); return;
        // The redirect target is answered by the /moved/ route, which serves the same archive
        // bytes.
        case Serve::Redirect: res.set_redirect("/moved/" + req.matches[1].str() + ".zip"); return;
        case Serve::Chunked:
            // The body is sent without a declared length, in pieces of at most 1000 bytes. The
            // provider signals the end with done() once the offset reaches the size.
            res.set_chunked_content_provider("application/zip", [body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return sink.write(body->data() + offset, std::min<size_t>(1000, body->size() - offset));
            });
            return;
        case Serve::Trickle:
            res.set_content_provider(body->size(), "application/zip",
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Each call sleeps 25 ms and then writes up to 1024
                                         // bytes. A 100 KiB archive therefore takes 100 calls,
                                         // about 2.5 s.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(25));
                                         return sink.write(body->data() + offset,
                                                           std::min<size_t>(1024, body->size() - offset));
                                     });
            return;
        case Serve::DropHalfway:
            res.set_content_provider(body->size(), "application/zip",
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The full length is declared, but only the first half is
                                         // written. On the next call the offset is at least half
                                         // the size, so returning false ends the connection short.
                                         // For a 1000-byte archive, 500 bytes arrive and then the
                                         // connection drops.
                                         if (offset >= body->size() / 2) return false;
                                         return sink.write(body->data(), body->size() / 2);
                                     });
            return;
        }
    });
    s.Get(R"(/moved/(.*)\.zip)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu_);
        if (const FakePackage* p = find(req.matches[1].str())) res.set_content(p->archive, "application/zip");
        else res.status = 404;
    });
    // One connection may carry up to 1000 requests, which lets connections() show reuse.
    s.set_keep_alive_max_count(1000);
    server_.start();
}

// The caller must hold mu_, because this reads packages_ without locking.
const FakePackage* FakeRepo::find(const std::string& fullName) const {
    auto it = packages_.find(lower(fullName));
    return it == packages_.end() ? nullptr : &it->second;
}

void FakeRepo::add(FakePackage package) {
    std::lock_guard lock(mu_);
    const std::string key = lower(package.ns + "-" + package.name);
    packages_[key] = std::move(package);
}

void FakeRepo::serve(const std::string& fullName, Serve how) {
    std::lock_guard lock(mu_);
    serving_[lower(fullName)] = how;
}

void FakeRepo::rawRecord(const std::string& fullName, std::string body) {
    std::lock_guard lock(mu_);
    raw_[lower(fullName)] = std::move(body);
}

void FakeRepo::slowRecord(const std::string& fullName, std::chrono::milliseconds pause) {
    std::lock_guard lock(mu_);
    pauses_[lower(fullName)] = pause;
}

int FakeRepo::mostInFlight() {
    std::lock_guard lock(mu_);
    return mostInFlight_;
}

size_t FakeRepo::connections() {
    std::lock_guard lock(mu_);
    return peers_.size();
}

bool FakeRepo::waitForRequest(const std::string& path) {
    std::unique_lock lock(mu_);
    // Gives up after 20 s and returns false. The predicate is checked on each notify from the
    // pre-routing hook.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
        return std::find(requests_.begin(), requests_.end(), path) != requests_.end();
    });
}

void FakeRepo::release() {
    std::lock_guard lock(mu_);
    // released_ is never reset. After release(), every later Hold request and record pause answers
    // at once.
    released_ = true;
    changed_.notify_all();
}

std::vector<std::string> FakeRepo::requests() {
    std::lock_guard lock(mu_);
    return requests_;
}

}  // namespace dravna::test
