/*
 * Splits an address into host, port and path with a libcurl URL handle, and percent-encodes text
 * as a single path segment. The handle is owned by a unique_ptr whose deleter calls
 * curl_url_cleanup, so it is released on every return.
 */
#include "base/url.h"

#include <memory>

#include <curl/curl.h>

namespace dravna {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    // Any failure to read a part, including a part the address lacks, yields an empty string;
    // curl's copy is freed once it has been copied.
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return "";
    std::string out = text;
    curl_free(text);
    return out;
}

}  // namespace

std::optional<AddressParts> splitAddress(const std::string& address) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return std::nullopt;
    // PATH_AS_IS keeps dot segments as written, and NON_SUPPORT_SCHEME lets schemes that libcurl
    // cannot fetch still parse.
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_PATH_AS_IS | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return AddressParts{.host = part(url.get(), CURLUPART_HOST),
                        .port = part(url.get(), CURLUPART_PORT),
                        .path = part(url.get(), CURLUPART_PATH)};
}

}  // namespace dravna

namespace dravna {

std::string pathSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // "." and ".." would be read as steps through the path.
    const bool dots = text == "." || text == "..";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // .. becomes %2E%2E, while other text such as a b/c becomes a%20b%2Fc.
        if (dots) {
            out += "%2E";
            continue;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace dravna
