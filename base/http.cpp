#include "base/http.h"

#include "base/url.h"

#include <algorithm>
#include <array>
#include <cstdio>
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

// One request's state, shared with libcurl's callbacks.
struct Exchange {
    const HttpClient* client = nullptr;
    const BodyChunk* onChunk = nullptr;
    const BodyStart* onStart = nullptr;
    CURL* curl = nullptr;
    bool ranged = false;  // asked for a part: a 206 is what was asked for
    bool started = false;
    bool serverFailed = false;  // the answer was a 5xx
    std::string reason;
    std::string contentRange;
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
    return a;
}

bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Fires onStart once; answers false (and keeps the error) to stop.
bool start(Exchange& ex) {
    if (ex.started) return true;
    ex.started = true;
    const HttpAnswer a = answerOf(ex);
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
        ex.contentRange.clear();
        return size * n;
    }
    constexpr std::string_view kRange = "content-range:";
    if (line.size() > kRange.size() && curl_strnequal(line.data(), kRange.data(), kRange.size())) {
        std::string_view value = line.substr(kRange.size());
        while (value.starts_with(' ')) value.remove_prefix(1);
        ex.contentRange = trimLineEnd(value);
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
        if (isRedirect(status) && location) return len;  // the redirect's own body is not ours
    }
    if (!start(ex)) return CURL_WRITEFUNC_ERROR;
    if (auto r = (*ex.onChunk)(std::string_view(data, len)); !r) {
        ex.failure = std::move(r).error();
        return CURL_WRITEFUNC_ERROR;
    }
    return len;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort->load() ? 1 : 0;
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
    bool retry = false;  // the connection dropped or the server failed
};

// One GET with its redirects; from > 0 asks for the body from that byte on.
std::expected<HttpAnswer, Failure> exchange(const HttpClient& client, const std::string& url, int64_t from,
                                            const BodyChunk& onChunk, const BodyStart& onStart) {
    const Handle handle(client.pool);
    if (!handle.get()) return std::unexpected(Failure{Error::msg("не удалось начать запрос")});
    std::unique_ptr<curl_slist, SlistDeleter> pins;
    for (const auto& entry : client.resolve) pins.reset(curl_slist_append(pins.release(), entry.c_str()));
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
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<int64_t>(client.stallLimit.count(), 1)));
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex);
        if (from > 0) curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
        if (client.abort) {
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, client.abort);
        }
        if (pins) curl_easy_setopt(c, CURLOPT_RESOLVE, pins.get());

        const CURLcode code = curl_easy_perform(c);
        if (ex.failure) return std::unexpected(Failure{std::move(*ex.failure), ex.serverFailed});
        if (code != CURLE_OK) return std::unexpected(Failure{curlError(code, target), isDropped(code)});

        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (!ex.started && isRedirect(status) && location) {
            std::string next = location;
            if (auto r = checkRedirect(client, next, requests); !r) return std::unexpected(Failure{std::move(r).error()});
            target = std::move(next);
            continue;
        }
        if (!start(ex)) return std::unexpected(Failure{std::move(*ex.failure), ex.serverFailed});
        return answerOf(ex);
    }
}

// "bytes <first>-<last>/<total>": whether the part starts at `from` and
// belongs to a body of `total` bytes (-1: not known).
bool partFits(const std::string& contentRange, int64_t from, int64_t total) {
    long long first = -1, last = -1, whole = -1;
    char star = 0;
    if (std::sscanf(contentRange.c_str(), "bytes %lld-%lld/%lld", &first, &last, &whole) == 3)
        return first == from && (total < 0 || whole == total);
    if (std::sscanf(contentRange.c_str(), "bytes %lld-%lld/%c", &first, &last, &star) == 3 && star == '*')
        return first == from;
    return false;
}

}  // namespace

Result<HttpAnswer> httpGetWith(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                               const BodyStart& onStart) {
    auto answer = exchange(client, url, 0, onChunk, onStart);
    if (!answer) return std::unexpected(std::move(answer).error().error);
    return std::move(*answer);
}

namespace {

Result<HttpReply> getCapped(const HttpClient& client, const std::string& url, size_t limit) {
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
    DRAVNA_TRY_ASSIGN(auto answer, httpGetWith(client, url, onChunk, onStart));
    reply.answer = std::move(answer);
    return reply;
}

}  // namespace

Result<std::string> httpGetBody(const HttpClient& client, const std::string& url, size_t limit) {
    DRAVNA_TRY_ASSIGN(auto reply, getCapped(client, url, limit));
    return std::move(reply.body);
}

Result<HttpReply> httpGetReply(HttpClient client, const std::string& url, size_t limit) {
    client.requireOk = false;
    return getCapped(client, url, limit);
}

Result<void> httpDownload(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                          const BodyStart& onStart) {
    int64_t received = 0;  // bytes of the body handed on so far
    int64_t total = -1;    // the whole body's length, once an answer declared it
    const size_t attempts = client.retryPauses.size() + 1;
    for (size_t attempt = 1;; ++attempt) {
        const bool last = attempt == attempts;
        const int64_t from = received;
        auto begin = [&](const HttpAnswer& answer) -> Result<void> {
            // A failing server is asked again before the caller sees it.
            if (!last && answer.status >= 500 && answer.status <= 599)
                return fail("сервер ответил " + std::to_string(answer.status));
            if (from > 0 && answer.status == 206) {
                if (!partFits(answer.contentRange, from, total)) return fail("файл скачался не полностью");
                return {};
            }
            received = 0;
            total = answer.status == 200 ? answer.declaredLength : -1;
            return onStart ? onStart(answer) : Result<void>{};
        };
        auto take = [&](std::string_view piece) -> Result<void> {
            DRAVNA_TRY(onChunk(piece));
            received += static_cast<int64_t>(piece.size());
            return {};
        };
        auto done = exchange(client, url, from, take, begin);
        if (done) return {};
        if (last || !done.error().retry) return std::unexpected(std::move(done).error().error);
        std::this_thread::sleep_for(client.retryPauses[attempt - 1]);
    }
}

}  // namespace dravna
