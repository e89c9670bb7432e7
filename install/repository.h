#pragma once

// The package repository: one package's record, and the whole dependency
// tree of a package in install order.

#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/http.h"
#include "core/records.h"

namespace dravna {

// origin is the repository's scheme and host, without a trailing "/".
Result<tsPackage> fetchPackage(const HttpClient& client, const std::string& origin, const std::string& fullName);

// Every package the requested one needs, each once, dependencies first and
// the requested package last. onCheck gets "Проверяю <name>" before each fetch.
Result<std::vector<tsPackage>> resolve(const HttpClient& client, const std::string& origin,
                                       const std::string& fullName,
                                       const std::function<void(const std::string&)>& onCheck);

}  // namespace dravna
