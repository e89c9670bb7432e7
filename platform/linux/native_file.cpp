// The POSIX forms of the file operations the base calls.

#include "platform/native_file.h"

#include <unistd.h>

#include <cerrno>

namespace dravna {

std::FILE* openForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return ec;
}

std::FILE* openFileNative(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int flushToDisk(std::FILE* file) { return ::fsync(fileno(file)) == 0 ? 0 : errno; }

}  // namespace dravna
