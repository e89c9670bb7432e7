/*
 * Replaces an installed package by its staged new version in steps that survive a kill.
 * switchPackage records the old and new manifest entries in the staging folder. finishSwitch then
 * removes the old files once, moves the staged ones in, saves the manifest and deletes the folder.
 * On a later run, finishStaging finishes each folder holding new.json and removes the rest.
 */
#include "install/staging.h"

#include <filesystem>

#include "base/files.h"
#include "base/json.h"
#include "base/manifest.h"
#include "install/placement.h"
#include "install/remove.h"
#include "platform/native_file.h"
#include "platform/paths.h"

namespace dravna {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStaging = ".dravna-staging";
// The switch's record: the new entry (written last, so its presence means the
// new version is whole), the old entry, and the mark that the old files are gone.
constexpr std::string_view kNew = "new.json", kOld = "old.json", kPlacing = "placing";

std::string stagingRoot(const std::string& gameFolder) { return nativeJoin({gameFolder, "BepInEx", kStaging}); }

// An unreadable file and an undecodable one both give none; a missing old.json means there was no
// old version.
template <class T>
std::optional<T> readRecord(const std::string& path) {
    const auto text = readFile(path);
    T record;
    if (!text || !decodeJson(*text, record)) return std::nullopt;
    return record;
}

// Removes the old version once: the manifest forgets its files before they
// go, so it never lists a file that is gone.
Result<void> removeOld(const std::string& gameFolder, const std::string& fullName, const std::string& staging,
                       Manifest& manifest) {
    const auto old = readRecord<InstalledPkg>(nativeJoin({staging, kOld}));
    if (old) {
        if (const auto entry = manifest.Packages.find(fullName); entry != manifest.Packages.end()) {
            List<std::string> kept;
            for (const auto& file : old->Files)
                if (keptOnRemoval(file)) kept.add(file);
            entry->second.Files = std::move(kept);
            DRAVNA_TRY(saveManifest(gameFolder, manifest));
        }
        ignoreFailure(removePackage(gameFolder, *old), "what stays behind is no longer listed, so it is harmless");
    }
    // Written even when there was no old version; until it exists, a resumed switch repeats the
    // removal.
    return writeFileAtomic(nativeJoin({staging, kPlacing}), "");
}

// The switch from its record on: every step may run again after a kill.
Result<void> finishSwitch(const std::string& gameFolder, const std::string& fullName, const std::string& staging,
                          Manifest& manifest) {
    const auto fresh = readRecord<InstalledPkg>(nativeJoin({staging, kNew}));
    if (!fresh) return fail("не удалось прочитать " + nativeJoin({staging, kNew}));
    // Without the mark the old files may still be there. They go before any new file moves in, so
    // the removal cannot delete a new file of the same name.
    if (!isRegularEntry(nativeJoin({staging, kPlacing}))) DRAVNA_TRY(removeOld(gameFolder, fullName, staging, manifest));
    DRAVNA_TRY(moveStagedFiles(stagedFiles(staging), gameFolder, *fresh));
    // The manifest takes the new entry only once every file is in place.
    manifest.Packages[fullName] = *fresh;
    DRAVNA_TRY(saveManifest(gameFolder, manifest));
    std::error_code ignored;
    // new.json leaves with the folder, so only now is the switch counted done.
    fs::remove_all(fsPath(staging), ignored);
    fs::remove(fsPath(stagingRoot(gameFolder)), ignored);  // only when empty
    return {};
}

}  // namespace

std::string stagingFolder(const std::string& gameFolder, const std::string& fullName) {
    return nativeJoin({stagingRoot(gameFolder), fullName});
}

std::string stagedFiles(const std::string& staging) { return nativeJoin({staging, "files"}); }

Result<void> moveStagedFiles(const std::string& from, const std::string& gameFolder, const InstalledPkg& record) {
    for (const auto& file : record.Files) {
        auto source = safeJoin(from, file);
        auto dest = safeJoin(gameFolder, file);
        // Both paths are checked before anything happens to this file; a bad name stops the whole
        // move, leaving earlier files moved.
        if (!source) return std::unexpected(std::move(source).error());
        if (!dest) return std::unexpected(std::move(dest).error());
        // A listed file absent from staging is skipped, whether an earlier run moved it or it was
        // never staged.
        if (!isRegularEntry(*source)) continue;
        auto moved = makeDirs(utf8Path(fsPath(*dest).parent_path()));
        if (moved) {
            if (const std::error_code ec = replaceFile(fsPath(*source), fsPath(*dest))) moved = fail(fsError(ec, *dest));
        }
        if (!moved)
            return fail(Error::wrap("не удалось записать " + file + ": ", std::move(moved).error(),
                                    " (закройте игру и попробуйте ещё раз)"));
    }
    return {};
}

Result<void> switchPackage(const std::string& gameFolder, const std::string& fullName, Manifest& manifest,
                           const InstalledPkg& fresh) {
    const std::string staging = stagingFolder(gameFolder, fullName);
    // A fresh install writes no old.json, and removeOld then only sets the mark.
    if (const auto old = manifest.Packages.find(fullName); old != manifest.Packages.end())
        DRAVNA_TRY(writeFileAtomic(nativeJoin({staging, kOld}), encodeJson(old->second)));
    // From here on the new version replaces the old one, even across a kill.
    DRAVNA_TRY(writeFileAtomic(nativeJoin({staging, kNew}), encodeJson(fresh)));
    return finishSwitch(gameFolder, fullName, staging, manifest);
}

bool hasStaging(const std::string& gameFolder) { return isDirectory(stagingRoot(gameFolder)); }

void discardStaging(const std::string& staging) {
    if (isRegularEntry(nativeJoin({staging, kNew}))) return;
    std::error_code ignored;
    fs::remove_all(fsPath(staging), ignored);
    fs::remove(fsPath(staging).parent_path(), ignored);  // only when empty
}

Result<void> finishStaging(const std::string& gameFolder) {
    std::error_code ec;
    std::vector<fs::path> folders;
    // Entries are gathered first because the loop below deletes them; a missing root ends the loop
    // with none.
    for (fs::directory_iterator it(fsPath(stagingRoot(gameFolder)), ec), end; !ec && it != end; it.increment(ec))
        folders.push_back(it->path());
    for (const auto& folder : folders) {
        const std::string staging = utf8Path(folder);
        discardStaging(staging);
        // After discardStaging, only folders holding new.json are left.
        if (!isRegularEntry(nativeJoin({staging, kNew}))) continue;
        // Loaded afresh for each folder, since each finish saves the manifest.
        Manifest manifest = loadManifest(gameFolder);
        // The folder's name is the package's full name, as stagingFolder builds it.
        DRAVNA_TRY(finishSwitch(gameFolder, utf8Path(folder.filename()), staging, manifest));
    }
    std::error_code ignored;
    fs::remove(fsPath(stagingRoot(gameFolder)), ignored);  // only when empty
    return {};
}

}  // namespace dravna
