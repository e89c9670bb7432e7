#pragma once

#include <string_view>

#include "base/version.h"

namespace dravna {

inline constexpr std::string_view kVersion = DRAVNA_VERSION;
inline constexpr std::string_view kWebSite = "https://dravna.ru";
inline constexpr std::string_view kServiceBase = "https://dravna.ru/api/client";
inline constexpr std::string_view kServiceName = "dravna.ru";
inline constexpr std::string_view kRepoOrigin = "https://thunderstore.io";

}  // namespace dravna
