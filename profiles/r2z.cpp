/*
 * Reads and writes .r2z profile archives with libzip. readR2z opens the archive from memory and
 * sorts its entries into the export.r2x manifest and the other files, mapping each file through
 * configTarget to a place under BepInEx/config, then parses the manifest. The opened archive is
 * returned with that file list, so its entries can be read later by index. writeR2z builds a new
 * archive in a kept memory source, adds the YAML manifest first and each file after it, and reads
 * the finished bytes back out of that source once zip_close has written them.
 */
#include "profiles/r2z.h"

#include <memory>

#include "base/text.h"
#include "platform/paths.h"

namespace dravna {

namespace {

constexpr std::string_view kManifestEntry = "export.r2x";

Error damaged(Error cause) { return Error::wrap("файл профиля повреждён: ", std::move(cause)); }

}  // namespace

std::optional<std::string> configTarget(std::string_view entryName) {
    std::string slashed(entryName);
    for (char& c : slashed)
        if (c == '\\') c = '/';
    // NUL bytes, leading slashes and any colon, drive letters included, are refused before any
    // mapping.
    if (slashed.find('\0') != std::string::npos || slashed.starts_with("/") || slashed.find(':') != std::string::npos)
        return std::nullopt;
    // Example: "config\mod.cfg" becomes "config/mod.cfg", then "BepInEx/config/mod.cfg", and the
    // result is "BepInEx/config/mod.cfg".
    if (startsWithLower(slashed, "config/")) slashed = "BepInEx/" + slashed;
    const std::string clean = slashJoin({slashed});
    constexpr std::string_view kFolder = "bepinex/config/";
    // The folder itself, with nothing after it, is no file target.
    if (!startsWithLower(clean, kFolder) || clean.size() == kFolder.size()) return std::nullopt;
    const std::string rest = clean.substr(kFolder.size());
    // A rest that still climbs out of the folder after slashJoin, or stays on it, is refused.
    if (rest == ".." || rest.starts_with("../") || rest == ".") return std::nullopt;
    return "BepInEx/config/" + rest;
}

Result<R2z> readR2z(std::string bytes) {
    auto archive = ZipArchive::openBytes(std::move(bytes));
    if (!archive) return std::unexpected(damaged(std::move(archive).error()));
    // The entry count is checked before any entry is looked at.
    if (archive->size() > kMaxEntries) return fail("файл профиля повреждён: слишком много файлов");
    std::optional<size_t> manifestAt;
    std::vector<R2zFile> files;
    for (size_t i = 0; i < archive->size(); ++i) {
        const std::string name = archive->name(i);
        if (archive->isDirectory(i) || name.ends_with('/')) continue;
        // If several entries carry this name, the last one wins.
        if (name == kManifestEntry) {
            manifestAt = i;
            continue;
        }
        if (name == "mods.yml") continue;
        // Names that configTarget refuses are still listed, with an empty target.
        files.push_back(R2zFile{name, configTarget(name).value_or(""), i});
    }
    if (!manifestAt) return fail("это не профиль мод-менеджера: в архиве нет export.r2x");
    auto text = readZipEntry(*archive, *manifestAt, kMaxManifestBytes);
    if (!text) return std::unexpected(damaged(std::move(text).error()));
    auto manifest = readProfileYaml(*text);
    // YAML errors pass through unwrapped, since the archive itself opened fine.
    if (!manifest) return std::unexpected(std::move(manifest).error());
    return R2z{std::move(*archive), std::move(*manifest), std::move(files)};
}

namespace {

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

Result<std::string> sourceBytes(zip_source_t* source) {
    if (zip_source_open(source) < 0) return fail("не удалось собрать архив профиля");
    std::string out;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_source_read(source, buffer, sizeof buffer);
        if (n < 0) {
            zip_source_close(source);
            return fail("не удалось собрать архив профиля");
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    zip_source_close(source);
    return out;
}

}  // namespace

Result<std::string> writeR2z(const ProfileManifest& manifest,
                             const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string yaml = writeProfileYaml(manifest);
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable memory source that the archive is written into.
    std::unique_ptr<zip_source_t, SourceFree> memory(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!memory) return fail("не удалось собрать архив профиля");
    zip_source_keep(memory.get());  // the archive's close would free it otherwise
    zip_t* z = zip_open_from_source(memory.get(), ZIP_TRUNCATE, nullptr);
    if (!z) {
        zip_source_free(memory.get());  // the reference the archive did not take
        return fail("не удалось собрать архив профиля");
    }
    const auto add = [&](const std::string& name, const std::string& data) {
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        if (!s) return false;
        if (zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // On failure zip_file_add did not take the source, so it is freed here.
            zip_source_free(s);
            return false;
        }
        return true;
    };
    bool ok = add(std::string(kManifestEntry), yaml);
    // Once one add fails, ok stays false and no further entries are added.
    for (const auto& [name, data] : files) ok = ok && add(name, data);
    if (!ok) {
        zip_discard(z);
        return fail("не удалось собрать архив профиля");
    }
    if (zip_close(z) < 0) {
        zip_discard(z);
        return fail("не удалось собрать архив профиля");
    }
    // After zip_close the memory source holds the finished archive; the unique_ptr drops the kept
    // reference on return.
    return sourceBytes(memory.get());
}

}  // namespace dravna
