/*
 * Runs the page's expected first calls ahead of time through invoke and hands each answer to the
 * page's first matching call. start registers five entries and one thread that runs run; run
 * either settles each entry with an answer or drops it. take blocks until its entry's arguments
 * and answer are known, or the entry is dropped, and then spends the entry. All entry state is
 * guarded by mu_, and every change is announced on changed_.
 */
#include "application/first_calls.h"

#include "application/api.h"
#include "base/records.h"

namespace dravna {

namespace {

constexpr std::string_view kNoArgs = "[]";

// The game the page opens first: the last one if the list still has it,
// else the list's first.
std::string firstGame(const std::string& infoJson, const std::string& gamesJson) {
    AppInfo info;
    List<Game> games;
    // Either decode failing or an empty list gives "", and run then drops Mods and GameState.
    if (!decodeJson(infoJson, info) || !decodeJson(gamesJson, games) || games.empty()) return "";
    // Example: with LastGame "b" and games [a,b] the answer is b; with LastGame "z" it is a.
    for (const auto& g : games)
        if (g.ID == info.LastGame) return g.ID;
    return games.front().ID;
}

Result<std::string> call(App& app, std::string_view method, std::string_view args) {
    return invoke(app, method, *json::parse(args));
}

}  // namespace

FirstCalls::~FirstCalls() {
    for (auto& t : threads_) t.join();
}

void FirstCalls::start(App& app) {
    // A second start does nothing once the thread exists.
    if (!threads_.empty()) return;
    {
        std::lock_guard lock(mu_);
        for (const char* method : {"Info", "Games", "FoundGames", "Mods", "GameState"}) {
            Entry e;
            e.method = method;
            entries_.push_back(std::move(e));
        }
        // Mods and GameState keep unknown args until run picks the game, so take waits for them.
        for (const char* method : {"Info", "Games", "FoundGames"}) find(method)->args = std::string(kNoArgs);
    }
    threads_.emplace_back([this, &app] { run(app); });
}

void FirstCalls::run(App& app) {
    auto info = call(app, "Info", kNoArgs);
    settle("Info", info);
    auto games = call(app, "Games", kNoArgs);
    settle("Games", games);
    // Without the list the page asks nothing more.
    if (!games || !info) {
        for (const char* method : {"FoundGames", "Mods", "GameState"}) drop(method);
        return;
    }
    // FoundGames runs beside Mods and GameState and is joined last.
    std::thread found([&] { settle("FoundGames", call(app, "FoundGames", kNoArgs)); });
    const std::string game = firstGame(*info, *games);
    if (game.empty()) {
        drop("Mods");
        drop("GameState");
    } else {
        // The args are encoded the same way take encodes the page's arguments, e.g. ["g1"], so the
        // two strings compare exactly.
        const std::string args = encodeJson(std::vector<std::string>{game});
        {
            std::lock_guard lock(mu_);
            find("Mods")->args = args;
            find("GameState")->args = args;
        }
        changed_.notify_all();
        std::thread mods([&] { settle("Mods", call(app, "Mods", args)); });
        settle("GameState", call(app, "GameState", args));
        mods.join();
    }
    found.join();
}

FirstCalls::Entry* FirstCalls::find(std::string_view method) {
    for (auto& e : entries_)
        if (e.method == method) return &e;
    return nullptr;
}

void FirstCalls::settle(std::string_view method, Result<std::string> answer) {
    {
        std::lock_guard lock(mu_);
        find(method)->answer = std::move(answer);
    }
    changed_.notify_all();
}

void FirstCalls::drop(std::string_view method) {
    {
        std::lock_guard lock(mu_);
        find(method)->spent = true;
    }
    changed_.notify_all();
}

std::optional<Result<std::string>> FirstCalls::take(std::string_view method, const json::Value& args) {
    std::unique_lock lock(mu_);
    Entry* e = find(method);
    if (!e || e->spent) return std::nullopt;
    const std::string given = encodeJson(args);
    // Wakes once the entry is dropped, or once its args are known and either differ from the
    // page's, needing no answer, or the answer has arrived.
    changed_.wait(lock, [&] { return e->spent || (e->args && (*e->args != given || e->answer)); });
    if (e->spent) return std::nullopt;
    // The first call of the method spends the entry either way, so a later
    // call never gets an old answer.
    e->spent = true;
    changed_.notify_all();
    // A mismatch still spends the entry, and the page's call then runs itself.
    if (*e->args != given) return std::nullopt;
    return std::move(e->answer);
}

}  // namespace dravna
