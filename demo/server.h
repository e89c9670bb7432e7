#pragma once

// The demo world's HTTP routes on a cpp-httplib server.

#include <httplib.h>

#include <shared_mutex>

#include "demo/repository.h"

namespace dravna::demo {

struct ServeOptions {
    int ThrottleMs = 0;  // pause after each 64 KiB of an archive, so progress can be watched
    bool Log = false;    // one line per request on standard error
    // The archive CDNs ("host:port"), as the repository's download address
    // knows them: the main one, where it sends by default, and the mirror
    // that "?cdn=" names. Empty: archives come from the repository itself.
    std::string MainCdn;
    std::string MirrorCdn;
};

// What the world serves, and the lock that lets a release be published while
// answers are being served.
struct Served {
    Repository Repo;
    std::shared_mutex Lock;
};

// Besides the catalogue and the repository, one control route for tests and
// manual tries: POST /demo/publish/<Namespace>/<Name>/ publishes a newer
// release of that package (see publishNewer) and answers its record; an
// unknown package gets 404. What is served must outlive the server.
void addRoutes(httplib::Server& server, Served& served, const ServeOptions& options);

// An archive CDN: GET /healthz, and the archives under /files/.
void addCdnRoutes(httplib::Server& server, Served& served, const ServeOptions& options);

}  // namespace dravna::demo
