/*
 * Performs GET requests through one libcurl easy handle and follows each redirect itself in a
 * loop. For each request, an Exchange carries the client, the caller's callbacks and the status
 * text to onHeader and onWrite. onWrite drops a redirect's own body; otherwise it fires start once
 * and then passes the chunks on. A callback's error is kept in Exchange::failure and wins over
 * libcurl's code after the transfer. One deadline covers the whole chain of requests.
 */
#include "core/http.h"

#include "core/url.h"

#include <memory>
#include <mutex>
#include <optional>

#include <curl/curl.h>

namespace dravna {

// Uses the defaults: 20 s for the whole chain, at most ten requests, and a 200 status required.
HttpClient catalogueClient() { return HttpClient{}; }

HttpClient packageClient() {
    HttpClient client;
    // Ten minutes for the whole download, redirects included; the other defaults stay.
    client.timeout = std::chrono::seconds(600);
    return client;
}

namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string hostOf(const std::string& url) {
    auto parts = splitAddress(url);
    // Returns "" when the address cannot be split, so the message then names no host.
    return parts ? parts->host : "";
}

// Maps libcurl's common codes to Russian messages that name the host; any other code gives a
// general network error carrying its number.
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

void initCurlOnce() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once runs it once per process before the first
    // handle is created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request's state, shared with libcurl's callbacks.
struct Exchange {
    const HttpClient* client = nullptr;
    const BodyChunk* onChunk = nullptr;
    const BodyStart* onStart = nullptr;
    CURL* curl = nullptr;
    bool started = false;
    bool skipBody = false;  // a redirect's own body, followed by hand
    std::string reason;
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
    // The reason is the text of the last status line that onHeader saw, which belongs to the final
    // response.
    a.reason = ex.reason;
    return a;
}

// Only these codes are followed; for example, 300 and 304 reach the caller as answers.
bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Fires onStart once; answers false (and keeps the error) to stop.
bool start(Exchange& ex) {
    // Later calls return true at once, so onStart runs at most once per request, even though both
    // onWrite and httpGetWith call this.
    if (ex.started) return true;
    ex.started = true;
    const HttpAnswer a = answerOf(ex);
    // With requireOk, a non-200 status fails before onStart ever sees the answer.
    if (ex.client->requireOk && a.status != 200) {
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

size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    // libcurl calls this for each header line of every response, status lines included; returning
    // fewer bytes than given would abort the transfer.
    std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found": keep the text after the code.
        const auto sp1 = line.find(' ');
        const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
        // A status line without text, such as "HTTP/2 200", leaves reason empty.
        ex.reason = sp2 == std::string_view::npos ? "" : std::string(line.substr(sp2 + 1));
        while (!ex.reason.empty() && (ex.reason.back() == '\r' || ex.reason.back() == '\n')) ex.reason.pop_back();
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
        // Returning the full length keeps libcurl reading while the body is discarded; started
        // stays false, so the redirect check after the transfer still applies.
        if (isRedirect(status) && location) return len;  // the redirect's own body is not ours
    }
    // CURL_WRITEFUNC_ERROR makes curl_easy_perform stop; the reason is left in failure, which
    // httpGetWith reports ahead of libcurl's code.
    if (!start(ex)) return CURL_WRITEFUNC_ERROR;
    if (auto r = (*ex.onChunk)(std::string_view(data, len)); !r) {
        ex.failure = std::move(r).error();
        return CURL_WRITEFUNC_ERROR;
    }
    return len;
}

// The usual rule: once a chain has made maxRedirects + 1 requests, a further
// redirect fails.
Result<void> checkRedirect(const HttpClient& client, const std::string& target, int requests) {
    if (client.checkRedirect) return client.checkRedirect(target, requests);
    // With the default of 9, a call made after requests 1 to 9 passes, and the call after the
    // tenth request fails.
    if (requests > client.maxRedirects) return fail("слишком много переадресаций");
    return {};
}

}  // namespace

Result<HttpAnswer> httpGetWith(const HttpClient& client, const std::string& url, const BodyChunk& onChunk,
                               const BodyStart& onStart) {
    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return fail("не удалось начать запрос");
    std::unique_ptr<curl_slist, SlistDeleter> pins;
    // The pin list is built once and reused by every request of the chain; release hands the old
    // head to curl_slist_append, which returns the new head.
    for (const auto& entry : client.resolve) pins.reset(curl_slist_append(pins.release(), entry.c_str()));

    // Redirects are followed here rather than by libcurl, so that every
    // failure names the address that was being asked for.
    const auto deadline = std::chrono::steady_clock::now() + client.timeout;
    std::string target = url;
    for (int requests = 1;; ++requests) {
        Exchange ex;
        ex.client = &client;
        ex.onChunk = &onChunk;
        ex.onStart = &onStart;
        ex.curl = curl.get();

        // The time left on the shared deadline becomes this request's own limit; with 20 s in all
        // and 15 s spent on a first hop, the second gets 5000 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::unexpected(curlError(CURLE_OPERATION_TIMEDOUT, target));

        CURL* c = curl.get();
        // The reset clears every option from the previous hop, so all options are set again;
        // FOLLOWLOCATION stays off, which leaves redirects to this loop.
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, target.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        // NOSIGNAL stops libcurl from using signals for its timeouts, which matters when requests
        // run on several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, client.userAgent.c_str());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        // A redirect target with any other scheme fails with CURLE_UNSUPPORTED_PROTOCOL, reported
        // as a bad address.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex);
        if (pins) curl_easy_setopt(c, CURLOPT_RESOLVE, pins.get());

        const CURLcode code = curl_easy_perform(c);
        // The callback's own error says more than the write error code that libcurl returns for
        // it.
        if (ex.failure) return std::unexpected(std::move(*ex.failure));
        if (code != CURLE_OK) return std::unexpected(curlError(code, target));

        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        // A redirect counts only if no body byte reached the caller; its target is then checked,
        // and the loop sends the next request on the same handle.
        if (!ex.started && isRedirect(status) && location) {
            std::string next = location;
            if (auto r = checkRedirect(client, next, requests); !r) return std::unexpected(std::move(r).error());
            target = std::move(next);
            continue;
        }
        // An empty body never reaches onWrite, so the status check and onStart run here for it.
        if (!start(ex)) return std::unexpected(std::move(*ex.failure));
        return answerOf(ex);
    }
}

Result<std::string> httpGetBody(const HttpClient& client, const std::string& url) {
    std::string body;
    // The body builds up in memory; the client's requireOk decides whether a non-200 body is
    // returned too.
    auto r = httpGetWith(client, url, [&](std::string_view chunk) -> Result<void> {
        body.append(chunk);
        return {};
    });
    if (!r) return std::unexpected(std::move(r).error());
    return body;
}

}  // namespace dravna
