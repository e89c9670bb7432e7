#include "base/http.h"

#include "base/url.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <curl/curl.h>

namespace dravna {

HttpClient catalogueClient() { return HttpClient{}; }

HttpClient packageClient() {
    HttpClient client;
    client.timeout = std::chrono::seconds(600);
    client.connectLimit = std::chrono::seconds(10);
    return client;
}

namespace {

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Idle handles beyond this many are closed with their connections.
constexpr size_t kIdleHandles = 8;

}  // namespace

// Every handle keeps its own connections open for the next request, so a
// handle serves one request at a time and goes back to the pool afterwards.
// libcurl does not support sharing connections between threads, only DNS
// answers and TLS sessions, which the share object holds under its locks.
class HttpPool {
public:
    HttpPool() {
        initCurlOnce();
        share_ = curl_share_init();
        if (!share_) return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    ~HttpPool() {
        for (CURL* c : idle_) curl_easy_cleanup(c);  // before the share they use
        if (share_) curl_share_cleanup(share_);
    }
    HttpPool(const HttpPool&) = delete;
    HttpPool& operator=(const HttpPool&) = delete;

    CURL* take() {
        {
            std::lock_guard guard(mu_);
            if (!idle_.empty()) {
                CURL* c = idle_.back();
                idle_.pop_back();
                return c;
            }
        }
        return curl_easy_init();
    }
    void give(CURL* c) {
        {
            std::lock_guard guard(mu_);
            if (idle_.size() < kIdleHandles) {
                idle_.push_back(c);
                return;
            }
        }
        curl_easy_cleanup(c);
    }
    CURLSH* share() const { return share_; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<HttpPool*>(self)->locks_[static_cast<size_t>(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<HttpPool*>(self)->locks_[static_cast<size_t>(data)].unlock();
    }

    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    std::mutex mu_;
    std::vector<CURL*> idle_;
};

std::shared_ptr<HttpPool> newHttpPool() { return std::make_shared<HttpPool>(); }

namespace {

// A handle that only this request uses, back to its pool when dropped.
class Handle {
public:
    explicit Handle(std::shared_ptr<HttpPool> pool)
        : pool_(pool ? std::move(pool) : newHttpPool()), curl_(pool_->take()) {}
    ~Handle() {
        if (curl_) pool_->give(curl_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    CURL* get() const { return curl_; }
    CURLSH* share() const { return pool_->share(); }

private:
    std::shared_ptr<HttpPool> pool_;
    CURL* curl_;
};

std::string hostOf(const std::string& url) {
    auto parts = splitAddress(url);
    return parts ? parts->host : "";
}

Error curlError(CURLcode code, const std::string& url) {
    const std::string host = hostOf(url);
    switch (code) {
    case CURLE_COULDNT_CONNECT: return Error::msg("не удалось подключиться к " + host + " (соединение отклонено)");
    case CURLE_COULDNT_RESOLVE_HOST: return Error::msg("не найден сервер " + host);
    case CURLE_COULDNT_RESOLVE_PROXY: return Error::msg("не найден прокси-сервер");
    case CURLE_OPERATION_TIMEDOUT: return Error::msg("сервер " + host + " не ответил вовремя");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return Error::msg("неверный адрес: " + url);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return Error::msg("ошибка защищённого соединения с " + host);
    case CURLE_GOT_NOTHING: return Error::msg("сервер " + host + " закрыл соединение без ответа");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return Error::msg("соединение с " + host + " оборвалось");
    case CURLE_OUT_OF_MEMORY: return Error::msg("не хватает памяти");
    default: break;
    }
    return Error::msg("ошибка сети при обращении к " + host + " (код " + std::to_string(static_cast<int>(code)) + ")");
}

// A connection lost after it was made: worth asking again.
bool isDropped(CURLcode code) {
    return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
           code == CURLE_GOT_NOTHING || code == CURLE_HTTP2_STREAM;
}

// No connection to the server could be made: another server may do.
bool isUnreachable(CURLcode code) {
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_SSL_CONNECT_ERROR;
}

// "120" or an HTTP date; -1 when neither.
int retryAfterSeconds(const std::string& value) {
    if (value.empty()) return -1;
    if (value.find_first_not_of("0123456789") == std::string::npos)
        return value.size() > 6 ? 999999 : std::stoi(value);
    const time_t at = curl_getdate(value.c_str(), nullptr);
    if (at < 0) return -1;
    const time_t now = std::time(nullptr);
    return at <= now ? 0 : static_cast<int>(std::min<time_t>(at - now, 999999));
}

// One request's state, shared with libcurl's callbacks.
struct Exchange {
    const HttpClient* client = nullptr;
    const BodyChunk* onChunk = nullptr;
    const BodyStart* onStart = nullptr;
    CURL* curl = nullptr;
    bool ranged = false;  // asked for a part: a 206 is what was asked for
    bool upload = false;  // a POST: a redirect is the answer
    bool started = false;
    bool serverFailed = false;  // the answer was a 5xx
    bool headSeen = false;      // the server began to answer
    bool headLate = false;      // ... but not within the connect limit
    long status = 0;            // the final answer's status, once started
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    std::string reason;
    std::string contentRange;
    std::string etag;
    std::string lastModified;
    std::string retryAfter;
    std::optional<Error> failure;  // why a callback stopped the transfer
};

HttpAnswer answerOf(Exchange& ex) {
    HttpAnswer a;
    curl_easy_getinfo(ex.curl, CURLINFO_RESPONSE_CODE, &a.status);
    curl_off_t length = -1;
    curl_easy_getinfo(ex.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    a.declaredLength = length;
    char* url = nullptr;
    curl_easy_getinfo(ex.curl, CURLINFO_EFFECTIVE_URL, &url);
    if (url) a.finalUrl = url;
    a.reason = ex.reason;
    a.contentRange = ex.contentRange;
    a.etag = ex.etag;
    a.lastModified = ex.lastModified;
    a.retryAfter = retryAfterSeconds(ex.retryAfter);
    return a;
}

bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Fires onStart once; answers false (and keeps the error) to stop.
bool start(Exchange& ex) {
    if (ex.started) return true;
    ex.started = true;
    const HttpAnswer a = answerOf(ex);
    ex.status = a.status;
    ex.serverFailed = a.status >= 500 && a.status <= 599;
    const bool wanted = a.status == 200 || (ex.ranged && a.status == 206);
    if (ex.client->requireOk && !wanted) {
        ex.failure = Error::msg("сервер ответил " + std::to_string(a.status));
        return false;
    }
    if (*ex.onStart) {
        if (auto r = (*ex.onStart)(a); !r) {
            ex.failure = std::move(r).error();
            return false;
        }
    }
    return true;
}

std::string trimLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return std::string(s);
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found": keep the text after the code.
        const auto sp1 = line.find(' ');
        const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
        ex.reason = sp2 == std::string_view::npos ? "" : trimLineEnd(line.substr(sp2 + 1));
        ex.headSeen = true;
        ex.contentRange.clear();
        ex.etag.clear();
        ex.lastModified.clear();
        ex.retryAfter.clear();
        return size * n;
    }
    const std::pair<std::string_view, std::string*> kept[] = {{"content-range:", &ex.contentRange},
                                                              {"etag:", &ex.etag},
                                                              {"last-modified:", &ex.lastModified},
                                                              {"retry-after:", &ex.retryAfter}};
    for (const auto& [name, value] : kept) {
        if (line.size() <= name.size() || !curl_strnequal(line.data(), name.data(), name.size())) continue;
        std::string_view rest = line.substr(name.size());
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        *value = trimLineEnd(rest);
    }
    return size * n;
}

size_t onWrite(char* data, size_t size, size_t n, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    const size_t len = size * n;
    if (!ex.started) {
        long status = 0;
        curl_easy_getinfo(ex.curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(ex.curl, CURLINFO_REDIRECT_URL, &location);
        if (isRedirect(status) && location && !ex.upload) return len;  // the redirect's own body is not ours
    }
    if (!start(ex)) return CURL_WRITEFUNC_ERROR;
    if (auto r = (*ex.onChunk)(std::string_view(data, len)); !r) {
        ex.failure = std::move(r).error();
        return CURL_WRITEFUNC_ERROR;
    }
    return len;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& ex = *static_cast<Exchange*>(user);
    if (ex.client->abort && ex.client->abort->load()) return 1;
    const auto limit = ex.client->connectLimit;
    if (!ex.headSeen && limit.count() > 0 && std::chrono::steady_clock::now() - ex.began > limit) {
        ex.headLate = true;
        return 1;
    }
    return 0;
}

// The usual rule: once a chain has made maxRedirects + 1 requests, a further
// redirect fails.
Result<void> checkRedirect(const HttpClient& client, const std::string& target, int requests) {
    if (client.checkRedirect) return client.checkRedirect(target, requests);
    if (requests > client.maxRedirects) return fail("слишком много переадресаций");
    return {};
}

struct Failure {
    Error error;
    bool retry = false;        // the connection dropped or stalled, or the server failed
    bool unreachable = false;  // no connection, or no answer within the connect limit
    long status = 0;           // the answer's status when one came
    int retryAfter = -1;
};

Failure answered(Error error, const Exchange& ex) {
    return Failure{std::move(error), ex.serverFailed, false, ex.status, retryAfterSeconds(ex.retryAfter)};
}

// A request body and its content type; a GET has none.
struct Upload {
    std::string_view body;
    std::string contentType;
};

// One GET with its redirects; from > 0 asks for the body from that byte on,
// and only if it is still the body that ifRange names. With an upload, one
// POST whose redirect is its answer.
std::expected<HttpAnswer, Failure> exchange(const HttpClient& client, const std::string& url, int64_t from,
                                            const BodyChunk& onChunk, const BodyStart& onStart,
                                            const std::string& ifRange = "", const Upload* upload = nullptr) {
    const Handle handle(client.pool);
    if (!handle.get()) return std::unexpected(Failure{Error::msg("не удалось начать запрос")});
    std::unique_ptr<curl_slist, SlistDeleter> pins;
    for (const auto& entry : client.resolve) pins.reset(curl_slist_append(pins.release(), entry.c_str()));
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    if (upload) {
        headers.reset(curl_slist_append(nullptr, ("Content-Type: " + upload->contentType).c_str()));
        // No "Expect: 100-continue" wait before a large body.
        headers.reset(curl_slist_append(headers.release(), "Expect:"));
    }
    if (from > 0 && !ifRange.empty())
        headers.reset(curl_slist_append(headers.release(), ("If-Range: " + ifRange).c_str()));
    const std::string range = std::to_string(from) + "-";

    // Redirects are followed here rather than by libcurl, so that every
    // failure names the address that was being asked for.
    const auto deadline = std::chrono::steady_clock::now() + client.timeout;
    std::string target = url;
    for (int requests = 1;; ++requests) {
        Exchange ex;
        ex.client = &client;
        ex.onChunk = &onChunk;
        ex.onStart = &onStart;
        ex.curl = handle.get();
        ex.ranged = from > 0;
        ex.upload = upload != nullptr;

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected(Failure{curlError(CURLE_OPERATION_TIMEDOUT, target)});

        CURL* c = handle.get();
        curl_easy_reset(c);  // keeps the handle's open connections
        curl_easy_setopt(c, CURLOPT_SHARE, handle.share());
        curl_easy_setopt(c, CURLOPT_URL, target.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, client.userAgent.c_str());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        if (client.connectLimit.count() > 0)
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(client.connectLimit.count()));
        if (client.proxy) {
            const std::string proxy = client.proxy(target);
            if (proxy == "DIRECT") curl_easy_setopt(c, CURLOPT_PROXY, "");
            else if (!proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
        }
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<int64_t>(client.stallLimit.count(), 1)));
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex);
        if (from > 0) curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
        if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        if (client.abort || client.connectLimit.count() > 0) {
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ex);
        }
        if (pins) curl_easy_setopt(c, CURLOPT_RESOLVE, pins.get());
        if (upload) {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, upload->body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload->body.size()));
        }

        const CURLcode code = curl_easy_perform(c);
        if (ex.failure) return std::unexpected(answered(std::move(*ex.failure), ex));
        if (ex.headLate) return std::unexpected(Failure{curlError(CURLE_OPERATION_TIMEDOUT, target), true, true});
        if (code == CURLE_OPERATION_TIMEDOUT) {
            // Before the whole limit ran out, the transfer stalled (or could
            // not connect): a dropped connection, as far as asking again goes.
            const bool early = std::chrono::steady_clock::now() + std::chrono::milliseconds(50) < deadline;
            return std::unexpected(Failure{curlError(code, target), early, early && !ex.headSeen});
        }
        if (code != CURLE_OK) return std::unexpected(Failure{curlError(code, target), isDropped(code), isUnreachable(code)});

        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (!upload && !ex.started && isRedirect(status) && location) {
            std::string next = location;
            if (auto r = checkRedirect(client, next, requests); !r) return std::unexpected(Failure{std::move(r).error()});
            target = std::move(next);
            continue;
        }
        if (!start(ex)) return std::unexpected(answered(std::move(*ex.failure), ex));
        return answerOf(ex);
    }
}

// "bytes <first>-<last>/<total>": the first byte and the whole length (-1
// for "*"); nullopt when the header does not read so.
std::optional<std::pair<int64_t, int64_t>> partOf(const std::string& contentRange) {
    long long first = -1, last = -1, whole = -1;
    char star = 0;
    if (std::sscanf(contentRange.c_str(), "bytes %lld-%lld/%lld", &first, &last, &whole) == 3)
        return std::pair<int64_t, int64_t>(first, whole);
    if (std::sscanf(contentRange.c_str(), "bytes %lld-%lld/%c", &first, &last, &star) == 3 && star == '*')
        return std::pair<int64_t, int64_t>(first, -1);
    return std::nullopt;
}

// What names one version of a body for If-Range: a strong ETag, else the
// Last-Modified date ("" when neither).
std::string validatorOf(const HttpAnswer& a) {
    if (!a.etag.empty() && !a.etag.starts_with("W/")) return a.etag;
    return a.lastModified;
}

// A part whose server names another version than the body begun with.
bool otherVersion(const HttpAnswer& part, const HttpAnswer& begun) {
    if (!part.etag.empty() && !begun.etag.empty()) return part.etag != begun.etag;
    if (!part.lastModified.empty() && !begun.lastModified.empty()) return part.lastModified != begun.lastModified;
    return false;
}

// Sleeps, waking early when the client's request is aborted.
void waitFor(const HttpClient& client, std::chrono::milliseconds length) {
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
        if (client.abort && client.abort->load()) return;
        const auto left = until - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
    }
}

