#pragma once

// The application object. Its public operations are the interface API the
// page calls (through application/api.h); each is defined in application/,
// one file per group (games.cpp, launch.cpp, install.cpp, updates.cpp,
// offer.cpp, catalogue.cpp, state.cpp, app.cpp), and calls the subsystem that
// does the work.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "application/first_calls.h"
#include "application/folder_claims.h"
#include "application/tasks.h"
#include "base/error.h"
#include "base/http.h"
#include "base/records.h"
#include "offer/download.h"
#include "platform/platform.h"
#include "platform/shell.h"

namespace dravna {

// A catalogue game with its folder on this machine: the saved pick if it
// still exists (manual), else the Steam lookup; "" when not found.
struct GameDir {
    Game game;
    std::string folder;
    bool manual = false;
};

// HTTP clients, replaceable so tests can shorten limits or pin host names.
struct AppOptions {
    HttpClient catalogue = catalogueClient();
    // Package records are small answers: the catalogue's limit, not the archives'.
    HttpClient records = catalogueClient();
    HttpClient packages = packageClient();
    HttpClient partner = partnerClient();
    // The window's program starts the page's first calls at startup (application/first_calls.h).
    bool prefetch = false;
};

class App {
public:
    explicit App(Platform platform, AppOptions options = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    // Hooks the shell calls.
    void startup(Shell* shell);
    void secondInstance(const std::vector<std::string>& args, const std::string& workingDir);
    // The started answer of the page's first call of a method with these
    // arguments; nullopt: the call runs itself.
    std::optional<Result<std::string>> firstCall(std::string_view method, const json::Value& args) {
        return firstCalls.take(method, args);
    }

    // The interface API.
    Result<std::string> ChooseFolder(const std::string& gameId);
    std::vector<std::string> FoundGames();
    Result<struct GameState> GameState(const std::string& gameId);
    Result<struct GameReport> GameReport(const std::string& gameId);
    Result<List<Game>> Games();
    AppInfo Info();
    Result<std::vector<std::string>> Install(const std::string& gameId, const std::string& pkg);
    Result<void> Launch(const std::string& gameId);
    void Minimise();
    Result<List<Mod>> Mods(const std::string& gameId);
    Result<void> OpenFolder(const std::string& gameId);
    void OpenURL(const std::string& url);
    void Quit();
    // Answers "" or, when the switch is on but Proton is not set up, that problem.
    Result<std::string> SetModsEnabled(const std::string& gameId, bool enabled);
    Result<void> SetPackageEnabled(const std::string& gameId, const std::string& pkg, bool enabled);
    void ToggleMaximise();
    Result<void> Uninstall(const std::string& gameId, const std::string& pkg);
    Result<std::vector<std::string>> Unused(const std::string& gameId);
    Result<std::vector<PackageUpdate>> Updates(const std::string& gameId);
    void YandexAnswer(bool accept, bool never, const std::string& link);
    Offer YandexOffer();
    // BepInEx config files (application/configs.cpp).
    Result<List<ConfigFileInfo>> Configs(const std::string& gameId);
    Result<ConfigDocument> Config(const std::string& gameId, const std::string& path);
    Result<ConfigDocument> SetConfig(const std::string& gameId, const std::string& path,
                                     const std::vector<ConfigChange>& changes, const std::string& modified);
    // Profiles of other managers (profiles/profiles_api.cpp).
    Result<ProfileView> ImportProfile(const std::string& gameId, const std::string& codeOrPath);
    Result<ConfigsApplied> ApplyProfileConfigs(const std::string& gameId, const std::string& codeOrPath,
                                               const std::vector<std::string>& paths);
    Result<std::string> ExportProfile(const std::string& gameId);
    Result<void> SaveProfile(const std::string& gameId, const std::string& path);
    Result<std::string> ChooseProfileFile(bool save);

    // Waits for background tasks (the partner download) to end.
    void waitForBackgroundTasks() { tasks.wait(); }

private:
    friend struct AppProbe;  // tests reach the internal helpers through it

    // The game with exactly this id, as a copy, or "игра %s не найдена".
    Result<Game> game(const std::string& id);
    // The game folder: the saved pick if it still exists (manual), else the
    // Steam lookup; "" when not found.
    std::pair<std::string, bool> gameDir(const Game& g);
    // The game with this id and its folder; fails only for an unknown game.
    Result<GameDir> foundGameDir(const std::string& gameId);
    // A found game folder claimed for a change to its installed packages,
    // refused while the game runs.
    struct HeldFolder {
        GameDir found;
        FolderClaims::Claim claim;
    };
    Result<HeldFolder> holdFolderForChange(const std::string& gameId);
    // The manifest's entry for a package installed through us; the game's
    // loader is refused with loaderRefusal.
    static Result<InstalledPkg*> installedEntry(Manifest& manifest, const Game& game, const std::string& pkg,
                                                std::string_view loaderRefusal);
    std::string dataDir();
    void saveState();
    // Reads and changes of `state` hold stateMu; saveState takes it itself.
    template <class F>
    auto withState(F&& f) {
        std::lock_guard lock(stateMu);
        return f(state);
    }
    void emit(const std::string& event, const std::string& json);
    std::string apiBase() const;
    std::string repoOrigin() const;
    // Fetches a service document into target, falling back to the cache file.
    template <class T>
    Result<void> fetchJSON(const std::string& url, const std::string& cacheName, T& target);
    Result<std::string> fetchDocument(const std::string& url, const std::string& cacheName,
                                      const std::function<Result<void>(std::string_view)>& decode);
    // A profile code's or .r2z file's archive, refused when it names another game.
    Result<struct R2z> loadProfile(const Game& g, const std::string& codeOrPath);
    // Our profile of the game as .r2z bytes.
    Result<std::string> profileArchive(const std::string& gameId);

    // A package's archive into a temporary file of tempFolder, from the
    // run's archive CDNs; onProgress gets the share (-1: unknown) and whether
    // a mirror is used rather than the main CDN.
    Result<std::string> downloadArchive(const std::string& tempFolder, const tsPackage& package,
                                        const std::function<void(double share, bool mirror)>& onProgress);
    // The archive CDNs to try, in order; picked by their health before the
    // run's first archive download. None: the address as the record gives it.
    std::vector<std::string> archiveCdns();
    // The CDNs of this run, the main one first, and the one to try first.
    std::mutex cdnMu;
    bool cdnsPicked = false;
    std::vector<std::string> cdns;
    std::string cdnFirst;

    Shell* ctx = nullptr;
    std::mutex mu;  // guards games and busy only
    State state;
    std::vector<Game> games;
    bool busy = false;

    std::mutex stateMu;  // serialises state reads, changes and saves
    FolderClaims folderClaims;  // game folders whose manifest an operation rewrites
    Platform platform;
    AppOptions options;
    BackgroundTasks tasks;
    FirstCalls firstCalls;  // last: its threads end before the rest goes
};

// Each body is decoded into a fresh copy of target, kept only when accepted,
// so a rejected answer leaves none of its values behind.
template <class T>
Result<void> App::fetchJSON(const std::string& url, const std::string& cacheName, T& target) {
    const T original = target;
    auto r = fetchDocument(url, cacheName, [&](std::string_view body) -> Result<void> {
        T fresh = original;
        DRAVNA_TRY(decodeJson(body, fresh));
        target = std::move(fresh);
        return {};
    });
    if (!r) return std::unexpected(std::move(r).error());
    return {};
}

}  // namespace dravna
