#include "install/extract.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <unordered_set>

#include "base/files.h"
#include "base/text.h"
#include "install/placement.h"
#include "install/zip_archive.h"

namespace dravna {

namespace {

// Metadata the repository's packages carry at their root.
constexpr std::array<std::string_view, 4> kSkipped = {"manifest.json", "icon.png", "readme.md", "changelog.md"};

bool skippedAtRoot(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return false;
    const std::string lower = lowerAscii(name);
    return std::find(kSkipped.begin(), kSkipped.end(), lower) != kSkipped.end();
}

const Modloader* loaderOf(const Game& game, const std::string& fullName) {
    for (const auto& loader : game.Modloaders)
        if (equalFold(loader.ID, fullName)) return &loader;
    return nullptr;
}

// The mod loader's pack: only what lies under its root, with the user's
// loader settings and configuration never overwritten.
std::optional<Placement> placeLoaderFile(const Modloader& loader, std::string_view name) {
    const std::string prefix = lowerAscii(loader.Root + "/");
    if (!startsWithLower(name, prefix)) return std::nullopt;
    std::string target(name.substr(prefix.size()));
    const bool keep = equalFold(target, "doorstop_config.ini") || startsWithLower(target, "bepinex/config/");
    return Placement{std::move(target), "", keep, ""};
}

std::string parentOf(const std::string& path) {
    return utf8Path(fsPath(path).parent_path());
}

}  // namespace

Result<InstalledPkg> extractPackage(const Game& game, const std::string& gameFolder, const std::string& fullName,
                                    const std::string& archivePath) {
    // The name becomes the package's own folder, removed whole with it: an
    // empty name or a path would make that a folder other packages share.
    if (fullName.empty() || fullName == "." || fullName == ".." || fullName.find_first_of("/\\") != std::string::npos)
        return fail("неверное имя пакета " + quoteText(fullName));
    auto archive = ZipArchive::open(archivePath);
    if (!archive) return fail(Error::wrap("архив повреждён: ", std::move(archive).error()));
    InstalledPkg record;
    record.Installed = nowLocal();
    std::set<std::string> packageDirs;
    std::unordered_set<std::string> madeDirs;
    const Modloader* loader = loaderOf(game, fullName);
    for (size_t i = 0, n = archive->size(); i < n; ++i) {
        std::string name = archive->name(i);
        std::replace(name.begin(), name.end(), '\\', '/');
        if (archive->isDirectory(i) || name.ends_with('/')) continue;
        std::optional<Placement> place;
        if (loader) {
            place = placeLoaderFile(*loader, name);
        } else if (!skippedAtRoot(name)) {
            place = placeFile(game, fullName, name);
            if (!place->packageDir.empty()) packageDirs.insert(place->packageDir);
        }
        if (!place || place->target.empty()) continue;
        DRAVNA_TRY_ASSIGN(auto dest, safeJoin(gameFolder, place->target));
        if (!staysInFolder(*place)) return fail("недопустимый путь в архиве: " + name);
        if (place->keepExisting && isRegularEntry(dest)) continue;
        if (std::string dir = parentOf(dest); madeDirs.insert(dir).second) DRAVNA_TRY(makeDirs(dir));
        // A file kept from now on must never stay half written by a kill.
        auto written = place->keepExisting
                           ? writeFileAtomicWith(dest, [&](const std::string& tmp) { return writeZipFile(*archive, i, tmp); })
                           : writeZipFile(*archive, i, dest);
        if (!written)
            return fail(Error::wrap("не удалось записать " + place->target + ": ", std::move(written).error(),
                                    " (закройте игру и попробуйте ещё раз)"));
        record.Files.add(place->target);
    }
    for (const auto& dir : packageDirs) record.Dirs.add(dir);
    return record;
}

}  // namespace dravna
