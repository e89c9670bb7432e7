// A game's appmanifest_<id>.acf: the folder found is always one inside the
// library's steamapps/common, never the library or anything beside it.

#include <filesystem>

#include "base/files.h"
#include "discovery/steam.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "support/scratch_tree.h"

using namespace dravna;

// Writes the input as the manifest of app 7 in a fake Steam root, which the registry value
// SteamPath names, and asks findSteamGame for the game folder. Two folders under steamapps/common
// each hold Game.exe, so a manifest may point at either. Whatever comes back must be an existing
// folder inside common, and nothing beside the game folder may change.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchTree tree;
    static const std::string common = nativeJoin({tree.game(), "steamapps", "common"});
    // Built once, so the registry value and both Game.exe files exist before the first input and
    // stay for every later one.
    static test::FakeMachine machine = [] {
        test::FakeMachine m;
        m.registry.values[{RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "SteamPath"}] = tree.game();
        test::writeText(nativeJoin({common, "Game", "Game.exe"}), "MZ");
        test::writeText(nativeJoin({common, "Other", "Game.exe"}), "MZ");
        return m;
    }();
    static const List<std::string> exe = [] {
        List<std::string> names;
        names.add("Game.exe");
        return names;
    }();
    test::writeText(nativeJoin({tree.game(), "steamapps", "appmanifest_7.acf"}), std::string(fuzz::asText(data, size)));
    const std::string found = findSteamGame(machine.platform(), "7", "Game", exe);
    if (!found.empty()) {
        // Relative to common, a folder inside it starts with its own name, common itself gives
        // ".", and anything above or beside it starts with "..".
        const auto rel = std::filesystem::path(found).lexically_relative(common);
        fuzz::check(!rel.empty() && *rel.begin() != ".." && *rel.begin() != ".", "the game folder lies outside common",
                    found);
        fuzz::check(isDirectory(found), "the game folder found does not exist", found);
    }
    tree.checkOutsideUntouched();
    return 0;
}
