#include "install/download.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "fake_repo.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

struct Report {
    int64_t received, declared;
    std::chrono::steady_clock::time_point at;
};

std::vector<std::string> leftovers(const TempDir& temp) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp.path())) names.push_back(e.path().filename().string());
    return names;
}

class DownloadTest : public ::testing::Test {
protected:
    Result<std::string> get(const std::string& url) {
        return download(packageClient(), temp.path(), url, [&](int64_t received, int64_t declared) {
            reports.push_back({received, declared, std::chrono::steady_clock::now()});
        });
    }

    FakeRepo repo;
    TempDir temp;
    std::vector<Report> reports;
    const std::string archive = std::string(300000, 'z') + "end";
};

TEST_F(DownloadTest, AFastTransferReportsOnceWithTheFinalCount) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    auto path = get(repo.archiveUrl("Ns-A"));
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(temp.path()));
    const std::string name = fs::path(*path).filename().string();
    EXPECT_TRUE(name.starts_with("dravna-") && name.ends_with(".zip")) << name;
    EXPECT_EQ(readText(*path), archive);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].received, int64_t(archive.size()));
    EXPECT_EQ(reports[0].declared, int64_t(archive.size()));
}

TEST_F(DownloadTest, WithoutADeclaredLengthEveryReportCarriesMinusOne) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    repo.serve("Ns-A", Serve::Chunked);
    auto path = get(repo.archiveUrl("Ns-A"));
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(readText(*path), archive);
    ASSERT_FALSE(reports.empty());
    for (const auto& r : reports) EXPECT_EQ(r.declared, -1);
    EXPECT_EQ(reports.back().received, int64_t(archive.size()));
}

TEST_F(DownloadTest, AnEmptyBodyGivesAnEmptyFileAndOneReport) {
    repo.add({"Ns", "A", "1.0.0", {}, ""});
    auto path = get(repo.archiveUrl("Ns-A"));
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_TRUE(fs::exists(*path));
    EXPECT_EQ(fs::file_size(*path), 0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].received, 0);
}

TEST_F(DownloadTest, FollowsARedirect) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    repo.serve("Ns-A", Serve::Redirect);
    auto path = get(repo.archiveUrl("Ns-A"));
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(readText(*path), archive);
}

TEST_F(DownloadTest, TwoDownloadsMakeTwoFiles) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    auto first = get(repo.archiveUrl("Ns-A"));
    auto second = get(repo.archiveUrl("Ns-A"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(leftovers(temp).size(), 2u);
}

TEST_F(DownloadTest, FailuresLeaveNothingBehind) {
    repo.add({"Ns", "Drop", "1.0.0", {}, archive});
    repo.serve("Ns-Drop", Serve::DropHalfway);
    repo.add({"Ns", "Gone", "1.0.0", {}, archive});
    repo.serve("Ns-Gone", Serve::NotFound);
    auto dropped = get(repo.archiveUrl("Ns-Drop"));
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().message(), "соединение с 127.0.0.1 оборвалось");
    auto missing = get(repo.archiveUrl("Ns-Gone"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "сервер ответил 404");
    EXPECT_TRUE(leftovers(temp).empty());
}

TEST_F(DownloadTest, AMissingTempFolderFailsWithoutAFile) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    auto path = download(packageClient(), temp / "absent", repo.archiveUrl("Ns-A"), {});
    ASSERT_FALSE(path);
    EXPECT_NE(path.error().message().find("файл или папка не существует"), std::string::npos)
        << path.error().message();
}

// A body trickling in over about a second: reports stay at least 120 ms
// apart, and the last one carries the whole length.
TEST_F(DownloadTest, ReportsAreSpacedWhileDataFlows) {
    const std::string body(40 * 1024, 'x');
    repo.add({"Ns", "Slow", "1.0.0", {}, body});
    repo.serve("Ns-Slow", Serve::Trickle);
    auto path = get(repo.archiveUrl("Ns-Slow"));
    ASSERT_TRUE(path) << path.error().message();
    ASSERT_GE(reports.size(), 3u);
    EXPECT_LT(reports.size(), 20u);
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_GT(reports[i].at - reports[i - 1].at, std::chrono::milliseconds(120));
        EXPECT_GT(reports[i].received, reports[i - 1].received);
        EXPECT_EQ(reports[i].declared, int64_t(body.size()));
    }
    EXPECT_EQ(reports.back().received, int64_t(body.size()));
}

}  // namespace
}  // namespace dravna::test
