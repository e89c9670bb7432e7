#pragma once

// The page's origin: a custom scheme served from the files compiled into the
// program, so nothing is read from disk to show the page.

#include <string_view>

#include <webkit2/webkit2.h>

namespace dravna {

inline constexpr std::string_view kPageScheme = "dravna";
inline constexpr std::string_view kPageOrigin = "dravna://app";
inline constexpr std::string_view kPageStart = "dravna://app/";

// True for addresses inside the page's origin.
bool isPageAddress(std::string_view uri);

void registerPageScheme(WebKitWebContext* context);

}  // namespace dravna
