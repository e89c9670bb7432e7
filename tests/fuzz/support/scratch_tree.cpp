/*
 * Holds the shared failure path and the tree the fuzz targets check against. violated prints the
 * broken invariant and aborts, and snapshot lists a folder as relative paths mapped to a kind tag
 * and content. ScratchTree builds sentinels around an empty game folder and records their snapshot
 * once; checkOutsideUntouched compares a fresh snapshot with that record.
 */
#include "support/scratch_tree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/files.h"

namespace dravna::fuzz {

namespace fs = std::filesystem;

void violated(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "\nFUZZ INVARIANT BROKEN: %.*s\n%.*s\n", int(what.size()), what.data(), int(detail.size()),
                 detail.data());
    std::abort();
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    // The error_code forms of construction and increment end the loop at the first listing error
    // instead of throwing, and that error is reported below.
    for (fs::recursive_directory_iterator it(fsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = utf8Path(it->path().lexically_relative(fsPath(folder)));
        // Links are tested first and never read, so a link made by the code under test is recorded
        // but not followed.
        if (it->is_symlink())
            entries[rel] = "l";
        else if (it->is_directory())
            entries[rel] = "d";
        else
            entries[rel] = "f" + test::readText(utf8Path(it->path()));
    }
    if (ec) violated("the scratch tree cannot be listed", ec.message());
    return entries;
}

// root/game is the game folder; root/beside (a folder with files) and
// root/beside.txt stand for everything else on the disk, root/game-x for a
// sibling whose name starts like the game's.
ScratchTree::ScratchTree() : game_(dir_ / "game") {
    test::writeText(dir_ / "beside/keep.txt", "keep");
    test::writeText(dir_ / "beside/sub/save.dat", "save");
    test::writeText(dir_ / "beside.txt", "keep");
    test::writeText(dir_ / "game-x/keep.txt", "keep");
    fs::create_directories(fsPath(game_));
    // Taken only after every sentinel exists, so later checks compare against the finished tree.
    outside_ = outsideGame();
}

std::map<std::string, std::string> ScratchTree::outsideGame() const {
    auto entries = snapshot(dir_.path());
    // Drops the game folder and everything under it but keeps game-x, whose name only starts like
    // it.
    std::erase_if(entries, [](const auto& e) { return e.first == "game" || e.first.starts_with("game/"); });
    return entries;
}

void ScratchTree::resetGame() {
    std::error_code ec;
    // Removing each entry, not the folder, keeps game_ itself, which checkOutsideUntouched
    // requires to exist.
    for (const auto& entry : fs::directory_iterator(fsPath(game_), ec)) fs::remove_all(entry.path(), ec);
    if (ec) violated("the game folder cannot be emptied", ec.message());
}

void ScratchTree::checkOutsideUntouched() const {
    check(isDirectory(game_), "the game folder itself was removed");
    const auto now = outsideGame();
    for (const auto& [path, content] : outside_) {
        const auto it = now.find(path);
        check(it != now.end(), "something outside the game folder was deleted", path);
        check(it->second == content, "something outside the game folder was changed", path);
    }
    // The first loop finds deletions and changes; this one finds anything added.
    for (const auto& [path, content] : now)
        check(outside_.contains(path), "something was written outside the game folder", path);
}

}  // namespace dravna::fuzz
