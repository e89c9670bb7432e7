/*
 * Writes real zip archives with libzip, either to a given path or, through a temporary folder, as
 * the archive's bytes. Folder entries carry no data, and file entries are deflated unless marked
 * stored.
 */
#include "zip_builder.h"

#include <memory>
#include <stdexcept>

#include <zip.h>

#include "support/test_support.h"

namespace dravna::test {

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) throw std::runtime_error("zip_open failed");
    // Dropped without writing when an entry is refused, so a failure leaks nothing.
    std::unique_ptr<zip_t, void (*)(zip_t*)> owner(z, zip_discard);
    for (const auto& e : entries) {
        zip_int64_t index = -1;
        if (e.directory) {
            index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // With 0 as the last argument libzip neither copies nor frees the buffer and reads it
            // only at zip_close, so the entries must outlive this call.
            zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
            index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
            // A source that zip_file_add refused still belongs to the caller.
            if (index < 0) zip_source_free(src);
        }
        if (index < 0) throw std::runtime_error("cannot add " + e.name + ": " + zip_strerror(z));
        if (!e.directory) zip_set_file_compression(z, index, e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
    // zip_close has already freed the archive on success, so the guard must not discard it again.
    owner.release();
}

std::string zipBytes(const std::vector<ZipEntry>& entries) {
    TempDir dir;
    writeZip(dir / "a.zip", entries);
    return readText(dir / "a.zip");
}

}  // namespace dravna::test
