/*
 * Builds a zip archive in memory from a list of entries and answers its bytes. zipArchive opens a
 * libzip archive over an empty buffer source, adds each entry through addEntry, closes the archive
 * so libzip writes into that buffer, and then readAll copies the finished buffer out.
 */
#include "demo/archive.h"

#include <cstdio>
#include <memory>

#include <zip.h>

namespace dravna::demo {

namespace {

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

// zip_discard drops the archive without writing it, so an early error return leaves the buffer
// unwritten.
struct ArchiveDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

// All entries carry one date, so every start serves the same bytes.
constexpr time_t kEntryTime = 1'730'000'000;

std::unexpected<Error> zipFailure(zip_error_t* error) {
    return fail(std::string("zip: ") + zip_error_strerror(error));
}

Result<void> addEntry(zip_t* archive, const ArchiveEntry& entry) {
    // A path ending in '/' becomes a directory entry with no data.
    if (entry.Path.ends_with('/')) {
        const zip_int64_t index = zip_dir_add(archive, entry.Path.c_str(), ZIP_FL_ENC_UTF_8);
        if (index < 0) return zipFailure(zip_get_error(archive));
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0);
        return {};
    }
    // The data lives in the world until the archive is closed.
    zip_source_t* data = zip_source_buffer(archive, entry.Data.data(), entry.Data.size(), 0);
    if (!data) return zipFailure(zip_get_error(archive));
    const zip_int64_t index = zip_file_add(archive, entry.Path.c_str(), data, ZIP_FL_ENC_UTF_8);
    // When zip_file_add fails, the source is still ours, so it is freed here.
    if (index < 0) {
        zip_source_free(data);
        return zipFailure(zip_get_error(archive));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_file_set_mtime(archive, i, kEntryTime, 0);
    // Entries not marked Stored keep libzip's default compression.
    if (entry.Stored) zip_set_file_compression(archive, i, ZIP_CM_STORE, 0);
    return {};
}

Result<std::string> readAll(zip_source_t* source) {
    zip_stat_t st;
    if (zip_source_open(source) < 0) return zipFailure(zip_source_error(source));
    std::string bytes;
    // With no known size nothing is read, and the empty check below reports the failure.
    if (zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        bytes.resize(st.size);
        const zip_int64_t n = zip_source_read(source, bytes.data(), st.size);
        // A failed read counts as zero bytes.
        bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    }
    zip_source_close(source);
    if (bytes.empty()) return fail("zip: пустой архив");
    return bytes;
}

}  // namespace

Result<std::string> zipArchive(const std::vector<ArchiveEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) return zipFailure(&error);
    Archive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) return zipFailure(&error);
    // zip_close hands the buffer back to us instead of freeing it.
    zip_source_keep(buffer.get());
    // The first failing entry ends the build, and the Archive handle discards what was added.
    for (const auto& e : entries) DRAVNA_TRY(addEntry(archive.get(), e));
    if (zip_close(archive.get()) < 0) return zipFailure(zip_get_error(archive.get()));
    // zip_close has already freed the archive, so the handle must not discard it again.
    archive.release();
    return readAll(buffer.get());
}

}  // namespace dravna::demo
