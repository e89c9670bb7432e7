#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/stale_downloads.h"
#include "base/files.h"
#include "base/records.h"
#include "support/test_support.h"

namespace dravna {
namespace {

// A reader never stops a save, and never sees half a file: on Windows the
// reader shares deletion and the save replaces the file by a rename.
TEST(Files, SavesSucceedWhileAnotherThreadKeepsReading) {
    test::TempDir dir;
    const std::string path = dir / "dravna.json";
    const auto document = [](int n) {
        Manifest m;
        for (int i = 0; i <= n % 7; ++i) m.Packages["Ns-P" + std::to_string(i)].Version = std::to_string(n);
        return encodeJsonIndented(m);
    };
    ASSERT_TRUE(writeFileAtomic(path, document(0)));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, broken{0};
    std::thread reader([&] {
        while (!done) {
            auto text = readFile(path);
            Manifest m;
            if (!text || !decodeJson(*text, m) || m.Packages.empty()) ++broken;
            ++reads;
        }
    });
    int failedSaves = 0;
    std::string firstFailure;
    for (int n = 1; n <= 500; ++n) {
        auto saved = writeFileAtomic(path, document(n));
        if (saved) continue;
        if (failedSaves++ == 0) firstFailure = saved.error().message();
    }
    done = true;
    reader.join();
    EXPECT_EQ(failedSaves, 0) << firstFailure;
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(test::readText(path), document(500));
    const auto files = std::distance(std::filesystem::directory_iterator(fsPath(dir.path())), {});
    EXPECT_EQ(files, 1) << "no temporary file is left";
}

TEST(Files, ReadErrorsAreRussian) {
    test::TempDir dir;
    auto missing = readFile(dir / "nothing.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message().find("nothing.json"), std::string::npos) << missing.error().message();
    auto folder = readFile(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().message(), "");
}

namespace fs = std::filesystem;

// A kill between writing the temporary and renaming it leaves the temporary
// behind; the next write of that file removes it once it is a minute old
// (a younger one may be another instance's save in progress), and nothing
// that only looks like it.
TEST(Files, AWriteRemovesTheTemporariesAKilledSaveLeft) {
    test::TempDir dir;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"dravna.json.tmp-123-4", true},   {"dravna.json.tmp-0-17", true},   {"dravna.json.tmp-123", false},
        {"dravna.json.tmp-1-2x", false},   {"dravna.json.tmp--2", false},    {"dravna.json.tmp-a-1", false},
        {"other.json.tmp-1-2", false},     {"xdravna.json.tmp-1-2", false},  {"dravna.json.bak", false},
        {"dravna.json.tmp-1-2.old", false}, {"dravna.jso.tmp-1-2", false},
    };
    const auto minuteAgo = fs::file_time_type::clock::now() - std::chrono::seconds(61);
    for (const auto& [name, removed] : cases) {
        test::writeText(dir / name, "x");
        test::setWriteTime(dir / name, minuteAgo);
    }
    test::writeText(dir / "dravna.json.tmp-9-9", "another instance writing");
    fs::create_directories(dir / "dravna.json.tmp-5-6/inside");
    ASSERT_TRUE(writeFileAtomic(dir / "dravna.json", "new"));
    for (const auto& [name, removed] : cases) EXPECT_EQ(fs::exists(dir / name), !removed) << name;
    EXPECT_TRUE(fs::exists(dir / "dravna.json.tmp-9-9"));
    EXPECT_TRUE(fs::exists(dir / "dravna.json.tmp-5-6/inside"));
    EXPECT_EQ(test::readText(dir / "dravna.json"), "new");
}

// Temporaries that this process is still writing are not leftovers: saves of
// one file from many threads all succeed.
TEST(Files, SavesOfOneFileFromManyThreadsKeepEachOthersTemporaries) {
    test::TempDir dir;
    const std::string path = dir / "state.json";
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int n = 0; n < 100; ++n)
                if (!writeFileAtomic(path, std::string(4096, char('a' + t)))) ++failed;
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Only our own downloads, and only once they are a day old: another instance
// may be downloading into the same folder right now.
TEST(Files, StaleDownloadsAreRemovedAndNothingElse) {
    test::TempDir dir;
    struct Case {
        std::string name;
        std::vector<std::string> files;  // relative to name; empty: name is a file itself
        bool old, removed;
    };
    const std::vector<Case> cases = {
        {"dravna-0123456789abcdef.zip", {}, true, true},
        {"dravna-fedcba9876543210.zip", {}, false, false},
        {"dravna-0123456789abcdeg.zip", {}, true, false},
        {"dravna-0123456789abcde.zip", {}, true, false},
        {"dravna-notes.zip", {}, true, false},
        {"my-dravna-0123456789abcdef.zip", {}, true, false},
        {"dravna-0123456789abcdef.zip.part", {}, true, false},
        {"dravna-1123456789abcdef.zip", {"inside.txt"}, true, false},
        {"dravna-yandex-123", {"Yandex.exe"}, true, true},
        {"dravna-yandex-124", {"Yandex.exe"}, false, false},
        {"dravna-yandex-125", {"Yandex.exe", "mine.txt"}, true, false},
        {"dravna-yandex-x25", {"Yandex.exe"}, true, false},
        {"dravna-yandex-126", {}, true, false},  // a file of that name
    };
    const auto dayAgo = fs::file_time_type::clock::now() - kStaleAfter - std::chrono::minutes(1);
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        if (c.files.empty()) test::writeText(path, "x");
        for (const auto& f : c.files) test::writeText(path + "/" + f, "x");
        if (!c.old) continue;
        for (const auto& f : c.files) test::setWriteTime(path + "/" + f, dayAgo);
        test::setWriteTime(path, dayAgo);
    }
    // An installer folder freshly written to is not stale even if the folder is old.
    test::writeText(dir / "dravna-yandex-127/Yandex.exe", "x");
    test::setWriteTime(dir / "dravna-yandex-127", dayAgo);
    fs::create_directories(dir / "dravna-yandex-128");
    test::setWriteTime(dir / "dravna-yandex-128", dayAgo);

