/*
 * Checks download() against a FakeRepo and a CuttingServer on loopback. Each download must write
 * the body to a new dravna-*.zip file in the given temp folder and report progress as (received,
 * declared), at most once per 120 ms plus a final count. It must also follow redirects, resume a
 * cut body up to three times, retry only dropped connections and server errors, and leave no file
 * behind when it fails. The fixture's get() runs every download with quickRetries() and stamps
 * each report with the time it arrived; the spacing tests measure those stamps.
 */
#include "install/download.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include <httplib.h>

#include <gtest/gtest.h>

#include "fake_repo.h"
#include "support/cutting_server.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

// One progress call as the test sees it; declared is -1 when the server sends no length.
struct Report {
    int64_t received, declared;
    std::chrono::steady_clock::time_point at;
};

// Names in the temp folder: the failure tests need it empty, and TwoDownloadsMakeTwoFiles needs
// two.
std::vector<std::string> leftoverFiles(const TempDir& temp) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp.path())) names.push_back(e.path().filename().string());
    return names;
}

// Three short pauses; the retry tests below expect four attempts in all, the first try plus one
// per pause.
HttpClient quickRetries() {
    HttpClient client = packageClient();
    client.retryPauses = {std::chrono::milliseconds(1), std::chrono::milliseconds(2), std::chrono::milliseconds(4)};
    return client;
}

class DownloadTest : public ::testing::Test {
protected:
    Result<std::string> get(const std::string& url) {
        return download(quickRetries(), temp.path(), url, [&](int64_t received, int64_t declared) {
            reports.push_back({received, declared, std::chrono::steady_clock::now()});
        });
    }

    FakeRepo repo;
    TempDir temp;
    std::vector<Report> reports;
    // 300003 bytes, the same total that the Content-Range in APartThatDoesNotFitIsNotRetried
    // declares.
    const std::string archive = std::string(300000, 'z') + "end";
};

// Told at most once per 120 ms while data flows, and the final count always:
// a quick transfer is told once. Counted against the transfer's own time,
// since a busy machine (Wine on a loaded CPU) stretches 300 KB past 120 ms.
TEST_F(DownloadTest, AFastTransferReportsOnceWithTheFinalCount) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    const auto began = std::chrono::steady_clock::now();
    auto path = get(repo.archiveUrl("Ns-A"));
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(temp.path()));
    const std::string name = fs::path(*path).filename().string();
    EXPECT_TRUE(name.starts_with("dravna-") && name.ends_with(".zip")) << name;
    EXPECT_EQ(readText(*path), archive);
    ASSERT_FALSE(reports.empty());
    // The bound grows with the measured time: a 250 ms transfer allows 1 + 250/120 = 1 + 2 = 3
    // reports.
    EXPECT_LE(reports.size(), 1 + size_t(took / std::chrono::milliseconds(120)));
    EXPECT_EQ(reports.back().received, int64_t(archive.size()));
    EXPECT_EQ(reports.back().declared, int64_t(archive.size()));
}

TEST_F(DownloadTest, WithoutADeclaredLengthEveryReportCarriesMinusOne) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    // Chunked sends no Content-Length, so declared stays -1 in every report.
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
    // Each download gets its own file name, and the first file is still there after the second.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(leftoverFiles(temp).size(), 2u);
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
    // Neither the cut transfer nor the 404 left a file in temp.
    EXPECT_TRUE(leftoverFiles(temp).empty());
}

TEST_F(DownloadTest, AMissingTempFolderFailsWithoutAFile) {
    repo.add({"Ns", "A", "1.0.0", {}, archive});
    // The temp folder does not exist and no callback is given; the error carries the system's
    // not-found text.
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
    // The last report is left out of the spacing check because the final count is told whatever
    // the time.
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_GT(reports[i].at - reports[i - 1].at, std::chrono::milliseconds(120));
        EXPECT_GT(reports[i].received, reports[i - 1].received);
        EXPECT_EQ(reports[i].declared, int64_t(body.size()));
    }
    EXPECT_EQ(reports.back().received, int64_t(body.size()));
}

