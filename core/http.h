#pragma once

// GET requests over libcurl. The client value carries the time limit and the
// redirect rule, so tests can use a short limit or their own rule.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/settings.h"

namespace dravna {

struct HttpAnswer {
    long status = 0;
    std::string reason;           // the status line's text, e.g. "Not Found"
    int64_t declaredLength = -1;  // -1 when the server announced none
    std::string finalUrl;
};

struct HttpClient {
    // The whole request, redirects and body included.
    std::chrono::milliseconds timeout{20000};
    // Followed by the client's usual rule when checkRedirect is empty.
    int maxRedirects = 9;
    // When set, redirects are followed by hand: called with each target and
    // the number of requests made so far, before the next request; an error
    // stops the chain with that error.
    std::function<Result<void>(const std::string& target, int requests)> checkRedirect;
    // When false, any final status reaches onStart instead of failing.
    bool requireOk = true;
    std::string userAgent{kUserAgent};
    // Extra name-to-address pins in libcurl's "host:port:address" form.
    std::vector<std::string> resolve;
};

HttpClient catalogueClient();
HttpClient packageClient();
// The partner installer download: 600 s, redirects by hand (defined in offer/).
HttpClient partnerClient();

// Called once, before the first body byte (or at the end for an empty body).
using BodyStart = std::function<Result<void>(const HttpAnswer&)>;
// Called for each piece of the body; an error aborts the request with it.
using BodyChunk = std::function<Result<void>(std::string_view)>;

// Sends a GET with the program's User-Agent and streams the body. With
// requireOk, any status but 200 fails with "сервер ответил %d".
Result<HttpAnswer> httpGetWith(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                               const BodyStart& onStart = {});
// The whole body of a 200 answer.
Result<std::string> httpGetBody(const HttpClient& client, const std::string& url);

}  // namespace dravna
