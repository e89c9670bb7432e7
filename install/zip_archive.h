#pragma once

// Reading zip archives through libzip: entries in central-directory order,
// streamed to files with CRC-32 and length checked.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <zip.h>

#include "base/error.h"

namespace dravna {

// Why an entry could not be copied: the archive's side (damaged or
// unsupported data) or the destination's.
struct EntryFailure {
    bool damaged = false;
    Error error;
};

class ZipArchive {
public:
    static Result<ZipArchive> open(const std::string& path);
    // An archive held in memory; the archive keeps the bytes.
    static Result<ZipArchive> openBytes(std::string bytes);

    size_t size() const;
    // The entry's name as UTF-8 (names not marked UTF-8 are read as CP437).
    std::string name(size_t index) const;
    // Marked as a folder in its attributes (MS-DOS or Unix).
    bool isDirectory(size_t index) const;

private:
    friend std::expected<void, EntryFailure> writeZipFile(ZipArchive& archive, size_t index, const std::string& dest);
    friend Result<std::string> readZipEntry(ZipArchive& archive, size_t index, size_t limit);
    struct Closer {
        void operator()(zip_t* z) const { zip_discard(z); }
    };
    explicit ZipArchive(zip_t* z) : zip_(z) {}

    // What openBytes reads from; declared first, so it outlives the archive.
    std::shared_ptr<const std::string> bytes_;
    std::unique_ptr<zip_t, Closer> zip_;
    std::vector<char> buffer_;  // one copy buffer for every entry
};

// The entry's bytes; more than limit, whatever the archive declares, fails
// with "файл %s в архиве слишком большой" before more is inflated.
Result<std::string> readZipEntry(ZipArchive& archive, size_t index, size_t limit);

// Creates or truncates dest and copies the entry's bytes into it. A file that
// fails halfway stays as far as it was written.
std::expected<void, EntryFailure> writeZipFile(ZipArchive& archive, size_t index, const std::string& dest);

// A Russian text for a libzip error code.
Error zipError(int code);

}  // namespace dravna
