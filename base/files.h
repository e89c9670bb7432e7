#pragma once

// File helpers with Russian errors. Paths are UTF-8 texts everywhere.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/error.h"

namespace dravna {

std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Path(const std::filesystem::path& path);

Error fsError(const std::error_code& ec, const std::string& path);

// fopen for a UTF-8 path on every platform; nullptr with errno set on failure.
std::FILE* openFile(const std::string& path, const char* mode);

// A file written through one buffer of its own, so the disk sees writes of
// that size. Dropped before keep(), it is closed and deleted.
class OutputFile {
public:
    // mode "wb", or "wbx" to fail with EEXIST (errno kept) when it exists.
    static Result<std::unique_ptr<OutputFile>> create(std::string path, const char* mode, size_t bufferSize);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Result<void> write(std::string_view data);
    // Closes the file and hands its path over: it is no longer deleted.
    Result<std::string> keep();

private:
    OutputFile(std::FILE* file, std::string path, size_t bufferSize);
    std::FILE* file_;
    std::string path_;
    std::vector<char> buffer_;
};

Result<std::string> readFile(const std::string& path);
// Runs once the temporary file is complete, right before it replaces the
// file; an error stops the write and leaves the file as it was.
using BeforeReplace = std::function<Result<void>()>;
// Writes a temporary file beside the target, flushes it and renames it over
// the target, then flushes the folder, so a reader never finds half a file.
// A symbolic link is written through: its final target is replaced. A file
// with several hard links is overwritten in place instead, so every name
// keeps seeing it. Temporary siblings of the target that an earlier, killed
// process left behind are removed first.
Result<void> writeFileAtomic(const std::string& path, std::string_view data, const BeforeReplace& check = {});
// The same, with the temporary file written by `write`.
Result<void> writeFileAtomicWith(const std::string& path,
                                 const std::function<Result<void>(const std::string& temporary)>& write,
                                 const BeforeReplace& check = {});
// Removes the temporary siblings writeFileAtomic left beside this file when
// its process died (named "<file>.tmp-<digits>-<digits>", older than a
// minute), except those this process is writing now. Nothing else is
// touched; failures are ignored.
void removeTemporarySiblings(const std::string& path);
Result<void> makeDirs(const std::string& path);

bool isDirectory(const std::string& path);
bool isRegularEntry(const std::string& path);  // exists and is not a directory

}  // namespace dravna
