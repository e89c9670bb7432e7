/*
 * Runs runPartnerTask against the partner server with fake processes whose signature text is set
 * per case, collecting the emitted events and the opened links. Each run starts with a load event
 * at share -1 and may send further load events. It ends either with run at share 1 after starting
 * the installer, or with fail at share 0 after opening the original link. The tests check that
 * only a vendor-signed, fully downloaded installer is started, that failures leave the temporary
 * folder empty, and that progress shares appear only for an announced size.
 */
#include <gtest/gtest.h>

#include "offer/partner_task.h"
#include "partner_server.h"

namespace dravna {
namespace {

using test::entries;
using test::PartnerServer;
using test::TempDir;

struct RefusingStart : test::FakeProcesses {
    // The start fails here, to show that a vendor-signed installer that cannot be launched still
    // ends in the fallback.
    Result<void> startInstaller(const std::string&) override { return fail("запуск отклонён"); }
};

struct TaskRun {
    std::vector<YandexEvent> events;
    std::vector<std::string> opened;
};

struct PartnerTaskTest : ::testing::Test {
    PartnerServer server;
    TempDir temp;

    TaskRun run(Processes& processes, const std::string& link) {
        TaskRun out;
        // The callbacks append to out, which is returned once runPartnerTask has come back.
        PartnerTask task{.client = server.client(),
                         .tempDir = temp.path(),
                         .processes = &processes,
                         .emit = [&](const YandexEvent& e) { out.events.push_back(e); },
                         .openLink = [&](const std::string& l) { out.opened.push_back(l); }};
        runPartnerTask(task, link);
        return out;
    }
};

void expectOnlyLoadsBetween(const TaskRun& r) {
    // Checks the shared shape of a run: at least two events, the first a load with share -1 and
    // every event between first and last a load. The last event is left for the caller to check.
    ASSERT_GE(r.events.size(), 2u);
    EXPECT_EQ(r.events.front().State, "load");
    EXPECT_EQ(r.events.front().Share, -1);
    for (size_t i = 1; i + 1 < r.events.size(); ++i) EXPECT_EQ(r.events[i].State, "load");
}

TEST_F(PartnerTaskTest, StartsOnlyAVendorSignedInstallerAndElseOpensTheLink) {
    struct Case {
        std::string signature;  // the checker's output; "" makes the checker fail
        bool startRefused;
        bool runs;
    };
    // The last case is vendor-signed, but its start is refused.
    const std::vector<Case> cases{
        {"CN=YANDEX LLC, O=YANDEX LLC\r\n", false, true},
        {"CN=Other Firm, O=Other Firm", false, false},
        {"BAD NotSigned", false, false},
        {"", false, false},
        {"CN=YANDEX LLC", true, false},
    };
    const std::string link = server.vendor("/Yandex.exe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature + (c.startRefused ? " (start refused)" : ""));
        test::FakeProcesses plain;
        RefusingStart refusing;
        // Both fakes are built on every pass, and the reference picks the one the task uses.
        test::FakeProcesses& processes = c.startRefused ? refusing : plain;
        processes.signature = c.signature;

        const TaskRun r = run(processes, link);
        expectOnlyLoadsBetween(r);
        if (c.runs) {
            EXPECT_EQ(r.events.back().State, "run");
            EXPECT_EQ(r.events.back().Share, 1);
            EXPECT_TRUE(r.opened.empty());
            ASSERT_EQ(processes.started.size(), 1u);
            // The recorded start's first argument is the path of the downloaded installer.
            const std::string file = processes.started[0].at(0);
            EXPECT_EQ(test::readText(file), server.installer) << "the installer stays after a start";
            // The task keeps a started installer, so the test removes its folder itself to leave
            // temp empty for the next case.
            std::filesystem::remove_all(std::filesystem::path(file).parent_path());
            continue;
        }
        EXPECT_EQ(r.events.back().State, "fail");
        EXPECT_EQ(r.events.back().Share, 0);
        EXPECT_EQ(r.opened, std::vector<std::string>{link});
        EXPECT_TRUE(processes.started.empty());
        EXPECT_TRUE(entries(temp.path()).empty()) << "the failed installer was left behind";
    }
}

TEST_F(PartnerTaskTest, FailedDownloadOpensTheLinkAndSendsFail) {
    test::FakeProcesses processes;
    processes.signature = "CN=YANDEX LLC";
    // An HTML page, a body cut short and a redirect to the look-alike host each fail the download,
    // although the signature would pass.
    for (const std::string path : {"/browser", "/short.exe", "/to-look-alike"}) {
        SCOPED_TRACE(path);
        const TaskRun r = run(processes, server.vendor(path));
        // Each failure produces exactly load then fail, with no progress event in between.
        ASSERT_EQ(r.events.size(), 2u);
        EXPECT_EQ(r.events[0].State, "load");
        EXPECT_EQ(r.events[1].State, "fail");
        EXPECT_EQ(r.opened, std::vector<std::string>{server.vendor(path)});
    }
    EXPECT_TRUE(processes.started.empty());
    EXPECT_TRUE(entries(temp.path()).empty());
}

TEST_F(PartnerTaskTest, SharesAreSentOnlyForAnAnnouncedSize) {
    test::FakeProcesses processes;
    processes.signature = "CN=YANDEX LLC";

    // The chunked body has no size, so nothing comes between the first load and run.
    const TaskRun unsized = run(processes, server.vendor("/unsized.exe"));
    ASSERT_EQ(unsized.events.size(), 2u);
    EXPECT_EQ(unsized.events[0].Share, -1);
    EXPECT_EQ(unsized.events[1].State, "run");

    const TaskRun sized = run(processes, server.vendor("/slow.exe"));
    expectOnlyLoadsBetween(sized);
    // Ten pieces sent 50 ms apart leave time for at least one progress event.
    ASSERT_GE(sized.events.size(), 3u) << "a half-second download reports its progress";
    double last = 0;
    // Middle shares must rise strictly and never exceed 1.
    for (size_t i = 1; i + 1 < sized.events.size(); ++i) {
        EXPECT_GT(sized.events[i].Share, last);
        EXPECT_LE(sized.events[i].Share, 1);
        last = sized.events[i].Share;
    }
    EXPECT_EQ(sized.events.back().State, "run");
}

}  // namespace
}  // namespace dravna