    removeStaleDownloads(dir.path());
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / "dravna-yandex-127/Yandex.exe"));
    // A folder that holds more than the installer is not ours alone: all of it stays.
    EXPECT_TRUE(fs::exists(dir / "dravna-yandex-125/Yandex.exe"));
    EXPECT_FALSE(fs::exists(dir / "dravna-yandex-128"));
    removeStaleDownloads(dir / "missing");
}

#ifndef _WIN32
// A link is written through: a symbolic link stays a link and its final
// target gets the bytes; a file with hard links keeps them all.
TEST(Files, WritesGoThroughLinks) {
    test::TempDir dir;
    test::writeText(dir / "real/user.reg", "old");
    fs::create_directories(dir / "pfx");
    fs::create_symlink("../real/user.reg", dir / "pfx/hop.reg");
    fs::create_symlink("hop.reg", dir / "pfx/user.reg");
    ASSERT_TRUE(writeFileAtomic(dir / "pfx/user.reg", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "pfx/user.reg"));
    EXPECT_TRUE(fs::is_symlink(dir / "pfx/hop.reg"));
    EXPECT_EQ(test::readText(dir / "real/user.reg"), "new");

    fs::create_hard_link(dir / "real/user.reg", dir / "pfx/linked.reg");
    ASSERT_TRUE(writeFileAtomic(dir / "pfx/linked.reg", "newer"));
    EXPECT_EQ(test::readText(dir / "real/user.reg"), "newer");
    EXPECT_EQ(fs::hard_link_count(dir / "real/user.reg"), 2u);
    // A check that fails right before the replace leaves the file and no temporary.
    EXPECT_EQ(writeFileAtomic(dir / "pfx/user.reg", "newest", [] { return Result<void>(fail("занято")); })
                  .error()
                  .message(),
              "занято");
    EXPECT_EQ(test::readText(dir / "real/user.reg"), "newer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}
#endif

}  // namespace
}  // namespace dravna
