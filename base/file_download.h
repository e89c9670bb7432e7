#pragma once

// A long body written into a file that the caller makes: a fresh file for
// every answer that starts the body from its first byte, and the progress
// told at a steady pace that never goes backwards.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/error.h"
#include "base/http.h"

namespace dravna {

struct BodyFile {
    // Makes the file for an answer that starts the body; whatever an earlier
    // answer wrote is void by then.
    std::function<Result<void>(const HttpAnswer&)> start;
    std::function<Result<void>(std::string_view)> write;
};

// Bytes written so far and the declared length (-1 when none).
using BodyProgress = std::function<void(int64_t written, int64_t declared)>;

struct BodyDownload {
    std::expected<void, DownloadFailure> done;
    int64_t written = 0;    // bytes of the last started body
    int64_t declared = -1;  // its announced length, -1 when none
    bool writeFailed = false;
};

// httpDownloadFrom into the file; progress is told at most once per spacing,
// and after a restart only once the new body has passed what was told.
BodyDownload downloadToFile(const HttpClient& client, const DownloadSources& sources, const BodyFile& file,
                            const BodyProgress& progress, std::chrono::milliseconds spacing);

}  // namespace dravna
