/*
 * Downloads a package archive into a new temporary file in the temp folder. downloadFrom gives
 * downloadToFile a BodyFile. Its start callback drops any file an earlier attempt began and
 * creates a fresh one, and its write callback appends each piece to that file. The file is kept,
 * and its path answered, only once the whole body has succeeded. download wraps this for one
 * address.
 */
#include "install/download.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "base/file_download.h"
#include "base/files.h"
#include "base/random_name.h"
#include "platform/paths.h"

namespace dravna {

namespace {

// 256 KiB (256 × 1024) buffer for the archive's writes.
constexpr size_t kBufferSize = 262144;
constexpr auto kReportEvery = std::chrono::milliseconds(120);

std::string randomSuffix() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    // Each step takes the low four bits and shifts by four, so the sixteen digits use all 64 bits
    // of the number.
    for (uint64_t bits = randomNameNumber(), i = 0; i < 16; ++i, bits >>= 4) s += kDigits[bits & 15];
    return s;
}

// The temporary archive, under a name of its own; deleted when dropped
// unless kept.
Result<std::unique_ptr<OutputFile>> createTempArchive(const std::string& folder) {
    // "wbx" refuses an existing name, and only that EEXIST clash retries with a new suffix, at
    // most 11 tries (attempts 0 to 10); any other failure is answered at once.
    for (int attempt = 0;; ++attempt) {
        auto file = OutputFile::create(nativeJoin({folder, std::string(kArchivePrefix) + randomSuffix() + std::string(kArchiveSuffix)}), "wbx", kBufferSize);
        if (file || errno != EEXIST || attempt == 10) return file;
    }
}

}  // namespace

std::expected<std::string, DownloadFailure> downloadFrom(const HttpClient& client, const std::string& tempFolder,
                                                         const DownloadSources& sources,
                                                         const DownloadProgress& onProgress) {
    std::unique_ptr<OutputFile> archive;
    const BodyFile file{
        .start = [&](const HttpAnswer&) -> Result<void> {
            archive.reset();  // what an earlier attempt wrote is void
            DRAVNA_TRY_ASSIGN(auto created, createTempArchive(tempFolder));
            archive = std::move(created);
            return {};
        },
        .write = [&](std::string_view piece) { return archive->write(piece); },
    };
    auto body = downloadToFile(client, sources, file, onProgress, kReportEvery);
    if (!body.done) return std::unexpected(std::move(body.done).error());
    // Kept only after the body is done, so on every earlier failure the dropped archive deletes
    // its file.
    auto path = archive->keep();
    if (!path) return std::unexpected(DownloadFailure{std::move(path).error()});
    if (onProgress) onProgress(body.written, body.declared);
    return std::move(*path);
}

Result<std::string> download(const HttpClient& client, const std::string& tempFolder, const std::string& url,
                             const DownloadProgress& onProgress) {
    auto path = downloadFrom(client, tempFolder, DownloadSources{.urls = {url}, .onSwitch = {}}, onProgress);
    // Only the failure's error is passed on.
    if (!path) return std::unexpected(std::move(path).error().error);
    return std::move(*path);
}

}  // namespace dravna
