#pragma once

// Fetching a package archive into a new temporary "dravna-*.zip".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/http.h"

namespace dravna {

// A package archive being downloaded: "dravna-<16 hex digits>.zip".
inline constexpr std::string_view kArchivePrefix = "dravna-";
inline constexpr std::string_view kArchiveSuffix = ".zip";

// Gets the bytes received so far and the declared length (-1 when none).
using DownloadProgress = std::function<void(int64_t received, int64_t declared)>;

// Answers the path of the closed archive, which then belongs to the caller.
// On any failure nothing is left in tempFolder. The sources are addresses of
// the same file: a failing one hands over to the next, which goes on from the
// bytes already written.
std::expected<std::string, DownloadFailure> downloadFrom(const HttpClient& client, const std::string& tempFolder,
                                                         const DownloadSources& sources,
                                                         const DownloadProgress& onProgress);
// The same from one address.
Result<std::string> download(const HttpClient& client, const std::string& tempFolder, const std::string& url,
                             const DownloadProgress& onProgress);

}  // namespace dravna
