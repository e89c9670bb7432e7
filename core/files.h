#pragma once

// File helpers with Russian errors. Paths are UTF-8 texts everywhere.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/error.h"

namespace dravna {

std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Path(const std::filesystem::path& path);

Error fsError(const std::error_code& ec, const std::string& path);

// fopen for a UTF-8 path on every platform; nullptr with errno set on failure.
std::FILE* openFile(const std::string& path, const char* mode);

Result<std::string> readFile(const std::string& path);
// Writes a temporary file beside the target, flushes it and renames it over
// the target, so a reader never finds half a file.
Result<void> writeFileAtomic(const std::string& path, std::string_view data);
Result<void> makeDirs(const std::string& path);

bool isDirectory(const std::string& path);
bool isRegularEntry(const std::string& path);  // exists and is not a directory

}  // namespace dravna
