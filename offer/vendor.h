#pragma once

// The browser vendor's domains and the rule every redirect of the installer
// download must pass.

#include <array>
#include <string>
#include <string_view>

#include "base/error.h"

namespace dravna {

inline constexpr std::array<std::string_view, 3> kVendorDomains{"yandex.ru", "yandex.net", "yandex.com"};

// A host (a ":port" after it is ignored) that is a vendor domain or lies
// under one, without regard to letter case.
bool isVendorHost(std::string_view host);

// Allows a redirect to target after `requests` requests: at most ten
// redirects, each to a vendor host.
Result<void> checkPartnerRedirect(const std::string& target, int requests);

}  // namespace dravna
