#pragma once

// The two file operations whose Windows form differs from the C library's:
// a reader must not stop a writer from replacing the file, and a replace must
// survive the brief holds of virus scanners and indexers.

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace dravna {

// Opens for binary reading; on Windows shared for reading, writing and
// deletion, so the file may be renamed over while it is read. nullptr with
// errno set on failure.
std::FILE* openForReading(const std::filesystem::path& path);

// Renames from over to, replacing it; on Windows through MoveFileExW with
// write-through, a sharing violation retried for about a second.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a file's bytes, or a folder's entries (a rename) to the disk. On
// Windows a folder needs nothing: replaceFile writes through.
std::error_code syncFile(const std::filesystem::path& path);
std::error_code syncFolder(const std::filesystem::path& folder);

// The folder as the system names it: links resolved (on Windows the final
// path of a handle to it, in the volume's own letter case). The path made
// absolute and clean when the folder cannot be opened.
std::filesystem::path canonicalFolder(const std::filesystem::path& folder);

}  // namespace dravna
