/*
 * Puts the demo world on a cpp-httplib server: catalogue documents, package records, download
 * redirects, archive files, pictures and a publish route. Handlers keep references into one Served
 * object. Routes that read what publishing changes hold a shared lock on Served::Lock. The publish
 * route holds it exclusively, so a reader never sees a release half added.
 */
#include "demo/server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace dravna::demo {

static constexpr const char* kJson = "application/json; charset=utf-8";
static constexpr size_t kChunk = 64 * 1024;

static std::string lowered(std::string s) {
    // Each byte is cast to unsigned char before std::tolower, because a negative char value is
    // undefined there; bytes of multi-byte UTF-8 letters pass through unchanged.
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

static void notFound(httplib::Response& res) {
    res.status = 404;
    res.set_content(R"({"detail":"Not found."})", kJson);
}

// Looks a key up in a map of answers; a miss is a 404.
static void answer(const std::map<std::string, std::string>& from, const std::string& key, const char* type,
                   httplib::Response& res) {
    const auto it = from.find(key);
    if (it == from.end()) return notFound(res);
    res.set_content(it->second, type);
}

static void serveArchive(const std::string& bytes, int throttleMs, httplib::Response& res) {
    // httplib calls the provider again and again with the offset reached and the bytes still left.
    // Writing at most kChunk per call is what puts the throttle pause after each 64 KiB: a 150 KiB
    // archive goes out as 64, 64 and 22 KiB. A failed write returns false, which ends the
    // transfer.
    res.set_content_provider(bytes.size(), "application/zip",
                             [&bytes, throttleMs](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const size_t n = std::min(kChunk, length);
                                 if (!sink.write(bytes.data() + offset, n)) return false;
                                 if (throttleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(throttleMs));
                                 return true;
                             });
}

static void logRequests(httplib::Server& server, const ServeOptions& options) {
    if (!options.Log) return;
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });
}

void addCdnRoutes(httplib::Server& server, Served& served, const ServeOptions& options) {
    server.Get("/healthz", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    // An archive's bytes never change once added, so they stream without the lock.
    server.Get(R"(/files/([^/]+\.zip))", [&served, options](const httplib::Request& req, httplib::Response& res) {
        const std::shared_lock reading(served.Lock);
        // The first group is the file name with its .zip, which is how Archives is keyed.
        const auto it = served.Repo.Archives.find(req.matches[1]);
        if (it == served.Repo.Archives.end()) return notFound(res);
        serveArchive(it->second, options.ThrottleMs, res);
    });
    logRequests(server, options);
}

void addRoutes(httplib::Server& server, Served& served, const ServeOptions& options) {
    // These are references, not copies, so the handlers below see releases that publishNewer adds
    // to served.Repo later.
    const Repository& repo = served.Repo;
    const World& world = repo.Catalogue;
    std::shared_mutex& lock = served.Lock;
    const std::string api(kCatalogue);
    server.Get(api + "/games.json", [&world](const httplib::Request&, httplib::Response& res) {
        res.set_content(world.GamesDoc, kJson);
    });
    server.Get(api + "/config.json", [&world](const httplib::Request&, httplib::Response& res) {
        res.set_content(world.ConfigDoc, kJson);
    });
    // Mods documents, records and the list of archives change when a release
    // is published; everything else stays as built.
    server.Get(api + R"(/mods/([^/]+)\.json)", [&world, &lock](const httplib::Request& req, httplib::Response& res) {
        const std::shared_lock reading(lock);
        answer(world.ModsDocs, req.matches[1], kJson, res);
    });
    // Names are matched without regard to letter case, as the real repository does.
    server.Get(R"(/api/experimental/package/([^/]+)/([^/]*)/)", [&repo, &lock](const httplib::Request& req, httplib::Response& res) {
        const std::shared_lock reading(lock);
        // The key is namespace, dash, name, lower-cased: /api/experimental/package/Foo/Bar/ looks
        // up "foo-bar", so a record is found only under a lower-case key. The name part may be
        // empty.
        answer(repo.Records, lowered(std::string(req.matches[1]) + "-" + std::string(req.matches[2])), kJson, res);
    });
    // Like the real repository: the download address sends the client on to
    // the file server, the CDN that "?cdn=" names when it knows it.
    server.Get(R"(/package/download/([^/]+)/([^/]+)/([^/]+)/)", [&repo, &lock, options](const httplib::Request& req, httplib::Response& res) {
        // Namespace, name and version make the file name, so Foo/Bar/1.2.0 gives
        // "Foo-Bar-1.2.0.zip"; unlike records, this lookup keeps letter case.
        const std::string file = std::string(req.matches[1]) + "-" + std::string(req.matches[2]) + "-" + std::string(req.matches[3]) + ".zip";
        const std::shared_lock reading(lock);
        if (!repo.Archives.contains(file)) return notFound(res);
        // With no CDN set, the archive comes from this server's own /files/ route, added by
        // addCdnRoutes below.
        if (options.MainCdn.empty()) return res.set_redirect(repo.Base + "/files/" + file, 302);
        const std::string asked = req.get_param_value("cdn");
        // Only a value equal to MirrorCdn picks the mirror; any other value goes to the main CDN.
        const std::string& cdn = asked == options.MirrorCdn ? options.MirrorCdn : options.MainCdn;
        res.set_redirect("http://" + cdn + "/files/" + file, 302);
    });
    addCdnRoutes(server, served, options);
    server.Post(R"(/demo/publish/([^/]+)/([^/]+)/)", [&served](const httplib::Request& req, httplib::Response& res) {
        // Exclusive: it waits for every reader of Repo to finish and holds new readers off until
        // the release is in.
        const std::unique_lock writing(served.Lock);
        auto record = publishNewer(served.Repo, std::string(req.matches[1]) + "-" + std::string(req.matches[2]));
        if (!record) {
            res.status = 404;
            return res.set_content(record.error().message(), "text/plain; charset=utf-8");
        }
        res.set_content(*record, kJson);
    });
    server.Get(R"(/art/(.+))", [&world](const httplib::Request& req, httplib::Response& res) {
        answer(world.Pictures, req.matches[1], "image/svg+xml", res);
    });
    logRequests(server, options);
}

}  // namespace dravna::demo
