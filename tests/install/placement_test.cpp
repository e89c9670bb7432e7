/*
 * Tests placeFile and safeJoin. placeFile maps an archive entry of the package Author-Widget to a
 * target relative to the game, the package folder that target belongs to, and whether an existing
 * file there is kept. safeJoin joins an archive path to a game folder. expectPlacements checks a
 * table of cases against one Game's install rules. With the widget game, .cfg files go to
 * BepInEx/config, are kept and have no package folder. .mm.dll files go under monomod, patchers
 * under patchers, and everything else under the plugins fallback.
 */
#include "install/placement.h"

#include <gtest/gtest.h>

#include "game_rules.h"
#include "platform/paths.h"

namespace dravna::test {
namespace {

// One expected placement; packageDir is empty when the target is not grouped under a package
// folder.
struct Case {
    std::string entry, target, packageDir;
    bool keep;
};

// Places each entry for the fixed name Author-Widget and names the entry in any failure.
void expectPlacements(const Game& game, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        const Placement p = placeFile(game, "Author-Widget", c.entry);
        EXPECT_EQ(p.target, c.target) << c.entry;
        EXPECT_EQ(p.packageDir, c.packageDir) << c.entry;
        EXPECT_EQ(p.keepExisting, c.keep) << c.entry;
    }
}

const std::string kPlacedPlugins = "BepInEx/plugins/Author-Widget";
const std::string kMonomod = "BepInEx/monomod/Author-Widget";

// The plugins and BepInEx/plugins prefixes are stripped, while unmatched entries keep their whole
// path under the fallback. An .mm.dll matched by extension lands flat in monomod. The last entry
// resolves against the package folder: three .. reach the game folder and the fourth leaves it.
TEST(PlaceFile, TheWorkedExample) {
    expectPlacements(widgetGame(), {
        {"docs/README.md", kPlacedPlugins + "/docs/README.md", kPlacedPlugins, false},
        {"plugins/Widget.dll", kPlacedPlugins + "/Widget.dll", kPlacedPlugins, false},
        {"BepInEx/plugins/Widget/Extra.dll", kPlacedPlugins + "/Widget/Extra.dll", kPlacedPlugins, false},
        {"config/Widget.cfg", "BepInEx/config/Widget.cfg", "", true},
        {"Widget.cfg", "BepInEx/config/Widget.cfg", "", true},
        {"Widget.Hooks.mm.dll", kMonomod + "/Widget.Hooks.mm.dll", kMonomod, false},
        {"extra/Hooks/X.mm.dll", kMonomod + "/X.mm.dll", kMonomod, false},
        {"lib/Dep.dll", kPlacedPlugins + "/lib/Dep.dll", kPlacedPlugins, false},
        {"patchers/P.dll", "BepInEx/patchers/Author-Widget/P.dll", "BepInEx/patchers/Author-Widget", false},
        {"LICENSE", kPlacedPlugins + "/LICENSE", kPlacedPlugins, false},
        {"../../../../outside.dll", "../outside.dll", kPlacedPlugins, false},
    });
}

TEST(PlaceFile, EdgeCasesOfTheRules) {
    expectPlacements(widgetGame(), {
        // A single part never matches by route, even named like one.
        {"patchers", kPlacedPlugins + "/patchers", kPlacedPlugins, false},
        // "BepInEx" alone is a file; BepInEx/X.dll is placed as X.dll.
        {"BepInEx", kPlacedPlugins + "/BepInEx", kPlacedPlugins, false},
        {"bepinex/X.dll", kPlacedPlugins + "/X.dll", kPlacedPlugins, false},
        // Route names and extensions ignore letter case.
        {"PLUGINS/A.DLL", kPlacedPlugins + "/A.DLL", kPlacedPlugins, false},
        {"/plugins/a.dll/", kPlacedPlugins + "/a.dll", kPlacedPlugins, false},
        // Climbing out of the package folder but not out of the game.
        {"plugins/../../x.dll", "BepInEx/x.dll", kPlacedPlugins, false},
        {"plugins/../../../x.dll", "x.dll", kPlacedPlugins, false},
    });
}

// Two rules share the route name mods and the first added wins. Any, whose extension list holds
// only the empty string, takes every other name.
TEST(PlaceFile, FirstRouteMatchWinsAndTheLastDefaultRule) {
    Game g;
    g.InstallRules.add(rule("A/mods", {}, "", false));
    g.InstallRules.add(rule("B/mods", {}, "subdir", false));
    g.InstallRules.add(rule("Def1", {}, "", true));
    g.InstallRules.add(rule("Def2", {}, "", true));
    g.InstallRules.add(rule("Any", {""}, "", false));
    expectPlacements(g, {
        {"mods/x.txt", "A/mods/x.txt", "", true},
        // The empty extension matches every name.
        {"top.txt", "Any/top.txt", "", true},
    });
    // Without Any, docs/x.txt matches nothing and falls to Def2, the last of the two rules flagged
    // true, not the first.
    g.InstallRules.pop_back();
    expectPlacements(g, {{"docs/x.txt", "Def2/docs/x.txt", "", true}});
}

// Authors wrap their files in a folder of their own: the outermost folder
// named like a route decides, at any depth.
TEST(PlaceFile, ARouteFolderCountsAtAnyDepth) {
    // A route folder keeps the path below it, as c stays under monomod. A route name that is the
    // last part is a file name and goes to the fallback.
    expectPlacements(widgetGame(), {
        {"SomeFolder/patchers/X.dll", "BepInEx/patchers/Author-Widget/X.dll", "BepInEx/patchers/Author-Widget", false},
        {"SomeFolder/config/x.cfg", "BepInEx/config/x.cfg", "", true},
        {"Wrap/BepInEx/plugins/Sub/a.dll", kPlacedPlugins + "/Sub/a.dll", kPlacedPlugins, false},
        {"a/b/monomod/c/X.mm.dll", kMonomod + "/c/X.mm.dll", kMonomod, false},
        // The outermost wins; the file's own name is no folder.
        {"plugins/x/config/y.cfg", kPlacedPlugins + "/x/config/y.cfg", kPlacedPlugins, false},
        {"Wrap/config", kPlacedPlugins + "/Wrap/config", kPlacedPlugins, false},
    });
}

// With no rules every entry goes under the plugins fallback with its whole path, except that a
// leading BepInEx is dropped.
TEST(PlaceFile, WithoutRulesEverythingGoesToTheFallback) {
    expectPlacements(Game{}, {
        {"a/b/c.dll", kPlacedPlugins + "/a/b/c.dll", kPlacedPlugins, false},
        {"BepInEx/config/x.cfg", kPlacedPlugins + "/config/x.cfg", kPlacedPlugins, false},
    });
}

// Accepted paths come back normalised: . and resolvable .. removed, backslashes read as
// separators, and a name merely starting with two dots kept as it is.
TEST(SafeJoin, KeepsPathsInsideTheGameFolder) {
    const std::string folder = "/games/G";
    for (const auto& [rel, expected] : std::vector<std::pair<std::string, std::string>>{
             {"BepInEx/plugins/a.dll", "BepInEx/plugins/a.dll"},
             {"a/../b.dll", "b.dll"},
             {"..x/y", "..x/y"},
             {"a\\b\\c.dll", "a/b/c.dll"},
             {"./a", "a"},
         }) {
        auto joined = safeJoin(folder, rel);
        ASSERT_TRUE(joined) << rel << ": " << joined.error().message();
        EXPECT_EQ(*joined, nativeJoin({folder, expected})) << rel;
    }
}

// Refused are climbs above the folder, rooted paths, UNC paths with either slash, drive-letter
// paths with or without a separator, a drive reached after .., an embedded NUL, and every spelling
// of the game folder itself.
TEST(SafeJoin, RefusesEveryWayOut) {
    const std::vector<std::string> ways = {"..", "../x", "a/../../x", "a\\..\\..\\x", "/etc/passwd", "\\Windows\\x.dll",
                                           "\\\\server\\share\\x", "//server/share/x", "C:\\x", "c:/x", "C:x",
                                           "a/../C:/x", std::string("a\0b", 3),
                                           // the game folder itself
                                           "", ".", "./", "a/..", "BepInEx/..", "BepInEx\\plugins\\..\\.."};
    for (const std::string& rel : ways) {
        auto joined = safeJoin("/games/G", rel);
        ASSERT_FALSE(joined) << rel;
        // The message is a fixed prefix followed by the path exactly as passed in.
        EXPECT_EQ(joined.error().message(), "недопустимый путь в архиве: " + rel);
    }
}

}  // namespace
}  // namespace dravna::test
