#include "install/extract.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <unordered_set>

#include "base/doorstop.h"
#include "base/files.h"
#include "base/text.h"
#include "install/placement.h"
#include "install/remove.h"
#include "install/zip_archive.h"
#include "platform/paths.h"

namespace dravna {

namespace {

// Metadata the repository's packages carry at their root.
constexpr std::array<std::string_view, 4> kSkipped = {"manifest.json", "icon.png", "readme.md", "changelog.md"};
constexpr std::string_view kDoorstopConfig = "doorstop_config.ini";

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

// The mod loader's pack: only what lies under its root (the whole archive
// but the repository's metadata when the root is empty), with the user's
// loader settings and configuration never overwritten. Targets are cleaned
// before they are compared, so "./doorstop_config.ini" is that file too; a
// climb out stays in them for safeJoin to refuse.
std::optional<Placement> placeLoaderFile(const Modloader& loader, std::string_view name) {
    const std::string root = slashJoin({loader.Root});
    if (root.empty() || root == ".") {
        if (skippedAtRoot(name)) return std::nullopt;
    } else {
        const std::string prefix = lowerAscii(root + "/");
        if (!startsWithLower(name, prefix)) return std::nullopt;
        name.remove_prefix(prefix.size());
    }
    std::string target = slashJoin({name});
    const bool keep = equalFold(target, kDoorstopConfig) || startsWithLower(target, "bepinex/config/");
    return Placement{std::move(target), "", keep, ""};
}

std::string parentOf(const std::string& path) { return utf8Path(fsPath(path).parent_path()); }

// Targets the old version's removal deletes: a file the rules keep counts
// as absent there, since the switch removes it before the new files land.
class Replaced {
public:
    explicit Replaced(const InstalledPkg* old) {
        if (!old) return;
        for (const auto& file : old->Files)
            if (!keptOnRemoval(file)) files_.insert(lowerAscii(file));
        for (const auto& dir : old->Dirs) dirs_.push_back(lowerAscii(slashJoin({dir})) + "/");
    }
    bool contains(const std::string& target) const {
        const std::string lower = lowerAscii(target);
        if (files_.contains(lower)) return true;
        return std::any_of(dirs_.begin(), dirs_.end(), [&](const std::string& d) { return lower.starts_with(d); });
    }

private:
    std::unordered_set<std::string> files_;
    std::vector<std::string> dirs_;
};

// An existing doorstop_config.ini stays, unless it is of the other Doorstop
// generation than the pack's proxy: that proxy could not read it and BepInEx
// would never start. Then the pack's own file goes in with the player's switch.
Result<bool> keepsDoorstopConfig(const std::string& existing, const std::string& staged) {
    const auto old = readFile(existing);
    if (!old) return true;
    auto fresh = readFile(staged);
    if (!fresh) return std::unexpected(std::move(fresh).error());
    const int had = doorstopGeneration(*old), comes = doorstopGeneration(*fresh);
    if (had == 0 || comes == 0 || had == comes) return true;
    DRAVNA_TRY(writeFileAtomic(staged, withModsEnabled(*fresh, modsEnabledIn(*old))));
    return false;
}

Error writeFailure(const std::string& target, EntryFailure failure) {
    if (failure.damaged) return Error::wrap("архив повреждён: " + target + ": ", std::move(failure.error));
    return Error::wrap("не удалось записать " + target + ": ", std::move(failure.error),
                       " (закройте игру и попробуйте ещё раз)");
}

}  // namespace

Result<InstalledPkg> extractPackage(const Game& game, const std::string& gameFolder, const std::string& fullName,
                                    const std::string& archivePath, const std::string& stage,
                                    const InstalledPkg* replacing) {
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
    const Replaced replaced(replacing);
    const Modloader* loader = loaderOf(game, fullName);
    size_t placed = 0;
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
        const std::string staged = *safeJoin(stage, place->target);
        ++placed;
        const bool present = isRegularEntry(dest) && !replaced.contains(place->target);
        const bool doorstop = loader && equalFold(place->target, kDoorstopConfig);
        // The first of two entries with one kept target wins, as on disk.
        if (place->keepExisting && ((present && !doorstop) || isRegularEntry(staged))) continue;
        if (std::string dir = parentOf(staged); madeDirs.insert(dir).second) DRAVNA_TRY(makeDirs(dir));
        if (auto written = writeZipFile(*archive, i, staged); !written)
            return fail(writeFailure(place->target, std::move(written).error()));
        if (doorstop && present) {
            DRAVNA_TRY_ASSIGN(const bool keep, keepsDoorstopConfig(dest, staged));
            if (keep) {
                std::error_code ignored;
                std::filesystem::remove(fsPath(staged), ignored);
                continue;
            }
        }
        record.Files.add(place->target);
    }
    // A loader pack whose root holds nothing would install nothing.
    if (loader && placed == 0) return fail("архив повреждён: в нём нет файлов BepInEx");
    for (const auto& dir : packageDirs) record.Dirs.add(dir);
    return record;
}

}  // namespace dravna
