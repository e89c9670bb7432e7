#pragma once

// The file operations whose Windows form differs from the C library's: a
// reader must not stop a writer from replacing the file, a replace must
// survive the brief holds of virus scanners and indexers, and names are wide
// texts there. The base's file helpers call these; platform/linux and
// platform/windows define them. They depend on nothing but the standard
// library, so the base may stand on them.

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

// fopen; on Windows through the wide-text name. nullptr with errno set on
// failure.
std::FILE* openFileNative(const std::filesystem::path& path, const char* mode);

// Flushes what the system holds of the file to the disk: 0, else the errno.
int flushToDisk(std::FILE* file);

// Flushes a file's bytes, or a folder's entries (a rename) to the disk. On
// Windows a folder needs nothing: replaceFile writes through.
std::error_code syncFile(const std::filesystem::path& path);
std::error_code syncFolder(const std::filesystem::path& folder);

// The folder as the system names it: links resolved (on Windows the final
// path of a handle to it, in the volume's own letter case). The path made
// absolute and clean when the folder cannot be opened.
std::filesystem::path canonicalFolder(const std::filesystem::path& folder);

}  // namespace dravna
