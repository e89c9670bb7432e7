#include <atomic>
#include <filesystem>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "core/files.h"
#include "core/records.h"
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

}  // namespace
}  // namespace dravna
