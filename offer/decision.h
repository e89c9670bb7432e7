#pragma once

// Whether to offer the partner browser before an install.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// Only a link with the secure scheme, written exactly so, is offered or fetched.
bool isSecureLink(std::string_view link);

// No offer after a refusal for good or with the browser at one of
// browserPaths; otherwise the service's link, when the configuration can be
// had and its link is secure. fetchConfig is called only when needed.
Offer decideOffer(bool never, const std::vector<std::string>& browserPaths,
                  const std::function<Result<ServiceConfig>()>& fetchConfig);

}  // namespace dravna
