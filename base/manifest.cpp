#include "base/manifest.h"

#include <algorithm>
#include <cerrno>

#include "base/files.h"
#include "base/json.h"
#include "platform/paths.h"

namespace dravna {

namespace {

constexpr size_t kCopyBuffer = 65536;

std::string bepInExFolder(const std::string& gameFolder) { return nativeJoin({gameFolder, "BepInEx"}); }

// Entry by entry, for a file that does not decode whole: an entry of a
// wrong form costs only itself, and a syntax error (a file cut short by a
// crash, a slip of a hand edit) the entry it broke off inside, which may lack
// files it installed. The entries after a syntax error are lost: the parser
// cannot tell where they begin.
Manifest decodeEntries(const json::Value& document) {
    Manifest manifest;
    if (!document.isObject()) return manifest;
    for (const auto& member : document.members) {
        if (!json::keyMatchesFolded(member.key, "packages") || !member.value.isObject()) continue;
        for (const auto& [name, item] : member.value.members) {
            InstalledPkg pkg;
            if (!item.cut && json::read(item, pkg, name)) manifest.Packages[name] = std::move(pkg);
        }
    }
    return manifest;
}

// "2026-12-17T00-59-17": a local time that every file system takes in a name.
std::string fileStamp() {
    std::string stamp = formatRfc3339(nowLocal()).substr(0, 19);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    return stamp;
}

// What an undecodable manifest recorded may still be needed by hand: before
// it is replaced, a copy goes beside it under a name no earlier copy has.
Result<void> keepDamaged(const std::string& path) {
    const auto text = readFile(path);
    Manifest whole;
    if (!text || decodeJson(*text, whole)) return {};
    const std::string base = path + ".damaged-" + fileStamp();
    for (int n = 1;; ++n) {
        auto copy = OutputFile::create(n == 1 ? base : base + "-" + std::to_string(n), "wbx", kCopyBuffer);
        if (!copy && errno == EEXIST) continue;
        if (!copy) return std::unexpected(std::move(copy).error());
        DRAVNA_TRY((*copy)->write(*text));
        auto kept = (*copy)->keep();
        if (!kept) return std::unexpected(std::move(kept).error());
        return {};
    }
}

}  // namespace

std::string manifestPath(const std::string& gameFolder) { return nativeJoin({bepInExFolder(gameFolder), "dravna.json"}); }

Manifest loadManifest(const std::string& gameFolder) {
    Manifest manifest;
    // A save cut off by a kill left its temporary beside the file.
    removeTemporarySiblings(manifestPath(gameFolder));
    const auto text = readFile(manifestPath(gameFolder));
    if (!text) return manifest;
    // A damaged file keeps every entry that decodes; installs go on.
    const json::Value document = json::parseUntilError(*text);
    if (!document.cut && json::read(document, manifest, "")) return manifest;
    return decodeEntries(document);
}

Result<void> saveManifest(const std::string& gameFolder, const Manifest& manifest) {
    DRAVNA_TRY(makeDirs(bepInExFolder(gameFolder)));
    DRAVNA_TRY(keepDamaged(manifestPath(gameFolder)));
    // The manifest is the only record of what was installed: it is written
    // beside and renamed over, never truncated in place.
    return writeFileAtomic(manifestPath(gameFolder), encodeJsonIndented(manifest));
}

}  // namespace dravna
