#include "install/download.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "base/files.h"
#include "platform/paths.h"

namespace dravna {

namespace {

constexpr size_t kBufferSize = 262144;
constexpr auto kReportEvery = std::chrono::milliseconds(120);

std::string randomSuffix() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (uint64_t bits = rng(), i = 0; i < 16; ++i, bits >>= 4) s += kDigits[bits & 15];
    return s;
}

// The temporary archive, under a name of its own; deleted when dropped
// unless kept.
Result<std::unique_ptr<OutputFile>> createTempArchive(const std::string& folder) {
    for (int attempt = 0;; ++attempt) {
        auto file = OutputFile::create(nativeJoin({folder, std::string(kArchivePrefix) + randomSuffix() + std::string(kArchiveSuffix)}), "wbx", kBufferSize);
        if (file || errno != EEXIST || attempt == 10) return file;
    }
}

}  // namespace

std::expected<std::string, DownloadFailure> downloadFrom(const HttpClient& client, const std::string& tempFolder,
                                                         const DownloadSources& sources,
                                                         const DownloadProgress& onProgress) {
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<OutputFile> archive;
    int64_t received = 0, declared = -1;
    int64_t shown = 0;  // a body that starts again is not reported until it passes this
    Clock::time_point reported;
    auto report = [&] {
        if (onProgress) onProgress(received, declared);
        shown = received;
        reported = Clock::now();
    };
    auto onStart = [&](const HttpAnswer& answer) -> Result<void> {
        const bool again = archive != nullptr;
        archive.reset();  // what an earlier attempt wrote is void
        DRAVNA_TRY_ASSIGN(auto created, createTempArchive(tempFolder));
        archive = std::move(created);
        received = 0;
        declared = answer.declaredLength;
        if (!again) reported = Clock::now();
        return {};
    };
    auto onChunk = [&](std::string_view chunk) -> Result<void> {
        DRAVNA_TRY(archive->write(chunk));
        received += static_cast<int64_t>(chunk.size());
        if (Clock::now() - reported > kReportEvery && received >= shown) report();
        return {};
    };
    auto done = httpDownloadFrom(client, sources, onChunk, onStart);
    if (!done) return std::unexpected(std::move(done).error());
    auto path = archive->keep();
    if (!path) return std::unexpected(DownloadFailure{std::move(path).error()});
    report();
    return std::move(*path);
}

Result<std::string> download(const HttpClient& client, const std::string& tempFolder, const std::string& url,
                             const DownloadProgress& onProgress) {
    auto path = downloadFrom(client, tempFolder, DownloadSources{.urls = {url}, .onSwitch = {}}, onProgress);
    if (!path) return std::unexpected(std::move(path).error().error);
    return std::move(*path);
}

}  // namespace dravna
