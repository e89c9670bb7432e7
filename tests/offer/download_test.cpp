/*
 * Tests downloadInstaller against a local partner server: where the installer is saved, which
 * redirects and answers it takes, how often it reports progress and how it recovers a body cut off
 * mid-transfer. Every case downloads into one temporary folder, and every failure is checked to
 * leave that folder empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "offer/download.h"
#include "partner_server.h"
#include "support/cutting_server.h"

namespace dravna {
namespace {

using test::entries;
using test::PartnerServer;
using test::readText;
using test::TempDir;

// Every download goes through the partner server's own client into the fixture's temporary folder,
// so a test can compare that folder's contents before and after.
struct DownloadTest : ::testing::Test {
    PartnerServer server;
    TempDir temp;

    Result<std::string> download(const std::string& link, const InstallerProgress& progress = {}) {
        return downloadInstaller(server.client(), link, temp.path(), progress);
    }
};

TEST_F(DownloadTest, SavesTheInstallerInAFolderOfItsOwn) {
    auto file = download(server.vendor("/Yandex.exe"));
    ASSERT_TRUE(file) << file.error().message();
    const std::filesystem::path path(*file);
    EXPECT_EQ(path.filename(), "Yandex.exe");
    EXPECT_EQ(path.parent_path().parent_path(), temp.path());
    // The installer sits one level below the target, in a folder with a fixed prefix and a numeric
    // suffix, so that two downloads of the same file land apart.
    EXPECT_TRUE(std::regex_match(path.parent_path().filename().string(), std::regex("dravna-yandex-[0-9]+")));
    EXPECT_EQ(readText(*file), server.installer);

    // Every download gets a new folder.
    auto second = download(server.vendor("/Yandex.exe"));
    ASSERT_TRUE(second);
    EXPECT_NE(std::filesystem::path(*second).parent_path(), path.parent_path());
}

TEST_F(DownloadTest, RedirectRuleAndAnswerCheck) {
    struct Case {
        std::string path;
        std::string error;  // "" for success
    };
    // The pair /r/10 and /r/11 marks where the redirect limit lies. A subdomain passes, but a host
    // whose name merely ends the same way is refused. The extension check ignores case, and a
    // wrong status or a short body is an error.
    const std::vector<Case> cases{
        {"/r/10", ""},
        {"/r/11", "слишком много переадресаций"},
        {"/to-subdomain", ""},
        {"/to-look-alike", "переадресация на чужой сайт: evilyandex.ru:" + std::to_string(server.port())},
        {"/setup.EXE", ""},
        {"/browser", "ссылка отдала не установщик (200 /browser)"},
        {"/missing.exe", "ссылка отдала не установщик (404 /missing.exe)"},
        {"/short.exe", "файл скачался не полностью"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto file = download(server.vendor(c.path));
        if (c.error.empty()) {
            ASSERT_TRUE(file) << file.error().message();
            EXPECT_TRUE(std::filesystem::exists(*file));
            // Cleared so that the next failing case can expect an empty folder.
            std::filesystem::remove_all(std::filesystem::path(*file).parent_path());
            continue;
        }
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error().message(), c.error);
        EXPECT_TRUE(entries(temp.path()).empty()) << "a failed download left something behind";
    }
}

TEST_F(DownloadTest, ReportsAtMostEvery150MsWithTheAnnouncedSize) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, int64_t>> reports;
    auto file = download(server.vendor("/slow.exe"), [&](int64_t written, int64_t announced) {
        EXPECT_EQ(announced, static_cast<int64_t>(PartnerServer::kSlowSize));
        reports.emplace_back(Clock::now(), written);
    });
    ASSERT_TRUE(file) << file.error().message();
    ASSERT_FALSE(reports.empty());
    // Reports are at least 150 ms apart and each reports more bytes than the one before.
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].first - reports[i - 1].first, std::chrono::milliseconds(150));
        EXPECT_GT(reports[i].second, reports[i - 1].second);
    }
}

TEST_F(DownloadTest, BodyWithoutAnnouncedSizeIsAcceptedAtAnyLength) {
    // With no size announced, the callback gets an announced value below 1, and all 3000 bytes are
    // kept without any length check.
    auto file = download(server.vendor("/unsized.exe"), [](int64_t, int64_t announced) { EXPECT_LT(announced, 1); });
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(readText(*file), std::string(3000, 'u'));
}

TEST_F(DownloadTest, FolderThatCannotBeMadeIsTheError) {
    // The target folder does not exist, and the download must fail without creating it.
    auto file = downloadInstaller(server.client(), server.vendor("/Yandex.exe"), temp / "missing", {});
    ASSERT_FALSE(file);
    EXPECT_FALSE(std::filesystem::exists(temp / "missing"));
}

TEST_F(DownloadTest, SendsTheBrowserUserAgent) {
    ASSERT_TRUE(download(server.vendor("/r/1")));
    EXPECT_EQ(server.lastUserAgent(),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 "
              "Safari/537.36");
}

// The installer's body broken off up to three times arrives whole, with or
// without Range; a fourth break leaves nothing behind.
TEST_F(DownloadTest, ResumesABrokenDownload) {
    // 700 KiB of padding makes the body long enough to be cut several times.
    const std::string body = server.installer + std::string(700 * 1024, 'y');
    const struct {
        int cuts;
        bool ranges;
    } cases[] = {{1, true}, {3, true}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cuts) + (c.ranges ? " with Range" : " without Range"));
        test::CuttingServer cutting("/big.exe", body, c.cuts, c.ranges);
        HttpClient client = server.client();
        // Sends the vendor host name at the cutting server's port to the loopback address, so the
        // link keeps the vendor's host while the bytes come from the cutting server.
        client.resolve = {test::kVendorHost + ":" + std::to_string(cutting.port()) + ":127.0.0.1"};
        std::vector<int64_t> reports;
        auto file = downloadInstaller(client, "http://" + test::kVendorHost + ":" + std::to_string(cutting.port()) + "/big.exe",
                                      temp.path(), [&](int64_t written, int64_t) { reports.push_back(written); });
        // Progress never goes backwards, even when a retry without Range starts over.
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        if (c.cuts == 4) {
            ASSERT_FALSE(file);
            EXPECT_EQ(file.error().message(), "файл скачался не полностью");
            EXPECT_TRUE(entries(temp.path()).empty());
            continue;
        }
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_TRUE(readText(*file) == body);
        // Only the download's own folder remains.
        EXPECT_EQ(entries(temp.path()).size(), 1u);
        std::filesystem::remove_all(std::filesystem::path(*file).parent_path());
    }
}

}  // namespace
}  // namespace dravna
