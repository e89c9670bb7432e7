#pragma once

// The package repository: one package's record, and the whole dependency
// tree of a package in install order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/http.h"
#include "base/records.h"

namespace dravna {

// "Ns-Name-1.2.3" -> "Ns-Name": a dependency's version is not honoured.
std::string withoutVersion(std::string dependency);

// origin is the repository's scheme and host, without a trailing "/".
Result<tsPackage> fetchPackage(const HttpClient& client, const std::string& origin, const std::string& fullName);

// The record of each name, in the order given, fetched on up to eight threads
// over the client's shared connections. A name the repository answers 404
// for (it no longer knows it) gives an empty entry. The first failure stops
// the requests still running and is the answer.
Result<std::vector<std::optional<tsPackage>>> fetchPackages(const HttpClient& client, const std::string& origin,
                                                            const std::vector<std::string>& fullNames);

// Every package the requested one needs, each once, dependencies first and
// the requested package last. onCheck gets "Проверяю <name>" before each fetch.
Result<std::vector<tsPackage>> resolve(const HttpClient& client, const std::string& origin,
                                       const std::string& fullName,
                                       const std::function<void(const std::string&)>& onCheck);

}  // namespace dravna
