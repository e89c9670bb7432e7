// The Install and Uninstall operations of the interface API.

#include <algorithm>
#include <filesystem>

#include "application/app.h"
#include "base/files.h"
#include "base/manifest.h"
#include "base/text.h"
#include "discovery/loader_switch.h"
#include "discovery/proton.h"
#include "discovery/running.h"
#include "install/download.h"
#include "install/extract.h"
#include "install/remove.h"
#include "install/repository.h"
#include "install/switch.h"
#include "install/staging.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace dravna {

namespace {

constexpr std::string_view kBusy = "дождитесь окончания предыдущей установки";

// Holds App's busy flag for one Install: one install at a time, for all
// games together.
class BusyFlag {
public:
    BusyFlag(std::mutex& mu, bool& busy) : mu_(mu), busy_(busy) {}
    ~BusyFlag() {
        if (!held_) return;
        std::lock_guard lock(mu_);
        busy_ = false;
    }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

    bool claim() {
        std::lock_guard lock(mu_);
        if (busy_) return false;
        busy_ = held_ = true;
        return true;
    }

private:
    std::mutex& mu_;
    bool& busy_;
    bool held_ = false;
};

// Deletes the downloaded archive however the package's install ends.
class ArchiveFile {
public:
    explicit ArchiveFile(std::string path) : path_(std::move(path)) {}
    ~ArchiveFile() {
        std::error_code ignored;
        std::filesystem::remove(fsPath(path_), ignored);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct InstallRun {
    const Game& game;
    const std::string& folder;
    const std::string& requested;
    // Fetches a package's archive (App::downloadArchive).
    std::function<Result<std::string>(const tsPackage&, const std::function<void(double, bool)>&)> download;
    std::function<void(const std::string& text, double share)> progress;
    Manifest manifest;
};

// Drops the package's staging folder on every way out before the switch
// begins, so a failed install leaves nothing of the new version behind.
class StagingFolder {
public:
    explicit StagingFolder(std::string path) : path_(std::move(path)) { discardStaging(path_); }
    ~StagingFolder() { discardStaging(path_); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The package's new manifest entry: what extraction wrote, with the version,
// whether the user asked for it (once asked, always), whether it is switched
// on (an update keeps a switched-off package off unless asked for by name)
// and the names its release depends on.
InstalledPkg newEntry(InstalledPkg extracted, const tsPackage& package, bool requested, const InstalledPkg* previous) {
    extracted.Version = package.Latest.Version;
    extracted.Explicit = requested || (previous && previous->Explicit);
    extracted.Enabled = requested || !previous || previous->Enabled;
    extracted.Deps.present = true;
    for (const auto& dependency : package.Latest.Dependencies) extracted.Deps.add(withoutVersion(dependency));
    return extracted;
}

bool upToDate(const Manifest& manifest, const tsPackage& package) {
    const auto found = manifest.Packages.find(package.Namespace + "-" + package.Name);
    return found != manifest.Packages.end() && found->second.Version == package.Latest.Version;
}

// Installs one resolved package unless it is up to date; answers whether it
// was downloaded and unpacked. The new version is unpacked whole beside the
// game's files first: until it is, the old one stays exactly as it was.
Result<bool> installOne(InstallRun& run, const tsPackage& package, size_t position, size_t count) {
    const std::string fullName = package.Namespace + "-" + package.Name;
    const bool requested = equalFold(fullName, run.requested);
    const auto found = run.manifest.Packages.find(fullName);
    const InstalledPkg* previous = found == run.manifest.Packages.end() ? nullptr : &found->second;
    if (upToDate(run.manifest, package)) {
        if (!requested) return false;
        found->second.Explicit = true;
        // Asked for by name, a switched-off package is switched on again.
        found->second.Enabled = true;
        DRAVNA_TRY(saveManifest(run.folder, run.manifest));
        DRAVNA_TRY(applySwitch(run.folder, found->second));
        return false;
    }
    const std::string label = package.Name + " " + package.Latest.Version + " (" + std::to_string(position) + " из " +
                              std::to_string(count) + ")";
    auto downloaded = run.download(package, [&](double share, bool mirror) {
        run.progress(mirror ? "Основной сервер не отвечает — качаю с зеркала…" : "Скачиваю " + label, share);
    });
    if (!downloaded) return std::unexpected(std::move(downloaded).error());
    const ArchiveFile archive(std::move(*downloaded));
    run.progress("Распаковываю " + label, -1);
    const StagingFolder staging(stagingFolder(run.folder, fullName));
    DRAVNA_TRY_ASSIGN(auto extracted, extractPackage(run.game, run.folder, fullName, archive.path(),
                                                     stagedFiles(staging.path()), previous));
    const InstalledPkg entry = newEntry(std::move(extracted), package, requested, previous);
    DRAVNA_TRY(switchPackage(run.folder, fullName, run.manifest, entry));
    // An update of a switched-off package stays off: its new files are renamed too.
    if (!entry.Enabled) DRAVNA_TRY(applySwitch(run.folder, entry));
    return true;
}

}  // namespace

Result<std::vector<std::string>> App::Install(const std::string& gameId, const std::string& pkg) {
    BusyFlag flag(mu, busy);
    if (!flag.claim()) return fail(std::string(kBusy));
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    const Game& g = found.game;
    const std::string& folder = found.folder;
    if (!g.Supported) return fail("Дравна пока не умеет устанавливать моды для " + g.Name + " — инструкция есть на сайте");
    if (folder.empty()) return fail("не нашёл " + g.Name + " на компьютере — укажите папку игры вручную");
    DRAVNA_TRY_ASSIGN(const auto claim, folderClaims.forInstall(folder));
    if (running(platform, g.Exe)) return fail("закройте " + g.Name + " перед установкой модов");
    DRAVNA_TRY(finishStaging(folder));

    auto progress = [&](const std::string& text, double share) {
        emit("progress", encodeJson(Progress{.Pkg = pkg, .Text = text, .Share = share}));
    };
    progress("Собираю зависимости…", -1);
    DRAVNA_TRY_ASSIGN(auto packages, resolve(options.records, repoOrigin(), pkg, [&](const std::string& line) { progress(line, -1); }));

    const std::string tempFolder = platform.environment->tempDir();
    auto download = [&](const tsPackage& p, const std::function<void(double, bool)>& onProgress) {
        return downloadArchive(tempFolder, p, onProgress);
    };
    InstallRun run{g, folder, pkg, download, progress, loadReconciledManifest(folder)};
    // «(3 из 5)» counts only the packages that are downloaded.
    const auto fetched = [&](const tsPackage& p) { return !upToDate(run.manifest, p); };
    const auto count = size_t(std::ranges::count_if(packages, fetched));
    size_t position = 0;
    std::vector<std::string> installed;
    for (const tsPackage& package : packages) {
        if (fetched(package)) ++position;
        DRAVNA_TRY_ASSIGN(auto done, installOne(run, package, position, count));
        if (done) installed.push_back(package.Namespace + "-" + package.Name);
    }
    if (isRegularEntry(nativeJoin({folder, "doorstop_config.ini"})) && !modsEnabled(folder))
        ignoreFailure(setModsEnabled(folder, true), "the mods are in place; the switch shows its state on the game page");
    ignoreFailure(ensureProtonOverride(platform, g, folder), "a failure shows again at Launch");
    progress("Готово", 1);
    return installed;
}

Result<App::HeldFolder> App::holdFolderForChange(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(GameDir found, foundGameDir(gameId));
    if (found.folder.empty()) return fail("папка игры не найдена");
    DRAVNA_TRY_ASSIGN(auto claim, folderClaims.forUninstall(found.folder));
    if (running(platform, found.game.Exe)) return fail("закройте " + found.game.Name + " перед удалением модов");
    return HeldFolder{.found = std::move(found), .claim = std::move(claim)};
}

Result<InstalledPkg*> App::installedEntry(Manifest& manifest, const Game& game, const std::string& pkg,
                                          std::string_view loaderRefusal) {
    const auto entry = manifest.Packages.find(pkg);
    if (entry == manifest.Packages.end()) return fail("мод не установлен через Дравну");
    for (const auto& loader : game.Modloaders)
        if (equalFold(loader.ID, pkg)) return fail(std::string(loaderRefusal));
    return &entry->second;
}

Result<void> App::Uninstall(const std::string& gameId, const std::string& pkg) {
    DRAVNA_TRY_ASSIGN(const HeldFolder held, holdFolderForChange(gameId));
    const std::string& folder = held.found.folder;
    DRAVNA_TRY(finishStaging(folder));
    Manifest manifest = loadReconciledManifest(folder);
    DRAVNA_TRY_ASSIGN(InstalledPkg* const record,
                      installedEntry(manifest, held.found.game, pkg,
                                     "BepInEx нужен всем модам — чтобы играть без модов, выключите их переключателем"));
    DRAVNA_TRY(removePackage(folder, *record));
    manifest.Packages.erase(pkg);
    return saveManifest(folder, manifest);
}

}  // namespace dravna
