// The POSIX forms of the file operations the base calls.

#include "platform/native_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dravna {

// Binary mode; null when the file cannot be opened.
std::FILE* openForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    // On POSIX, rename replaces an existing target in one step on the same file system.
    std::filesystem::rename(from, to, ec);
    return ec;
}

std::FILE* openFileNative(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// Returns 0, or fsync's errno. Only data already written out of the stream's buffer reaches the
// disk, so the stream must be flushed first.
int flushToDisk(std::FILE* file) { return ::fsync(fileno(file)) == 0 ? 0 : errno; }

static std::error_code syncPath(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return std::error_code(errno, std::generic_category());
    const int synced = ::fsync(fd);
    // errno is saved before close, which may change it.
    const int err = errno;
    ::close(fd);
    return synced == 0 ? std::error_code() : std::error_code(err, std::generic_category());
}

std::error_code syncFile(const std::filesystem::path& path) { return syncPath(path, 0); }

std::error_code syncFolder(const std::filesystem::path& folder) {
    // An empty folder means the current one; O_DIRECTORY makes open fail unless the path is a
    // folder.
    return syncPath(folder.empty() ? std::filesystem::path(".") : folder, O_DIRECTORY);
}

std::filesystem::path canonicalFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(folder, ec);
    if (!ec) return canonical;
    // When canonical fails, for example on a folder that does not exist, the absolute path is
    // tidied lexically without resolving links.
    return std::filesystem::absolute(folder, ec).lexically_normal();
}

}  // namespace dravna
