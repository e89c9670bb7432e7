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
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return "";
    std::string out = text;
    curl_free(text);
    return out;
}

}  // namespace

std::optional<AddressParts> splitAddress(const std::string& address) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_PATH_AS_IS | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return AddressParts{.host = part(url.get(), CURLUPART_HOST),
                        .port = part(url.get(), CURLUPART_PORT),
                        .path = part(url.get(), CURLUPART_PATH)};
}

}  // namespace dravna
