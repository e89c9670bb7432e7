// The Windows forms of the file operations the base calls.

#include "platform/native_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace dravna {

namespace {

// Maps Windows error codes onto errno values; any code not listed becomes EIO.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    default: return EIO;
    }
}

// These three codes are taken for another program's passing hold and retried; every other failure
// returns at once.
bool passing(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Runs attempt until it succeeds or fails for a reason other than another
// program's brief hold, for about a second at most.
template <class F>
DWORD withRetries(F attempt) {
    DWORD error = ERROR_SUCCESS;
    // Up to 20 attempts, each failure followed by a 50 ms sleep, for about one second in all; the
    // last error is returned.
    for (int tries = 0; tries < 20; ++tries) {
        error = attempt();
        if (error == ERROR_SUCCESS || !passing(error)) return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return error;
}

}  // namespace

// The sharing flags let other programs write, rename or delete the file while it stays open here.
std::FILE* openForReading(const std::filesystem::path& path) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD error = withRetries([&] {
        handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle == INVALID_HANDLE_VALUE ? GetLastError() : DWORD(ERROR_SUCCESS);
    });
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoOf(error);
        return nullptr;
    }
    // On success the descriptor owns the handle, so afterwards only _close may release it; before
    // that, CloseHandle does.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EIO;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file) {
        _close(fd);
        errno = EIO;
    }
    return file;
}

// Write-through puts the rename on the disk before returning, which is why syncFolder has nothing
// to do.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    const DWORD error = withRetries([&] {
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? DWORD(ERROR_SUCCESS)
                   : GetLastError();
    });
    if (error == ERROR_SUCCESS) return {};
    return std::error_code(errnoOf(error), std::generic_category());
}

std::error_code syncFile(const std::filesystem::path& path) {
    // Opened for writing because FlushFileBuffers needs write access to the handle.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::error_code(errnoOf(GetLastError()), std::generic_category());
    const bool flushed = FlushFileBuffers(handle);
    const DWORD error = flushed ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    return flushed ? std::error_code() : std::error_code(errnoOf(error), std::generic_category());
}

std::error_code syncFolder(const std::filesystem::path&) { return {}; }

std::filesystem::path canonicalFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // The fallback is computed first; any error from absolute is ignored.
    const auto fallback = std::filesystem::absolute(folder, ec).lexically_normal();
    // Access 0 with FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
    HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fallback;
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED);
    // When the buffer is too small the call returns the size it needs, so the buffer is grown once
    // and the call repeated.
    if (length >= name.size()) {
        name.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(handle);
    // The name is kept as the system gives it, which with these flags includes the "\\?\" prefix.
    if (length == 0 || length >= name.size()) return fallback;
    name.resize(length);
    return std::filesystem::path(name);
}

std::FILE* openFileNative(const std::filesystem::path& path, const char* mode) {
    // The mode is widened byte by byte, which holds for ASCII modes such as "rb".
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
}

// Returns 0 on success, else the errno that _commit left.
int flushToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0 ? 0 : errno; }

}  // namespace dravna
