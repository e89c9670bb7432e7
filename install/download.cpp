#include "install/download.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/files.h"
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

// The temporary archive: deleted when dropped unless handed over.
class TempArchive {
public:
    static Result<std::unique_ptr<TempArchive>> create(const std::string& folder) {
        for (int attempt = 0;; ++attempt) {
            std::string path = nativeJoin({folder, "dravna-" + randomSuffix() + ".zip"});
            if (std::FILE* f = openFile(path, "wbx"))
                return std::unique_ptr<TempArchive>(new TempArchive(f, std::move(path)));
            if (errno != EEXIST || attempt == 10) return std::unexpected(errnoError(errno, path));
        }
    }
    ~TempArchive() {
        if (file_) std::fclose(file_);
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove(fsPath(path_), ignored);
    }
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;

    Result<void> write(std::string_view data) {
        if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) return failure();
        return {};
    }
    // Closes the file and hands its path over to the caller.
    Result<std::string> finish() {
        std::FILE* f = std::exchange(file_, nullptr);
        if (std::fclose(f) != 0) return failure();
        return std::exchange(path_, std::string());
    }

private:
    TempArchive(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {
        // All writes go through this one buffer, so the disk sees 256 KiB writes.
        buffer_.resize(kBufferSize);
        std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    }
    std::unexpected<Error> failure() const { return std::unexpected(errnoError(errno ? errno : EIO, path_)); }

    std::FILE* file_;
    std::string path_;
    std::vector<char> buffer_;
};

}  // namespace

Result<std::string> download(const HttpClient& client, const std::string& tempFolder, const std::string& url,
                             const DownloadProgress& onProgress) {
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<TempArchive> archive;
    int64_t received = 0, declared = -1;
    Clock::time_point reported;
    auto report = [&] {
        if (onProgress) onProgress(received, declared);
        reported = Clock::now();
    };
    auto onStart = [&](const HttpAnswer& answer) -> Result<void> {
        auto created = TempArchive::create(tempFolder);
        if (!created) return std::unexpected(std::move(created).error());
        archive = std::move(*created);
        declared = answer.declaredLength;
        reported = Clock::now();
        return {};
    };
    auto onChunk = [&](std::string_view chunk) -> Result<void> {
        DRAVNA_TRY(archive->write(chunk));
        received += static_cast<int64_t>(chunk.size());
        if (Clock::now() - reported > kReportEvery) report();
        return {};
    };
    auto answer = httpGetWith(client, url, onChunk, onStart);
    if (!answer) return std::unexpected(std::move(answer).error());
    auto path = archive->finish();
    if (!path) return path;
    archive.reset();
    report();
    return path;
}

}  // namespace dravna
