/*
 * Downloads the partner installer into a newly made temporary folder, with a client that allows
 * redirects only to the vendor's hosts. downloadToFile calls start for each answer. start checks
 * that the answer is an installer and replaces any earlier InstallerFile with a new folder and
 * file; write then appends each piece. Dropping an InstallerFile cleans up its file and folder, so
 * only the keep() at the end leaves them on disk.
 */
#include "offer/download.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/file_download.h"
#include "base/files.h"
#include "base/random_name.h"
#include "base/text.h"
#include "base/url.h"
#include "offer/vendor.h"
#include "platform/paths.h"

namespace dravna {

HttpClient partnerClient() {
    HttpClient client;
    client.timeout = std::chrono::seconds(600);
    client.checkRedirect = checkPartnerRedirect;
    // Non-200 answers still reach checkIsInstaller, which puts the status in its message.
    client.requireOk = false;
    client.userAgent = std::string(kBrowserUserAgent);
    return client;
}

namespace {

constexpr size_t kBufferSize = 262144;
// This is the spacing passed to downloadToFile between progress reports.
constexpr auto kReportSpacing = std::chrono::milliseconds(150);

Result<void> checkIsInstaller(const HttpAnswer& answer) {
    const auto parts = splitAddress(answer.finalUrl);
    const std::string path = parts ? parts->path : "";
    // The check uses the final address after redirects, lowercased, so a path ending in .EXE
    // passes. An address that cannot be split gives an empty path and fails.
    if (answer.status == 200 && lowerAscii(path).ends_with(".exe")) return {};
    return fail("ссылка отдала не установщик (" + std::to_string(answer.status) + " " + path + ")");
}

// A new, empty folder: creating it exclusively is what makes it ours.
Result<std::string> makeDownloadFolder(const std::string& tempDir) {
    for (int attempt = 0;; ++attempt) {
        std::string dir = nativeJoin({tempDir, std::string(kInstallerFolderPrefix) + std::to_string(randomNameNumber())});
        std::error_code ec;
        // create_directory returns false without an error when the name is taken, so another
        // random name is tried. After eleven attempts, 0 through 10, the clash is reported.
        if (std::filesystem::create_directory(fsPath(dir), ec)) return dir;
        if (ec) return std::unexpected(fsError(ec, dir));
        if (attempt == 10) return std::unexpected(fsError(std::make_error_code(std::errc::file_exists), dir));
    }
}

// The installer being written; file and folder are removed when dropped
// unless keep() handed them over.
class InstallerFile {
public:
    static Result<std::unique_ptr<InstallerFile>> create(const std::string& tempDir) {
        DRAVNA_TRY_ASSIGN(auto dir, makeDownloadFolder(tempDir));
        std::unique_ptr<InstallerFile> installer(new InstallerFile(dir));
        // If the file cannot be created, installer is dropped here and its destructor removes the
        // empty folder.
        DRAVNA_TRY_ASSIGN(auto file, OutputFile::create(nativeJoin({dir, std::string(kInstallerName)}), "wb", kBufferSize));
        installer->file_ = std::move(file);
        return installer;
    }
    ~InstallerFile() {
        // The file goes first, so the folder is empty by the time its removal is tried.
        file_.reset();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove(fsPath(dir_), ignored);  // only when it is empty
    }
    InstallerFile(const InstallerFile&) = delete;
    InstallerFile& operator=(const InstallerFile&) = delete;

    Result<void> write(std::string_view piece) { return file_->write(piece); }
    Result<std::string> keep() {
        auto path = file_->keep();
        // dir_ is cleared only on success, so after a failed keep the destructor still cleans up.
        if (path) dir_.clear();
        return path;
    }

private:
    explicit InstallerFile(std::string dir) : dir_(std::move(dir)) {}
    std::string dir_;
    std::unique_ptr<OutputFile> file_;
};

}  // namespace

Result<std::string> downloadInstaller(const HttpClient& client, const std::string& link, const std::string& tempDir,
                                      const InstallerProgress& progress) {
    std::unique_ptr<InstallerFile> installer;
    const BodyFile file{
        .start = [&](const HttpAnswer& answer) -> Result<void> {
            DRAVNA_TRY(checkIsInstaller(answer));
            installer.reset();  // what an earlier attempt wrote is void
            DRAVNA_TRY_ASSIGN(auto made, InstallerFile::create(tempDir));
            installer = std::move(made);
            return {};
        },
        .write = [&](std::string_view piece) { return installer->write(piece); },
    };
    auto body = downloadToFile(client, DownloadSources{.urls = {link}, .onSwitch = {}}, file, progress, kReportSpacing);
    // A connection that ends before the announced size is a short file, not a
    // network fault of its own; a failed write keeps its own error.
    const bool shortBody = installer && !body.writeFailed && body.declared >= 1 && body.written != body.declared;
    if (!body.done && !shortBody) return std::unexpected(std::move(body.done).error().error);
    if (shortBody) return fail("файл скачался не полностью");
    // Only a complete body reaches this line. keep hands over file and folder so the destructor
    // leaves them in place.
    return installer->keep();
}

void removeInstaller(const std::string& file) {
    std::error_code ignored;
    const auto path = fsPath(file);
    // Errors are discarded, so a missing file does not stop the folder removal from being tried.
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path.parent_path(), ignored);  // only when it is empty
}

}  // namespace dravna
