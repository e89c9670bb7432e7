#pragma once

#include "application/app.h"

namespace dravna {

// Reaches App's internal helpers from the tests.
struct AppProbe {
    static Result<Game> game(App& app, const std::string& id) { return app.game(id); }
    static void setLastGameAndSave(App& app, const std::string& id) {
        app.withState([&](State& s) { s.LastGame = id; });
        app.saveState();
    }
    static void setFolderAndSave(App& app, const std::string& id, const std::string& folder) {
        app.withState([&](State& s) { s.Folders[id] = folder; });
        app.saveState();
    }
    static State state(App& app) {
        return app.withState([](State& s) { return s; });
    }
    static std::string dataDir(App& app) { return app.dataDir(); }
    // The context handle the start-up hook kept (the window shell).
    static Shell* shell(App& app) { return app.ctx; }
};

}  // namespace dravna
