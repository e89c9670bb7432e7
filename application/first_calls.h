#pragma once

// The page's first calls, run while the web view is still starting: Info and
// Games at once, then FoundGames, Mods and GameState of the game the page
// opens first (the last one, else the first of the list). The page's first
// call of each of these methods takes the answer once when its arguments are
// the same; a call with other arguments, and every later call, runs as usual.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace dravna {

class App;

class FirstCalls {
public:
    FirstCalls() = default;
    FirstCalls(const FirstCalls&) = delete;
    FirstCalls& operator=(const FirstCalls&) = delete;
    ~FirstCalls();

    // Starts the calls on threads of their own; app outlives this object.
    void start(App& app);
    // The answer for the page's call, waiting while it is still on its way;
    // nullopt when the call must run itself.
    std::optional<Result<std::string>> take(std::string_view method, const json::Value& args);

private:
    struct Entry {
        std::string method;
        std::optional<std::string> args;  // unknown until the game is chosen
        std::optional<Result<std::string>> answer;
        bool spent = false;
    };

    void run(App& app);
    Entry* find(std::string_view method);
    void settle(std::string_view method, Result<std::string> answer);
    // Entries that will never get an answer: their calls run themselves.
    void drop(std::string_view method);

    std::mutex mu_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    std::vector<std::thread> threads_;
};

}  // namespace dravna
