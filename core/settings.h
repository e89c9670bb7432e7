#pragma once

#include <string_view>

namespace dravna {

inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kWebSite = "https://dravna.ru";
inline constexpr std::string_view kServiceBase = "https://dravna.ru/api/client";
inline constexpr std::string_view kServiceName = "dravna.ru";
inline constexpr std::string_view kUserAgent = "Dravna/0.1.0 (+https://dravna.ru)";
inline constexpr std::string_view kRepoOrigin = "https://thunderstore.io";
// The repository's archive CDNs: where its download address sends by
// default, and the mirror it sends to when asked with "?cdn=".
inline constexpr std::string_view kMainCdn = "gcdn.thunderstore.io";
inline constexpr std::string_view kMirrorCdn = "hcdn-1.hcdn.thunderstore.io";

}  // namespace dravna