// The pause before asking again after a 429 (or a 503 that says when),
// nullopt when the answer is no such request to wait or the pauses are used up.
std::optional<std::chrono::milliseconds> politePause(const HttpClient& client, long status, int retryAfter,
                                                     size_t waited) {
    if (waited >= client.politePauses.size()) return std::nullopt;
    if (status != 429 && !(status == 503 && retryAfter >= 0)) return std::nullopt;
    if (retryAfter < 0) return client.politePauses[waited];
    return std::min<std::chrono::milliseconds>(std::chrono::seconds(retryAfter), client.politeCap);
}

}  // namespace

Result<HttpAnswer> httpGetWith(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                               const BodyStart& onStart) {
    auto answer = exchange(client, url, 0, onChunk, onStart);
    if (!answer) return std::unexpected(std::move(answer).error().error);
    return std::move(*answer);
}

namespace {

Result<HttpReply> getCapped(const HttpClient& client, const std::string& url, size_t limit,
                            const Upload* upload = nullptr) {
    HttpReply reply;
    const auto tooLarge = [&] { return fail("сервер " + hostOf(url) + " прислал слишком большой ответ"); };
    auto onStart = [&](const HttpAnswer& answer) -> Result<void> {
        reply.answer.status = answer.status;
        if (answer.status != 200) return {};
        if (answer.declaredLength > 0 && static_cast<uint64_t>(answer.declaredLength) > limit) return tooLarge();
        return {};
    };
    auto onChunk = [&](std::string_view chunk) -> Result<void> {
        if (reply.answer.status != 200) return {};
        if (chunk.size() > limit - reply.body.size()) return tooLarge();
        reply.body.append(chunk);
        return {};
    };
    auto answer = exchange(client, url, 0, onChunk, onStart, "", upload);
    if (!answer) return std::unexpected(std::move(answer).error().error);
    reply.answer = std::move(*answer);
    return reply;
}

}  // namespace

