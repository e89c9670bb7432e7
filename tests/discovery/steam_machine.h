#pragma once

// An App on fake machine facilities whose Steam root is `steam` (Steam's own
// registry value, which every platform reads first), with a loopback
// catalogue that serves the given games.json.

#include <memory>
#include <string>

#include <httplib.h>

#include "application/app.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace dravna::test {

struct SteamMachine {
    TempDir dir;
    FakeMachine machine;
    RecordingShell shell;
    LoopbackServer server;
    std::unique_ptr<App> app;
    std::string steam = dir / "data/Steam";

    explicit SteamMachine(std::string games) {
        machine.environment.home = dir / "home";
        machine.useFolders(dir);
        machine.registry.values[{RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "SteamPath"}] = steam;
        server.server().Get("/games.json", [games](const httplib::Request&, httplib::Response& res) {
            res.set_content(games, "application/json");
        });
        server.start();
        machine.environment.vars["DRAVNA_API"] = server.url();
        app = std::make_unique<App>(machine.platform());
        app->startup(&shell);
    }
};

}  // namespace dravna::test
