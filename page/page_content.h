#pragma once

// What the page's origin answers, the same in every window shell: the
// embedded file for a request path and the headers it is served with.

#include <string>
#include <string_view>
#include <vector>

#include "page/embedded.h"

namespace dravna {

// Scripts only from the page itself; pictures may come from the web.
inline constexpr std::string_view kContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: https:; "
    "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The Content-Type for a file name, with a charset for text.
std::string_view mimeType(std::string_view path);

// The page's file for the path part of an address inside its origin ("/" and
// "" are the index document); null when the page has no such file.
const EmbeddedFile* pageFile(std::string_view urlPath);

struct Header {
    std::string_view name;
    std::string value;
};

// Content-Type, the content policy and no type sniffing.
std::vector<Header> pageHeaders(std::string_view path);

}  // namespace dravna