// A body cut off one to four times, by a server with and without Range: up
// to three cuts the archive arrives whole, the reports never go back, and
// with Range no byte is sent twice; a fourth cut fails as a single cut did
// before and leaves nothing behind.
TEST_F(DownloadTest, ABrokenTransferIsResumedUpToThreeTimes) {
    std::string body(1 << 20, 0);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    for (const bool ranges : {true, false}) {
        for (int cuts = 1; cuts <= 4; ++cuts) {
            SCOPED_TRACE(std::to_string(cuts) + (ranges ? " cuts, with Range" : " cuts, without Range"));
            // cuts is how many times the server breaks the body off; ranges says whether it
            // honours Range.
            CuttingServer server("/big.zip", body, cuts, ranges);
            reports.clear();
            auto path = get(server.url());
            const auto asked = server.ranges();
            if (cuts == 4) {
                ASSERT_FALSE(path);
                EXPECT_EQ(path.error().message(), "соединение с 127.0.0.1 оборвалось");
                EXPECT_EQ(asked.size(), 4u);
                EXPECT_TRUE(leftoverFiles(temp).empty());
                continue;
            }
            ASSERT_TRUE(path) << path.error().message();
            EXPECT_TRUE(readText(*path) == body);
            fs::remove(*path);
            ASSERT_EQ(asked.size(), size_t(cuts + 1));
            // Worked example for the 1048576-byte body: the retries ask from 314572, 629145 and
            // 943718, that is 30 %, 60 % and 90 %, so each cut falls another 30 % further in; min
            // caps the start at 90 %.
            EXPECT_EQ(asked[0], "");
            for (int n = 1; n <= cuts; ++n)  // each retry asks from where the last one broke off
                EXPECT_EQ(asked[n], "bytes=" + std::to_string(body.size() * std::min(3 * n, 9) / 10) + "-")
                    << n;
            if (ranges) {
                // With Range honoured, the server sends exactly the body's length in total, so no
                // byte went twice.
                EXPECT_EQ(server.sent(), body.size());
            }
            ASSERT_FALSE(reports.empty());
            // Even when the server ignores Range, the received count told to the callback never
            // drops.
            for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].received, reports[i - 1].received);
            EXPECT_EQ(reports.back().received, int64_t(body.size()));
            EXPECT_EQ(reports.back().declared, int64_t(body.size()));
        }
    }
}

TEST_F(DownloadTest, OnlyDroppedConnectionsAndServerFailuresAreRetried) {
    repo.add({"Ns", "Gone", "1.0.0", {}, archive});
    repo.serve("Ns-Gone", Serve::NotFound);
    auto missing = get(repo.archiveUrl("Ns-Gone"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "сервер ответил 404");
    // A 404 is final: the repository saw a single request.
    EXPECT_EQ(repo.requests().size(), 1u);

    std::atomic<int> failures = 2;
    repo.server().Get("/flaky.zip", [&](const httplib::Request&, httplib::Response& res) {
        // failures-- makes the first n requests fail with 503 and lets the later ones succeed.
        if (failures-- > 0) res.status = 503;
        else res.set_content(archive, "application/zip");
    });
    auto flaky = get(repo.origin() + "/flaky.zip");
    ASSERT_TRUE(flaky) << flaky.error().message();
    EXPECT_EQ(readText(*flaky), archive);

    failures = 4;
    auto down = get(repo.origin() + "/flaky.zip");
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error().message(), "сервер ответил 503");
    // Four calls take failures from 4 down to 0; a fifth call would have left it at -1.
    EXPECT_EQ(failures, 0);  // four answers, then it gave up
}

// A server that answers a resumed request with another part than the one
// asked for: the bytes cannot be trusted, and asking again would not help.
TEST_F(DownloadTest, APartThatDoesNotFitIsNotRetried) {
    std::atomic<int> served = 0;
    repo.server().Get("/shifty.zip", [&](const httplib::Request& req, httplib::Response& res) {
        ++served;
        if (req.has_header("Range")) {
            // Clearing ranges keeps httplib from slicing the content to the requested range, so
            // the ten bytes from offset 0 go out as set.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.status = 206;
            // Declares bytes 0 to 9, while the resume asked to continue after the 1000 bytes
            // already received.
            res.set_header("Content-Range", "bytes 0-9/300003");
            res.set_content(archive.substr(0, 10), "application/zip");
            return;
        }
        // The first answer declares the full length but writes only 1000 bytes; the provider
        // refuses any later offset, so the transfer breaks.
        res.set_content_provider(archive.size(), "application/zip", [this](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;
            return sink.write(archive.data(), 1000);
        });
    });
    auto path = get(repo.origin() + "/shifty.zip");
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error().message(), "файл скачался не полностью");
    // Two requests, the first one and a single resume, with no retry after the mismatch.
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(leftoverFiles(temp).empty());
}

}  // namespace
}  // namespace dravna::test
