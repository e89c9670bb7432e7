#include "base/files.h"

#include "base/random_name.h"
#include "platform/native_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>

namespace dravna {

namespace fs = std::filesystem;

fs::path fsPath(const std::string& utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Path(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

Error fsError(const std::error_code& ec, const std::string& path) {
    const std::error_condition cond = ec.default_error_condition();
    const int err = cond.category() == std::generic_category() ? cond.value() : EIO;
    return errnoError(err, path);
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return openFileNative(fsPath(path), mode);
}

Result<std::unique_ptr<OutputFile>> OutputFile::create(std::string path, const char* mode, size_t bufferSize) {
    std::FILE* f = openFile(path, mode);
    if (!f) {
        const int err = errno;
        Error e = errnoError(err, path);
        errno = err;
        return std::unexpected(std::move(e));
    }
    return std::unique_ptr<OutputFile>(new OutputFile(f, std::move(path), bufferSize));
}

OutputFile::OutputFile(std::FILE* file, std::string path, size_t bufferSize)
    : file_(file), path_(std::move(path)), buffer_(bufferSize) {
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
    std::error_code ignored;
    if (!path_.empty()) fs::remove(fsPath(path_), ignored);
}

Result<void> OutputFile::write(std::string_view data) {
    if (std::fwrite(data.data(), 1, data.size(), file_) != data.size())
        return std::unexpected(errnoError(errno ? errno : EIO, path_));
    return {};
}

Result<std::string> OutputFile::keep() {
    if (std::fclose(std::exchange(file_, nullptr)) != 0) return std::unexpected(errnoError(errno ? errno : EIO, path_));
    return std::exchange(path_, std::string());
}

// On Windows a file that is open cannot be renamed over, share modes or not:
// our own reads and replacements take turns here, so a read never stops a
// save (other programs' brief holds are what replaceFile retries).
static std::shared_mutex& replaceLock() {
    static std::shared_mutex lock;
    return lock;
}

Result<std::string> readFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(fsPath(path), ec)) return std::unexpected(errnoError(EISDIR, path));
    std::shared_lock reading(replaceLock());
    std::FILE* f = openForReading(fsPath(path));
    if (!f) return std::unexpected(errnoError(errno ? errno : ENOENT, path));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
    std::string data;
    char buf[64 * 1024];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    if (std::ferror(f)) return std::unexpected(errnoError(EIO, path));
    return data;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
// Younger temporaries may be another running instance's write in progress.
constexpr auto kLeftoverAfter = std::chrono::minutes(1);

// The names of the temporary files this process is writing now, so
// removeTemporarySiblings does not take them for a killed process's leftovers
// (each name is unique to its write, so its folder need not be compared).
struct Temporaries {
    std::mutex mu;
    std::set<std::string> writing;
};

Temporaries& temporaries() {
    static Temporaries t;
    return t;
}

// Registers a fresh name for the whole write; dropped, it is forgotten.
class TemporarySibling {
public:
    explicit TemporarySibling(const std::string& path) {
        static std::atomic<unsigned> counter{0};
        path_ = path + std::string(kTemporaryMark) + std::to_string(randomNameNumber() % 1000000) + "-" +
                std::to_string(counter++);
        name_ = utf8Path(fsPath(path_).filename());
        std::lock_guard lock(temporaries().mu);
        temporaries().writing.insert(name_);
    }
    ~TemporarySibling() {
        std::lock_guard lock(temporaries().mu);
        temporaries().writing.erase(name_);
    }
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_, name_;
};

bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<base>.tmp-<digits>-<digits>", exactly as TemporarySibling names them.
bool isTemporaryOf(std::string_view name, std::string_view base) {
    if (!name.starts_with(base)) return false;
    name.remove_prefix(base.size());
    if (!name.starts_with(kTemporaryMark)) return false;
    name.remove_prefix(kTemporaryMark.size());
    const size_t dash = name.find('-');
    return dash != std::string_view::npos && isDigits(name.substr(0, dash)) && isDigits(name.substr(dash + 1));
}

}  // namespace

void removeTemporarySiblings(const std::string& path) {
    const fs::path target = fsPath(path);
    const std::string base = utf8Path(target.filename());
    if (base.empty()) return;
    std::error_code ec;
    fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
    // Held through the scan, so no write of this process can start its
    // temporary unseen meanwhile.
    std::lock_guard lock(temporaries().mu);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = utf8Path(it->path().filename());
        std::error_code ignored;
        if (!isTemporaryOf(name, base) || !fs::is_regular_file(it->symlink_status(ignored))) continue;
        if (temporaries().writing.contains(name)) continue;
        const auto written = fs::last_write_time(it->path(), ignored);
        if (ignored || fs::file_time_type::clock::now() - written < kLeftoverAfter) continue;
        fs::remove(it->path(), ignored);
    }
}

