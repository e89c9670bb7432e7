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
    std::string etag;             // the ETag header's value, "" when none
    std::string lastModified;     // the Last-Modified header's value, "" when none
    int retryAfter = -1;          // Retry-After in seconds, -1 when none or unreadable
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
    // Connecting and receiving the answer's head, per request; 0 leaves
    // libcurl's own connect limit and no head limit.
    std::chrono::milliseconds connectLimit{0};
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
    // A 429, or a 503 with Retry-After, of a package record or an archive is
    // asked again after Retry-After (at most politeCap), else after these
    // pauses in turn, once per pause.
    std::vector<std::chrono::milliseconds> politePauses{std::chrono::seconds(1), std::chrono::seconds(2),
                                                        std::chrono::seconds(4)};
    std::chrono::milliseconds politeCap{std::chrono::seconds(30)};
    // The proxy for an address, in libcurl's form; "" leaves libcurl's own
    // rule (the usual environment variables), "DIRECT" uses none.
    std::function<std::string(const std::string& url)> proxy;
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
// requireOk says, so the caller can tell a 404 from a failure. A 429 (or a
// 503 with Retry-After) is asked again after the client's polite pauses.
Result<HttpReply> httpGetReply(HttpClient client, const std::string& url, size_t limit = kBodyLimit);
// A POST of body as contentType, answered as httpGetReply answers. A redirect
// is an answer too: a body is never sent on to another address.
Result<HttpReply> httpPostReply(HttpClient client, const std::string& url, std::string_view body,
                                const std::string& contentType, size_t limit = kBodyLimit);

// Where one body can be fetched from: the same file at every address, the
// first tried first.
struct DownloadSources {
    std::vector<std::string> urls;
    // Called with the index of the address asked next after another failed.
    std::function<void(size_t)> onSwitch;
};

struct DownloadFailure {
    Error error;
    // Every address failed by its connection, its silence or a 5xx answer,
    // as far as the retries went.
    bool unreachable = false;
};

// A long body that survives a bad connection: a connection that drops,
// stalls, cannot be made in time, or a 5xx answer moves on to the next
// address (each round of the addresses after one of client.retryPauses),
// asking with Range and If-Range for the bytes not yet received. A server
// that answers the whole body again, a part of a changed file or a 416
// starts the body afresh. onStart is called for every answer that starts the
// body from its first byte (whatever was received before is void then) and
// for a final answer that is not a body. Other failures end it; after the
// retries the error is that of the last attempt. A part that starts
// elsewhere than asked fails with "файл скачался не полностью".
std::expected<void, DownloadFailure> httpDownloadFrom(const HttpClient& client, const DownloadSources& sources,
                                                      const BodyChunk& onChunk, const BodyStart& onStart);
// The same from one address.
Result<void> httpDownload(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                          const BodyStart& onStart);

}  // namespace dravna
