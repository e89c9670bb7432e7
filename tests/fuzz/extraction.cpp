// Extraction placement with safeJoin. The input is a package name on the
// first line and archive entry names on the others (a name ending in "/" is
// a folder entry). Whatever they are, nothing outside the game folder is
// written or deleted and the game folder stays, after the extraction and
// after removing what it recorded; a package's own folder never holds more
// than its own files.

#include <set>
#include <stdexcept>

#include "base/files.h"
#include "base/text.h"
#include "install/extract.h"
#include "install/game_rules.h"
#include "install/placement.h"
#include "install/remove.h"
#include "install/staging.h"
#include "install/zip_builder.h"
#include "support/scratch_tree.h"

using namespace dravna;

namespace {

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchTree tree;
    static test::TempDir archives;
    static const Game game = test::widgetGame();
    const auto input = lines(fuzz::asText(data, size));
    if (input.size() < 2 || input.size() > 65) return -1;
    std::vector<test::ZipEntry> entries;
    std::set<std::string> seen;
    for (size_t i = 1; i < input.size(); ++i)
        if (!input[i].empty() && seen.insert(input[i]).second)
            entries.push_back({.name = input[i], .data = input[i], .stored = true, .directory = input[i].ends_with('/')});
    const std::string archive = archives / "package.zip";
    try {
        test::writeZip(archive, entries);
    } catch (const std::runtime_error&) {
        return -1;  // names libzip itself will not store
    }

    tree.resetGame();
    const std::string stage = tree.game() + "/BepInEx/.dravna-staging/stage";
    auto record = extractPackage(game, tree.game(), input[0], archive, stage);
    if (record) {
        if (auto moved = moveStagedFiles(stage, tree.game(), *record); !moved) record = std::unexpected(moved.error());
    }
    discardStaging(stage);
    tree.checkOutsideUntouched();
    if (!record) {
        fuzz::check(!record.error().message().empty(), "a failed extraction without a message");
        return 0;
    }
    // A package's own folder, removed whole with it, lies inside a rule's
    // route, never at or above it (where other packages' files are).
    for (const auto& dir : record->Dirs) {
        bool inside = false;
        for (const auto& rule : game.InstallRules)
            inside = inside || (dir.starts_with(rule.Route + "/") && dir.size() > rule.Route.size() + 1);
        fuzz::check(inside, "a package folder outside every route", dir);
    }
    for (const auto& file : record->Files) {
        const auto path = safeJoin(tree.game(), file);
        fuzz::check(path.has_value(), "a recorded file that safeJoin refuses", file);
        fuzz::check(isRegularEntry(*path), "a recorded file is missing", file);
    }
    const auto removed = removePackage(tree.game(), *record);
    fuzz::check(removed.has_value(), "removing what was just extracted fails");
    tree.checkOutsideUntouched();
    for (const auto& file : record->Files) {
        if (startsWithLower(file, "bepinex/config/")) continue;
        fuzz::check(!isRegularEntry(*safeJoin(tree.game(), file)), "a recorded file survives its removal", file);
    }
    return 0;
}