// Errors name `shown`, the file the caller asked for, not the temporary one.
static Result<void> writeAndSync(const std::string& path, std::string_view data, const std::string& shown) {
    std::FILE* f = openFile(path, "wb");
    if (!f) return std::unexpected(errnoError(errno, shown));
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size() && std::fflush(f) == 0;
    int err = written ? 0 : (errno ? errno : EIO);
    if (written) {
        if (const int synced = flushToDisk(f)) err = synced;
    }
    if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
    if (err) return std::unexpected(errnoError(err, shown));
    return {};
}

Result<void> writeFileAtomic(const std::string& path, std::string_view data, const BeforeReplace& check) {
    return writeFileAtomicWith(
        path, [&](const std::string& tmp) { return writeAndSync(tmp, data, path); }, check);
}

namespace {

// The file a write through path changes: a symbolic link's final target, so
// the link stays a link and its target gets the bytes.
fs::path linkTarget(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = (next.is_absolute() ? next : path.parent_path() / next).lexically_normal();
    }
    return path;
}

bool hardLinked(const fs::path& path) { return hardLinkCount(path) > 1; }

// A file with other names keeps its identity: its bytes are replaced in
// place (no longer atomic), since a rename would leave the other names
// holding the old content. Not fs::copy_file: on Windows every file looks
// like every other to it and it refuses the copy.
Result<void> copyInPlace(const fs::path& from, const fs::path& to, const std::string& shown) {
    auto bytes = readFile(utf8Path(from));
    if (!bytes) return std::unexpected(bytes.error());
    std::unique_lock replacing(replaceLock());
    return writeAndSync(utf8Path(to), *bytes, shown);
}

}  // namespace

Result<void> writeFileAtomicWith(const std::string& path, const std::function<Result<void>(const std::string&)>& write,
                                 const BeforeReplace& check) {
    const std::string target = utf8Path(linkTarget(fsPath(path)));
    removeTemporarySiblings(target);
    const TemporarySibling sibling(target);
    const std::string& tmp = sibling.path();
    auto written = write(tmp);
    if (written && check) written = check();
    if (written && hardLinked(fsPath(target))) {
        written = copyInPlace(fsPath(tmp), fsPath(target), path);
    } else if (written) {
        std::unique_lock replacing(replaceLock());
        if (const std::error_code ec = replaceFile(fsPath(tmp), fsPath(target))) {
            written = std::unexpected(fsError(ec, path));
        } else {
            (void)syncFolder(fsPath(target).parent_path());  // else a power loss may bring the old file back
            return {};
        }
    }
    std::error_code ignored;
    fs::remove(fsPath(tmp), ignored);
    return written;
}

Result<void> makeDirs(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fsPath(path), ec);
    if (ec) return std::unexpected(fsError(ec, path));
    return {};
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fsPath(path), ec);
}

bool isRegularEntry(const std::string& path) {
    std::error_code ec;
    const auto st = fs::status(fsPath(path), ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

}  // namespace dravna
