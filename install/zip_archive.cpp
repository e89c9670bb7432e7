/*
 * Wraps libzip to open an archive from a path or from bytes in memory, list its entries, and
 * either read one entry into a string under a size limit or stream it to a file. Both readers open
 * the entry by index through their friend access to the zip handle. They share the archive's one
 * copy buffer, which is allocated on first use. Every libzip error code becomes a user-facing
 * message through zipError, for open, read and stream failures alike.
 */
#include "install/zip_archive.h"

#include <cerrno>
#include <optional>

#include "base/files.h"

namespace dravna {

namespace {

// Each zip_fread call asks for 256 KiB. The buffer lives in the archive, so copying many entries
// allocates it once.
constexpr size_t kCopyBuffer = 262144;

// These deleters let unique_ptr close an entry or an output file on every early return.
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A failed zip_fread leaves its code on the entry, not on the archive, so it is read from there.
Error zipFileError(zip_file_t* f) {
    return zipError(zip_error_code_zip(zip_file_get_error(f)));
}

}  // namespace

// Codes that a user could not tell apart share one message. An unlisted code keeps its number in
// the fallback text.
Error zipError(int code) {
    switch (code) {
    case ZIP_ER_NOZIP: return Error::msg("это не zip-архив");
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN: return Error::msg("не удалось открыть файл архива");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: return Error::msg("ошибка чтения архива");
    case ZIP_ER_EOF: return Error::msg("архив обрывается раньше времени");
    case ZIP_ER_INCONS: return Error::msg("нарушена структура архива");
    case ZIP_ER_CRC: return Error::msg("не совпадает контрольная сумма");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return Error::msg("сжатые данные повреждены");
    case ZIP_ER_COMPNOTSUPP: return Error::msg("метод сжатия не поддерживается");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return Error::msg("зашифрованные архивы не поддерживаются");
    case ZIP_ER_MULTIDISK: return Error::msg("многотомные архивы не поддерживаются");
    case ZIP_ER_MEMORY: return Error::msg("не хватает памяти");
    default: break;
    }
    return Error::msg("ошибка zip-архива (код " + std::to_string(code) + ")");
}

Result<ZipArchive> ZipArchive::open(const std::string& path) {
    int code = 0;
    // On failure libzip leaves the cause in code, which zipError turns into text.
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) return std::unexpected(zipError(code));
    return ZipArchive(z);
}

Result<ZipArchive> ZipArchive::openBytes(std::string bytes) {
    // The bytes move into a shared_ptr before libzip sees them. The pointer handed to the buffer
    // source therefore stays valid as long as bytes_ is kept.
    auto kept = std::make_shared<const std::string>(std::move(bytes));
    zip_error_t error;
    zip_error_init(&error);
    // freep is 0, so the source never frees the buffer; bytes_ owns it instead.
    zip_source_t* source = zip_source_buffer_create(kept->data(), kept->size(), 0, &error);
    if (!source) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return std::unexpected(zipError(code));
    }
    zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!z) {
        // The source is freed here because the failed open did not take it. On success the archive
        // owns it.
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return std::unexpected(zipError(code));
    }
    zip_error_fini(&error);
    ZipArchive archive(z);
    archive.bytes_ = std::move(kept);
    return archive;
}

size_t ZipArchive::size() const {
    const zip_int64_t n = zip_get_num_entries(zip_.get(), 0);
    // A negative count means an error and reads as an empty archive.
    return n < 0 ? 0 : static_cast<size_t>(n);
}

std::string ZipArchive::name(size_t index) const {
    // An unreadable index gives an empty name rather than an error.
    const char* n = zip_get_name(zip_.get(), index, ZIP_FL_ENC_GUESS);
    return n ? n : "";
}

bool ZipArchive::isDirectory(size_t index) const {
    constexpr zip_uint32_t kDosDirectory = 0x10, kUnixTypeMask = 0170000, kUnixDirectory = 0040000;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip_.get(), index, 0, &opsys, &attributes) != 0) return false;
    // Unix tools keep the file mode in the upper 16 bits of the external attributes. The file-type
    // bits are masked and compared with the directory type.
    if (opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixDirectory) return true;
    // Otherwise the MS-DOS attribute byte is tested, where bit 0x10 marks a folder.
    return (attributes & kDosDirectory) != 0;
}

