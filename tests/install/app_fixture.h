#pragma once

// An App on fake machine facilities with a loopback catalogue and the
// loopback repository, for the tests of the install operations.

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "application/app.h"
#include "fake_repo.h"
#include "game_rules.h"

namespace dravna::test {

class AppFixture : public ::testing::Test {
protected:
    // Serves the games, saves each id's folder as picked and loads the catalogue.
    void start(const List<Game>& games, const std::map<std::string, std::string>& folders) {
        const std::string body = encodeJson(games);
        catalogue.server().Get("/games.json", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
        catalogue.start();
        machine.useFolders(temp);
        std::filesystem::create_directories(machine.environment.temp);
        machine.environment.vars = {{"DRAVNA_API", catalogue.url()}, {"DRAVNA_REPO", repo.origin()}};
        State state;
        state.Folders = folders;
        writeText(temp / "data/Dravna/state.json", encodeJson(state));
        app.startup(&shell);
        EXPECT_TRUE(app.Games());
    }

    TempDir temp;
    std::string folder = temp / "game";
    FakeRepo repo;
    LoopbackServer catalogue;
    FakeMachine machine;
    RecordingShell shell;
    App app{machine.platform()};
};

}  // namespace dravna::test
