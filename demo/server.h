#pragma once

// The demo world's HTTP routes on a cpp-httplib server.

#include <httplib.h>

#include "demo/repository.h"

namespace dravna::demo {

struct ServeOptions {
    int ThrottleMs = 0;  // pause after each 64 KiB of an archive, so progress can be watched
    bool Log = false;    // one line per request on standard error
};

// The repository must outlive the server.
void addRoutes(httplib::Server& server, const Repository& repo, const ServeOptions& options);

}  // namespace dravna::demo
