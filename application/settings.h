/*
 * Compile-time constants for the program version, its web site, the client service address and
 * name, and the package repository origin.
 */
#pragma once

#include <string_view>

namespace dravna {

inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kWebSite = "https://dravna.ru";
inline constexpr std::string_view kServiceBase = "https://dravna.ru/api/client";
inline constexpr std::string_view kServiceName = "dravna.ru";
inline constexpr std::string_view kRepoOrigin = "https://thunderstore.io";

}  // namespace dravna
