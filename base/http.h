#pragma once

// GET requests over libcurl. The client value carries the time limit and the
// redirect rule, so tests can use a short limit or their own rule, and the
// pool of connections that its copies share.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/version.h"

namespace dravna {

inline constexpr std::string_view kUserAgent = "Dravna/" DRAVNA_VERSION " (+https://dravna.ru)";

struct HttpAnswer {
    long status = 0;
    std::string reason;           // the status line's text, e.g. "Not Found"
    int64_t declaredLength = -1;  // -1 when the server announced none
    std::string finalUrl;
    std::string contentRange;     // the Content-Range header's value, "" when none
};

// Open connections (one libcurl handle per request at a time, kept for the
// next request), DNS answers and TLS sessions, shared by the threads that use
// one client.
class HttpPool;
std::shared_ptr<HttpPool> newHttpPool();

struct HttpClient {
    // The whole request, redirects and body included.
    std::chrono::milliseconds timeout{20000};
    // A transfer that receives nothing for this long ends, whatever the
    // whole limit says (whole seconds, at least one).
    std::chrono::seconds stallLimit{30};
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
    // Copies of a client share it, so their requests reuse connections.
    std::shared_ptr<HttpPool> pool = newHttpPool();
    // When set, a running request stops as soon as it turns true.
    const std::atomic<bool>* abort = nullptr;
    // httpDownload's pauses before each retry of a broken transfer.
    std::vector<std::chrono::milliseconds> retryPauses{std::chrono::milliseconds(250), std::chrono::milliseconds(500),
                                                       std::chrono::milliseconds(1000)};
};

HttpClient catalogueClient();
HttpClient packageClient();

// Called once, before the first body byte (or at the end for an empty body).
using BodyStart = std::function<Result<void>(const HttpAnswer&)>;
// Called for each piece of the body; an error aborts the request with it.
using BodyChunk = std::function<Result<void>(std::string_view)>;

// Sends a GET with the program's User-Agent and streams the body. With
// requireOk, any status but 200 fails with "сервер ответил %d".
Result<HttpAnswer> httpGetWith(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                               const BodyStart& onStart = {});
// Bodies held in memory stop at this size unless the caller says otherwise.
inline constexpr size_t kBodyLimit = size_t(64) << 20;

// The whole body of a 200 answer. A body longer than limit, announced or
// received, fails with "сервер %s прислал слишком большой ответ".
Result<std::string> httpGetBody(const HttpClient& client, const std::string& url, size_t limit = kBodyLimit);

struct HttpReply {
    HttpAnswer answer;
    std::string body;  // a 200's body; other answers' bodies are dropped
};
// As httpGetBody, but every final status is an answer, whatever the client's
// requireOk says, so the caller can tell a 404 from a failure.
Result<HttpReply> httpGetReply(HttpClient client, const std::string& url, size_t limit = kBodyLimit);
// A POST of body as contentType, answered as httpGetReply answers. A redirect
// is an answer too: a body is never sent on to another address.
Result<HttpReply> httpPostReply(HttpClient client, const std::string& url, std::string_view body,
                                const std::string& contentType, size_t limit = kBodyLimit);

// A long body that survives a bad connection: a connection that drops or a
// 5xx answer is retried after each of client.retryPauses, asking with Range
// for the bytes not yet received; a server that answers the whole body again
// starts it afresh. onStart is called for every answer that starts the body
// from its first byte (whatever was received before is void then) and for a
// final answer that is not a body. Other failures are not retried; after the
// retries the error is that of the last attempt. A part that does not fit
// the bytes received fails with "файл скачался не полностью".
Result<void> httpDownload(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                          const BodyStart& onStart);

}  // namespace dravna