Result<std::string> httpGetBody(const HttpClient& client, const std::string& url, size_t limit) {
    DRAVNA_TRY_ASSIGN(auto reply, getCapped(client, url, limit));
    return std::move(reply.body);
}

Result<HttpReply> httpGetReply(HttpClient client, const std::string& url, size_t limit) {
    client.requireOk = false;
    for (size_t waited = 0;; ++waited) {
        auto reply = getCapped(client, url, limit);
        if (!reply) return reply;
        const auto wait = politePause(client, reply->answer.status, reply->answer.retryAfter, waited);
        if (!wait) return reply;
        waitFor(client, *wait);
    }
}

Result<HttpReply> httpPostReply(HttpClient client, const std::string& url, std::string_view body,
                                const std::string& contentType, size_t limit) {
    client.requireOk = false;
    const Upload upload{body, contentType};
    return getCapped(client, url, limit, &upload);
}

std::expected<void, DownloadFailure> httpDownloadFrom(const HttpClient& client, const DownloadSources& sources,
                                                      const BodyChunk& onChunk, const BodyStart& onStart) {
    const size_t count = sources.urls.size();
    if (count == 0) return std::unexpected(DownloadFailure{Error::msg("неверный адрес: ")});
    int64_t received = 0;  // bytes of the body handed on so far
    int64_t total = -1;    // the whole body's length, once an answer declared it
    HttpAnswer begun;      // the answer that the body began with
    size_t at = 0, round = 0, waited = 0;
    for (;;) {
        const bool lastTry = round == client.retryPauses.size() && at + 1 == count;
        const int64_t from = received;
        bool afresh = false;  // the server's file is no longer the one begun
        auto begin = [&](const HttpAnswer& answer) -> Result<void> {
            // A failing server is asked again before the caller sees it.
            if (!lastTry && answer.status >= 500 && answer.status <= 599)
                return fail("сервер ответил " + std::to_string(answer.status));
            if (from > 0 && answer.status == 206) {
                const auto part = partOf(answer.contentRange);
                if (!part || part->first != from) return fail("файл скачался не полностью");
                afresh = (total >= 0 && part->second >= 0 && part->second != total) || otherVersion(answer, begun);
                if (afresh) return fail("файл на сервере изменился");
                return {};
            }
            afresh = from > 0 && answer.status == 416;
            if (afresh) return fail("сервер ответил 416");
            received = 0;
            total = answer.status == 200 ? answer.declaredLength : -1;
            begun = answer;
            return onStart ? onStart(answer) : Result<void>{};
        };
        auto take = [&](std::string_view piece) -> Result<void> {
            DRAVNA_TRY(onChunk(piece));
            received += static_cast<int64_t>(piece.size());
            return {};
        };
        auto done = exchange(client, sources.urls[at], from, take, begin, from > 0 ? validatorOf(begun) : "");
        if (done) return {};
        Failure& failure = done.error();
        if (auto wait = politePause(client, failure.status, failure.retryAfter, waited)) {
            ++waited;
            waitFor(client, *wait);
            continue;
        }
        if (from > 0 && (afresh || failure.status == 416)) {
            received = 0;  // a spliced file would be neither version: the whole body again
            continue;
        }
        const bool moveOn = failure.retry || (count > 1 && failure.unreachable);
        if (!moveOn || lastTry) return std::unexpected(DownloadFailure{std::move(failure.error), moveOn});
        if (++at == count) {
            at = 0;
            waitFor(client, client.retryPauses[round++]);
        }
        if (count > 1 && sources.onSwitch) sources.onSwitch(at);
    }
}

Result<void> httpDownload(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                          const BodyStart& onStart) {
    auto done = httpDownloadFrom(client, DownloadSources{.urls = {url}, .onSwitch = {}}, onChunk, onStart);
    if (!done) return std::unexpected(std::move(done).error().error);
    return {};
}

}  // namespace dravna
