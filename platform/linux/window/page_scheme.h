#pragma once

// The page's origin: a custom scheme served from the files compiled into the
// program, so nothing is read from disk to show the page.

#include <string_view>

#include <webkit2/webkit2.h>

namespace dravna {

inline constexpr std::string_view kPageScheme = "dravna";
inline constexpr std::string_view kPageOrigin = "dravna://app";
inline constexpr std::string_view kPageStart = "dravna://app/";

// Scripts only from the page itself; pictures may come from the web.
inline constexpr std::string_view kContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: https:; "
    "font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The Content-Type for a file name, with a charset for text.
std::string_view mimeType(std::string_view path);

// True for addresses inside the page's origin.
bool isPageAddress(std::string_view uri);

void registerPageScheme(WebKitWebContext* context);

}  // namespace dravna
