// Steam's library list (libraryfolders.vdf): the Steam root always comes
// first, and no folder is named twice.

#include "discovery/steam.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "support/scratch_tree.h"

using namespace dravna;

// Writes the input as libraryfolders.vdf in a fake Steam root named by the registry value
// SteamPath. It then checks what steamLibraries returns: the list is never empty, starts with the
// root, and holds no empty entry and no entry twice; nothing beside the game folder may change.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchTree tree;
    static test::FakeMachine machine = [] {
        test::FakeMachine m;
        m.registry.values[{RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "SteamPath"}] = tree.game();
        return m;
    }();
    test::writeText(nativeJoin({tree.game(), "steamapps", "libraryfolders.vdf"}), std::string(fuzz::asText(data, size)));
    const auto libraries = steamLibraries(machine.platform());
    fuzz::check(!libraries.empty() && libraries.front() == tree.game(), "the Steam root is not the first library");
    for (size_t i = 0; i < libraries.size(); ++i) {
        fuzz::check(!libraries[i].empty(), "an empty library folder");
        // Each pair is compared once, with j always after i.
        for (size_t j = i + 1; j < libraries.size(); ++j)
            fuzz::check(libraries[i] != libraries[j], "a library is named twice", libraries[i]);
    }
    tree.checkOutsideUntouched();
    return 0;
}
