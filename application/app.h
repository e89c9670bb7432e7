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

#include "application/folder_claims.h"
#include "application/tasks.h"
#include "base/error.h"
#include "base/http.h"
#include "base/records.h"
#include "offer/download.h"
#include "platform/platform.h"
#include "platform/shell.h"

namespace dravna {

// HTTP clients, replaceable so tests can shorten limits or pin host names.
// A catalogue game with its folder on this machine: the saved pick if it
// still exists (manual), else the Steam lookup; "" when not found.
struct GameDir {
    Game game;
    std::string folder;
    bool manual = false;
};

struct AppOptions {
    HttpClient catalogue = catalogueClient();
    // Package records are small answers: the catalogue's limit, not the archives'.
    HttpClient records = catalogueClient();
    HttpClient packages = packageClient();
    HttpClient partner = partnerClient();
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

    // The interface API.
    Result<std::string> ChooseFolder(const std::string& gameId);
    std::vector<std::string> FoundGames();
    Result<struct GameState> GameState(const std::string& gameId);
    Result<List<Game>> Games();
    AppInfo Info();
    Result<std::vector<std::string>> Install(const std::string& gameId, const std::string& pkg);
    Result<void> Launch(const std::string& gameId);
    void Minimise();
    Result<List<Mod>> Mods(const std::string& gameId);
    Result<void> OpenFolder(const std::string& gameId);
    void OpenURL(const std::string& url);
    void Quit();
    Result<void> SetModsEnabled(const std::string& gameId, bool enabled);
    void ToggleMaximise();
    Result<void> Uninstall(const std::string& gameId, const std::string& pkg);
    Result<std::vector<PackageUpdate>> Updates(const std::string& gameId);
    void YandexAnswer(bool accept, bool never, const std::string& link);
    Offer YandexOffer();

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
