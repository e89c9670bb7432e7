#pragma once

// Which installed packages have a newer release in the repository.

#include <string>
#include <vector>

#include "base/error.h"
#include "base/http.h"
#include "base/records.h"

namespace dravna {

// Each manifest entry whose latest release's version differs from the
// installed one byte for byte, in the manifest's order. A package the
// repository no longer knows, or one without a release, is no update.
Result<std::vector<PackageUpdate>> findUpdates(const HttpClient& client, const std::string& origin,
                                               const Manifest& manifest);

}  // namespace dravna