Result<std::string> readZipEntry(ZipArchive& archive, size_t index, size_t limit) {
    const auto tooLarge = [&] { return fail("файл " + archive.name(index) + " в архиве слишком большой"); };
    zip_stat_t declared;
    zip_stat_init(&declared);
    // The declared size rejects an oversized entry before any inflating. That size may be absent
    // or wrong, so the loop checks again.
    if (zip_stat_index(archive.zip_.get(), index, 0, &declared) == 0 && (declared.valid & ZIP_STAT_SIZE) &&
        declared.size > limit)
        return tooLarge();
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.zip_.get(), index, 0));
    if (!entry) return std::unexpected(zipError(zip_error_code_zip(zip_get_error(archive.zip_.get()))));
    // The buffer is allocated on first use and kept for later entries.
    if (archive.buffer_.empty()) archive.buffer_.resize(kCopyBuffer);
    std::string out;
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), archive.buffer_.data(), archive.buffer_.size());
        if (n < 0) return std::unexpected(zipFileError(entry.get()));
        if (n == 0) break;
        // out.size() never exceeds limit here, so the subtraction cannot wrap. For example, with
        // limit 100 and 90 bytes read, 20 more fails because 20 > 10.
        if (static_cast<size_t>(n) > limit - out.size()) return tooLarge();
        out.append(archive.buffer_.data(), static_cast<size_t>(n));
    }
    return out;
}

std::expected<void, EntryFailure> writeZipFile(ZipArchive& archive, size_t index, const std::string& dest) {
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.zip_.get(), index, 0));
    if (!entry) return std::unexpected(EntryFailure{true, zipError(zip_error_code_zip(zip_get_error(archive.zip_.get())))});
    std::unique_ptr<std::FILE, FileCloser> out(openFile(dest, "w+b"));
    // damaged is false: the fault lies with the destination, not the archive.
    if (!out) return std::unexpected(EntryFailure{false, errnoError(errno, dest)});
    // The stream is unbuffered because every write already hands over a whole chunk.
    std::setvbuf(out.get(), nullptr, _IONBF, 0);
    if (archive.buffer_.empty()) archive.buffer_.resize(kCopyBuffer);
    // libzip checks the CRC-32 itself but not the deflated data's length.
    zip_stat_t declared;
    zip_stat_init(&declared);
    // Without a declared size, the length check at the end of the data is skipped.
    const bool sized = zip_stat_index(archive.zip_.get(), index, 0, &declared) == 0 && (declared.valid & ZIP_STAT_SIZE);
    zip_uint64_t copied = 0;
    std::optional<EntryFailure> failure;
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), archive.buffer_.data(), archive.buffer_.size());
        if (n < 0) {
            failure = EntryFailure{true, zipFileError(entry.get())};
            break;
        }
        if (n == 0) {
            // For example, an entry declaring 1000 bytes that ends after 900 fails as damaged even
            // though no read error came up.
            if (sized && copied != declared.size)
                failure = EntryFailure{true, Error::msg("длина файла не совпадает с указанной в архиве")};
            break;
        }
        copied += static_cast<zip_uint64_t>(n);
        if (std::fwrite(archive.buffer_.data(), 1, static_cast<size_t>(n), out.get()) != static_cast<size_t>(n)) {
            // errno is read straight after the short fwrite. EIO is reported when errno is 0.
            failure = EntryFailure{false, errnoError(errno ? errno : EIO, dest)};
            break;
        }
    }
    // The file is released from its unique_ptr so FileCloser does not close it a second time.
    // fclose can still report a write error.
    const bool closed = std::fclose(out.release()) == 0;
    // errno is saved at once, before any later call can change it.
    const int closeErrno = errno;
    // A copy failure is reported ahead of a close failure.
    if (failure) return std::unexpected(std::move(*failure));
    if (!closed) return std::unexpected(EntryFailure{false, errnoError(closeErrno ? closeErrno : EIO, dest)});
    return {};
}

}  // namespace dravna
