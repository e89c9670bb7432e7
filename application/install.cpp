// The Install and Uninstall operations of the interface API.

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
    const HttpClient& client;
    std::string tempFolder;
    std::function<void(const std::string& text, double share)> progress;
    Manifest manifest;
};

// Removes an older version. The manifest forgets its files before they go:
// a kill in between leaves untracked files at worst (those in the package's
// folders go with its next update), never a listed file that is gone.
Result<void> removeOldVersion(InstallRun& run, InstalledPkg& old) {
    const InstalledPkg removing = old;
    List<std::string> kept;
    for (const auto& file : old.Files)
        if (keptOnRemoval(file)) kept.add(file);
    old.Files = std::move(kept);
    DRAVNA_TRY(saveManifest(run.folder, run.manifest));
    ignoreFailure(removePackage(run.folder, removing), "what stays behind is no longer listed, so it is harmless");
    return {};
}

// Installs one resolved package unless it is up to date; answers whether it
// was downloaded and unpacked.
Result<bool> installOne(InstallRun& run, const tsPackage& package, size_t position, size_t count) {
    const std::string fullName = package.Namespace + "-" + package.Name;
    const bool requested = equalFold(fullName, run.requested);
    const auto previous = run.manifest.Packages.find(fullName);
    const bool known = previous != run.manifest.Packages.end();
    if (known && previous->second.Version == package.Latest.Version) {
        if (!requested) return false;
        previous->second.Explicit = true;
        DRAVNA_TRY(saveManifest(run.folder, run.manifest));
        return false;
    }
    const std::string label = package.Name + " " + package.Latest.Version + " (" + std::to_string(position) + " из " +
                              std::to_string(count) + ")";
    auto downloaded =
        download(run.client, run.tempFolder, package.Latest.DownloadURL, [&](int64_t received, int64_t declared) {
            const double share = declared > 0 ? double(received) / double(declared) : -1;
            run.progress("Скачиваю " + label, share);
        });
    if (!downloaded)
        return fail(Error::wrap("не удалось скачать " + package.Name + ": ", std::move(downloaded).error()));
    const ArchiveFile archive(std::move(*downloaded));
    run.progress("Распаковываю " + label, -1);
    if (known) DRAVNA_TRY(removeOldVersion(run, previous->second));
    DRAVNA_TRY_ASSIGN(auto record, extractPackage(run.game, run.folder, fullName, archive.path()));
    record.Version = package.Latest.Version;
    record.Explicit = requested || (known && previous->second.Explicit);
    run.manifest.Packages[fullName] = std::move(record);
    DRAVNA_TRY(saveManifest(run.folder, run.manifest));
    return true;
}

}  // namespace

Result<std::vector<std::string>> App::Install(const std::string& gameId, const std::string& pkg) {
    BusyFlag flag(mu, busy);
    if (!flag.claim()) return fail(std::string(kBusy));
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    const Game& g = found.game;
    const std::string& folder = found.folder;
    if (!g.Supported) return fail("для " + g.Name + " клиент пока не умеет ставить моды — инструкция есть на сайте");
    if (folder.empty()) return fail("не нашёл " + g.Name + " на компьютере — укажите папку игры вручную");
    DRAVNA_TRY_ASSIGN(const auto claim, folderClaims.forInstall(folder));
    if (running(platform, g.Exe)) return fail("закройте " + g.Name + " перед установкой модов");

    auto progress = [&](const std::string& text, double share) {
        emit("progress", encodeJson(Progress{.Pkg = pkg, .Text = text, .Share = share}));
    };
    progress("Собираю зависимости…", -1);
    DRAVNA_TRY_ASSIGN(auto packages, resolve(options.records, repoOrigin(), pkg, [&](const std::string& line) { progress(line, -1); }));

    InstallRun run{g, folder, pkg, options.packages, platform.environment->tempDir(), progress, loadManifest(folder)};
    std::vector<std::string> installed;
    for (size_t i = 0; i < packages.size(); ++i) {
        const tsPackage& package = packages[i];
        DRAVNA_TRY_ASSIGN(auto done, installOne(run, package, i + 1, packages.size()));
        if (done) installed.push_back(package.Namespace + "-" + package.Name);
    }
    if (isRegularEntry(nativeJoin({folder, "doorstop_config.ini"})) && !modsEnabled(folder))
        ignoreFailure(setModsEnabled(folder, true), "the mods are in place; the switch shows its state on the game page");
    ignoreFailure(ensureProtonOverride(platform, g, folder), "a failure shows again at Launch");
    progress("Готово", 1);
    return installed;
}

Result<void> App::Uninstall(const std::string& gameId, const std::string& pkg) {
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    const std::string& folder = found.folder;
    if (folder.empty()) return fail("папка игры не найдена");
    DRAVNA_TRY_ASSIGN(const auto claim, folderClaims.forUninstall(folder));
    if (running(platform, found.game.Exe)) return fail("закройте " + found.game.Name + " перед удалением модов");
    Manifest manifest = loadManifest(folder);
    const auto entry = manifest.Packages.find(pkg);
    if (entry == manifest.Packages.end()) return fail("мод не установлен через Дравну");
    for (const auto& loader : found.game.Modloaders)
        if (equalFold(loader.ID, pkg))
            return fail("BepInEx нужен всем модам — чтобы играть без модов, выключите их переключателем");
    DRAVNA_TRY(removePackage(folder, entry->second));
    manifest.Packages.erase(entry);
    return saveManifest(folder, manifest);
}

}  // namespace dravna
