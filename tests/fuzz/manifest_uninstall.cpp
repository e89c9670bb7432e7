// The manifest reader, SetPackageEnabled and Uninstall. The input is the
// game's manifest; switching and removing every package it names may rename
// and delete inside the game folder, but never the game folder itself or
// anything outside it, and Uninstall always leaves a manifest that reads back
// without the package. Then the salvage of a damaged manifest: what the input
// decoded to, saved in our file form and cut short at points the input picks,
// loads back as exactly the entries wholly before the cut, each unchanged.

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "application/app.h"
#include "base/manifest.h"
#include "install/game_rules.h"
#include "platform/paths.h"
#include "support/scratch_tree.h"

using namespace dravna;

namespace {

// An App whose only game "g" lies in the scratch tree's game folder.
struct World {
    fuzz::ScratchTree tree;
    test::TempDir data;
    test::LoopbackServer catalogue;
    test::FakeMachine machine;
    test::RecordingShell shell;
    std::unique_ptr<App> app;

    World() {
        List<Game> games;
        games.add(test::widgetGame());
        const std::string body = encodeJson(games);
        catalogue.server().Get("/games.json", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
        catalogue.start();
        machine.useFolders(data);
        machine.environment.vars = {{"DRAVNA_API", catalogue.url()}};
        State state;
        state.Folders = {{"g", tree.game()}};
        test::writeText(data / "data/Dravna/state.json", encodeJson(state));
        app = std::make_unique<App>(machine.platform());
        app->startup(&shell);
        if (!app->Games()) fuzz::violated("the catalogue cannot be read", "");
    }
};

// Where each entry of our own file form ends: its closing brace, the only
// one at entry depth ("\n  }"; a text never holds a raw line break).
std::vector<size_t> entryEnds(const std::string& text) {
    std::vector<size_t> ends;
    for (size_t at = text.find("\n  }"); at != std::string::npos; at = text.find("\n  }", at + 1)) ends.push_back(at + 4);
    return ends;
}

void checkCuts(const std::string& game, const Manifest& whole, std::string_view input) {
    const std::string text = encodeJsonIndented(whole);
    const std::vector<size_t> ends = entryEnds(text);
    fuzz::check(ends.size() == whole.Packages.size(), "an entry end not found", text);
    // Cuts just before and at the end of a few entries, and at points the input's bytes pick.
    std::vector<size_t> cuts = {text.size() - 1, text.size() - 4};
    for (size_t i = 0; i < ends.size() && i < 3; ++i) cuts.insert(cuts.end(), {ends[i] - 1, ends[i]});
    for (size_t i = 0; i < input.size() && i < 4; ++i) cuts.push_back(static_cast<unsigned char>(input[i]) * text.size() / 256);
    for (const size_t cut : cuts) {
        const std::string damaged = text.substr(0, cut);
        test::writeText(manifestPath(game), damaged);
        const Manifest salvaged = loadManifest(game);
        auto expected = whole.Packages.begin();
        for (size_t i = 0; i < ends.size() && ends[i] <= cut; ++i, ++expected) {
            const auto found = salvaged.Packages.find(expected->first);
            fuzz::check(found != salvaged.Packages.end(), "a whole entry before the cut was lost", damaged);
            fuzz::check(encodeJson(found->second) == encodeJson(expected->second), "a salvaged entry changed", damaged);
        }
        fuzz::check(salvaged.Packages.size() == static_cast<size_t>(std::distance(whole.Packages.begin(), expected)),
                    "an entry the cut broke off was kept", damaged);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string& game = world.tree.game();
    world.tree.resetGame();
    for (const char* file : {"Game.exe", "save.dat", "BepInEx/core/BepInEx.dll", "BepInEx/plugins/Ns-A/a.dll",
                             "BepInEx/config/a.cfg", "BepInEx/patchers/Ns-B/b.dll"})
        test::writeText(nativeJoin({game, file}), file);
    test::writeText(manifestPath(game), std::string(fuzz::asText(data, size)));

    const Manifest manifest = loadManifest(game);
    size_t tried = 0;
    for (const auto& [name, pkg] : manifest.Packages) {
        if (++tried > 8) break;
        // Switching renames listed files inside the game folder only, and the manifest keeps the switch.
        for (const bool on : {false, true}) {
            const auto switched = world.app->SetPackageEnabled("g", name, on);
            world.tree.checkOutsideUntouched();
            if (switched)
                fuzz::check(loadManifest(game).Packages[name].Enabled == on, "the manifest lost the switch", name);
        }
        const auto removed = world.app->Uninstall("g", name);
        world.tree.checkOutsideUntouched();
        if (!removed) {
            fuzz::check(!removed.error().message().empty(), "a failed Uninstall without a message", name);
            continue;
        }
        const std::string text = test::readText(manifestPath(game));
        Manifest after;
        fuzz::check(decodeJson(text, after).has_value(), "Uninstall left a manifest that does not read", text);
        fuzz::check(!after.Packages.contains(name), "the removed package is still in the manifest", name);
    }
    checkCuts(game, manifest, fuzz::asText(data, size));
    return 0;
}
