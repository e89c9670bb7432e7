// Archive downloads that resume and move between CDNs: If-Range, files that
// change between attempts, stalls, and a main CDN that fails in each way.

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "install/download.h"
#include "support/silent_port.h"
#include "support/test_cdn.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Deterministic filler: bytes(3, 1) yields 1, 8, 15 and bytes(3, 2) yields 2, 9, 16. Equal lengths
// with different seeds therefore differ from the first byte on.
std::string bytes(size_t n, int seed) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) % 251);
    return s;
}

// Retry pauses shrink to 1, 2 and 4 ms, and the stall and connect limits to one second. A failing
// attempt then costs at most about a second.
HttpClient quick() {
    HttpClient client = packageClient();
    client.retryPauses = {milliseconds(1), milliseconds(2), milliseconds(4)};
    client.stallLimit = std::chrono::seconds(1);
    client.connectLimit = std::chrono::seconds(1);
    return client;
}

// Every test asks for the same archive path, and only the port decides which server answers.
std::string fileUrl(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/files/a.zip"; }

// Counts every entry left in the download folder. Tests remove the finished file first, so any
// count above zero means a partial file stayed behind.
size_t leftoverCount(const TempDir& temp) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()));
}

// The first answer breaks off at 40 %; what the server holds when the resume
// asks decides what arrives, and a part of another version is never spliced.
TEST(ResumedDownload, CarriesIfRangeAndNeverSplicesAnotherVersion) {
    // v1 and v2 have the same length, so only the ETag tells them apart. longer differs in length,
    // for the case that has no ETag.
    const std::string v1 = bytes(600000, 1), v2 = bytes(600000, 2), longer = bytes(700000, 3);
    // 600000 * 4 / 10 = 240000, so the resume must ask "bytes=240000-", the point where the Cut
    // fault breaks off the first answer.
    const std::string from40 = "bytes=" + std::to_string(v1.size() * 4 / 10) + "-";
    enum class Then { Same, ChangedIgnoringIfRange, ChangedHonouringIfRange, Refuses416, ChangedLength };
    // An empty expected range means a request with no Range header, that is, a full download from
    // zero.
    const struct {
        const char* name;
        Then then;
        std::string result;
        std::vector<std::string> ranges;  // of every request, in order
    } cases[] = {
        {"same file", Then::Same, v1, {"", from40}},
        {"changed, If-Range ignored", Then::ChangedIgnoringIfRange, v2, {"", from40, ""}},
        {"changed, If-Range honoured", Then::ChangedHonouringIfRange, v2, {"", from40}},
        {"416", Then::Refuses416, v1, {"", from40, ""}},
        {"changed length, no ETag", Then::ChangedLength, longer, {"", from40, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh CDN that serves v1, a fresh folder and a fresh progress log, so
        // nothing carries over between cases.
        TestCdn cdn(v1, CdnFault::Cut);
        // The server switches to v2 under a new ETag but still answers the Range, so the client
        // must notice the mismatch and start over. That is why a third request with no range is
        // expected.
        if (c.then == Then::ChangedIgnoringIfRange) cdn.changeAfterFirst(v2, "\"v2\"");
        if (c.then == Then::ChangedHonouringIfRange) {
            cdn.changeAfterFirst(v2, "\"v2\"");
            // With If-Range honoured, the server answers the resume with the whole of v2, so two
            // requests are enough.
            cdn.honourIfRange();
        }
        // The resume is refused, so the client asks again from zero and still ends with v1.
        if (c.then == Then::Refuses416) cdn.refuseRanges();
        if (c.then == Then::ChangedLength) {
            // Both versions are published without an ETag. Only the length, 700000 instead of
            // 600000, shows the file changed.
            cdn.publish(v1, "");
            cdn.changeAfterFirst(longer, "");
        }
        TempDir temp;
        std::vector<int64_t> received;
        auto path = download(quick(), temp.path(), fileUrl(cdn.port()),
                             [&](int64_t got, int64_t) { received.push_back(got); });
        ASSERT_TRUE(path) << path.error().message();
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing two 600000-byte
        // strings.
        EXPECT_TRUE(readText(*path) == c.result);
        const auto asked = cdn.asked();
        std::vector<std::string> ranges;
        for (const auto& a : asked) ranges.push_back(a.range);
        EXPECT_EQ(ranges, c.ranges);
        // The resume carries the ETag of the first answer. It is skipped for the case published
        // with an empty ETag.
        if (c.then != Then::ChangedLength) {
            EXPECT_EQ(asked[1].ifRange, "\"v1\"");
        }
        // Progress never goes backwards, even in the cases that throw the partial data away and
        // start from zero.
        for (size_t i = 1; i < received.size(); ++i) EXPECT_GE(received[i], received[i - 1]);
        // The finished file is removed first, so only leftovers such as partial files are counted.
        fs::remove(*path);
        EXPECT_EQ(leftoverCount(temp), 0u);
    }
}

// A transfer that goes silent is a dropped connection: asked again from
// where it stopped.
TEST(ResumedDownload, AStallIsResumedWithRange) {
    const std::string body = bytes(600000, 4);
    TestCdn cdn(body, CdnFault::Stall);
    TempDir temp;
    auto path = download(quick(), temp.path(), fileUrl(cdn.port()), {});
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_TRUE(readText(*path) == body);
    const auto asked = cdn.asked();
    // Exactly two requests: the stall costs one resumed request, not a switch or a fresh start.
    ASSERT_EQ(asked.size(), 2u);
    // 600000 * 4 / 10 gives "bytes=240000-", the point where the stall began.
    EXPECT_EQ(asked[1].range, "bytes=" + std::to_string(body.size() * 4 / 10) + "-");
}

// The main CDN fails in each way the players meet; the mirror has the same
// file, and the download goes on there from the bytes already written.
TEST(CdnFailover, AFailingMainCdnHandsOverToTheMirror) {
    const std::string body = bytes(800000, 5);
    // Hangs uses a port that never answers, Refuses a closed port, Cuts a CDN that breaks off at
    // 40 %, and Fails a CDN answering with a server error.
    enum class Main { Hangs, Refuses, Cuts, Fails };
    const struct {
        const char* name;
        Main main;
        // Only a cut leaves bytes to continue from, so the other cases expect the mirror to be
        // asked for the whole file.
        std::string mirrorRange;
    } cases[] = {
        {"hangs", Main::Hangs, ""},
        {"refuses", Main::Refuses, ""},
        {"cuts at 40 %", Main::Cuts, "bytes=" + std::to_string(body.size() * 4 / 10) + "-"},
        {"answers 503", Main::Fails, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SilentPort silent;
        // In the hang and refuse cases this CDN is built but its port is never used.
        TestCdn cutting(body, c.main == Main::Cuts ? CdnFault::Cut : CdnFault::ServerError);
        TestCdn mirror(body, CdnFault::None);
        const int mainPort = c.main == Main::Hangs     ? silent.port()
                             : c.main == Main::Refuses ? closedPort()
                                                       : cutting.port();
        std::vector<size_t> switches;
        // onSwitch receives the index of the URL being moved to. {1} means exactly one switch, and
        // it goes to the mirror.
        const DownloadSources sources{.urls = {fileUrl(mainPort), fileUrl(mirror.port())},
                                      .onSwitch = [&](size_t at) { switches.push_back(at); }};
        TempDir temp;
        std::vector<int64_t> received;
        const auto begun = std::chrono::steady_clock::now();
        auto path = downloadFrom(quick(), temp.path(), sources, [&](int64_t got, int64_t) { received.push_back(got); });
        const auto took = std::chrono::steady_clock::now() - begun;
        // downloadFrom wraps its error one level deeper than download, so the message is reached
        // through .error.
        ASSERT_TRUE(path) << path.error().error.message();
        EXPECT_TRUE(readText(*path) == body);
        EXPECT_EQ(switches, std::vector<size_t>{1});
        const auto asked = mirror.asked();
        // The mirror is asked exactly once: the handover continues the file rather than retrying
        // it there.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].range, c.mirrorRange);
        if (!c.mirrorRange.empty()) {
            // The mirror was built from the same body, and the resume still names the ETag the
            // main CDN gave.
            EXPECT_EQ(asked[0].ifRange, "\"v1\"");
        }
        for (size_t i = 1; i < received.size(); ++i) EXPECT_GE(received[i], received[i - 1]);
        // A hanging server costs the one-second connect limit, never the 30 s stall limit.
        EXPECT_LT(took, std::chrono::seconds(10));
    }
}

// Three dead sources: one silent, one closed, and one answering with a server error.
TEST(CdnFailover, WhenEveryCdnFailsTheFailureSaysSoAndNothingStays) {
    SilentPort silent;
    TestCdn failing(bytes(1000, 6), CdnFault::ServerError);
    TempDir temp;
    const DownloadSources sources{.urls = {fileUrl(silent.port()), fileUrl(closedPort()), fileUrl(failing.port())},
                                  .onSwitch = {}};
    HttpClient client = quick();
    // With a single pause, the failing CDN is asked twice, as the count below expects.
    client.retryPauses = {milliseconds(1)};
    auto path = downloadFrom(client, temp.path(), sources, {});
    ASSERT_FALSE(path);
    // unreachable marks an outage across every source, unlike a definite answer such as the 404
    // below.
    EXPECT_TRUE(path.error().unreachable);
    EXPECT_EQ(failing.asked().size(), 2u);  // two rounds
    EXPECT_EQ(leftoverCount(temp), 0u);

    // A missing file is no outage: it ends at once.
    TestCdn missing(bytes(10, 7), CdnFault::None);
    // The first URL does not exist, and the second would serve the file. The failure below shows
    // the 404 ended the download without trying the second.
    auto gone = downloadFrom(client, temp.path(),
                             DownloadSources{.urls = {"http://127.0.0.1:" + std::to_string(missing.port()) + "/nothing",
                                                      fileUrl(missing.port())},
                                             .onSwitch = {}},
                             {});
    ASSERT_FALSE(gone);
    EXPECT_FALSE(gone.error().unreachable);
    // The message carries the status code the server answered with.
    EXPECT_EQ(gone.error().error.message(), "сервер ответил 404");
}

}  // namespace
}  // namespace dravna::test
