#include "base/manifest.h"

#include "base/files.h"
#include "platform/paths.h"

namespace dravna {

static std::string bepInExFolder(const std::string& gameFolder) { return nativeJoin({gameFolder, "BepInEx"}); }

std::string manifestPath(const std::string& gameFolder) { return nativeJoin({bepInExFolder(gameFolder), "dravna.json"}); }

Manifest loadManifest(const std::string& gameFolder) {
    Manifest manifest;
    // A save cut off by a kill left its temporary beside the file.
    removeTemporarySiblings(manifestPath(gameFolder));
    const auto text = readFile(manifestPath(gameFolder));
    if (!text) return manifest;
    ignoreFailure(decodeJson(*text, manifest), "a damaged file keeps what decoded before the damage; installs go on");
    return manifest;
}

Result<void> saveManifest(const std::string& gameFolder, const Manifest& manifest) {
    DRAVNA_TRY(makeDirs(bepInExFolder(gameFolder)));
    // The manifest is the only record of what was installed: it is written
    // beside and renamed over, never truncated in place.
    return writeFileAtomic(manifestPath(gameFolder), encodeJsonIndented(manifest));
}

}  // namespace dravna
