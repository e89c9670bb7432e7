// Updates on an App with fake machine facilities against the loopback
// repository: which packages count as updates, failures, how many requests
// run at once, and that nothing on disk changes.

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app_fixture.h"
#include "install/repository.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

// Every file under a folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> filesWithTimes(const std::string& root) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string path = e.path().string();
        files[path] = {e.is_regular_file() ? readText(path) : "<folder>", e.last_write_time()};
    }
    return files;
}

std::string encoded(const Result<std::vector<PackageUpdate>>& r) { return r ? encodeJson(*r) : r.error().message(); }

class UpdatesTest : public AppFixture {
protected:
    UpdatesTest() {
        Game lost = widgetGame();
        lost.ID = "lost";
        List<Game> games;
        games.add(widgetGame());
        games.add(lost);
        writeText(folder + "/Game.exe", "");
        start(games, {{"g", folder}, {"lost", temp / "nowhere"}});
    }
    void publish(const std::string& name, const std::string& version) { repo.add({"Ns", name, version, {}, ""}); }
    void installed(const std::string& packages) {
        writeText(folder + "/BepInEx/dravna.json", R"({"packages":{)" + packages + "}}");
    }
    // Ns-P0 .. Ns-P19 installed at 1.0.0; the odd ones have 2.0.0 out. Each
    // record is answered only after the pause, or once released.
    std::string twentySlow(std::chrono::seconds pause) {
        std::string packages;
        for (int i = 0; i < 20; ++i) {
            const std::string name = "P" + std::to_string(i);
            publish(name, i % 2 ? "2.0.0" : "1.0.0");
            repo.slowRecord("Ns-" + name, pause);
            packages += std::string(i ? "," : "") + "\"Ns-" + name + "\":{\"version\":\"1.0.0\"}";
        }
        return packages;
    }
};

TEST_F(UpdatesTest, ListsPackagesWhoseLatestVersionDiffersByteForByte) {
    publish("Newer", "1.10.0");
    publish("Equal", "1.0.0");
    publish("Older", "1.0.0");        // the release installed was withdrawn
    publish("Spelled", "2.0.0");      // versions are texts, not numbers
    publish("Lib", "3.1.0");          // a dependency-only update
    publish("NoRelease", "");         // a record without a latest release
    installed(R"("Ns-Newer":{"version":"1.9.0","explicit":true},
                 "Ns-Equal":{"version":"1.0.0","explicit":true},
                 "Ns-Older":{"version":"1.2.0","explicit":true},
                 "Ns-Spelled":{"version":"2.0.00"},
                 "Ns-Lib":{"version":"3.0.0","explicit":false},
                 "Ns-Gone":{"version":"1.0.0","explicit":true},
                 "Ns-NoRelease":{"version":"1.0.0"},
                 "NoNamespace":{"version":"1.0.0"})");
    const auto before = filesWithTimes(temp.path());

    EXPECT_EQ(encoded(app.Updates("g")),
              R"([{"name":"Ns-Lib","installed":"3.0.0","latest":"3.1.0","explicit":false},)"
              R"({"name":"Ns-Newer","installed":"1.9.0","latest":"1.10.0","explicit":true},)"
              R"({"name":"Ns-Older","installed":"1.2.0","latest":"1.0.0","explicit":true},)"
              R"({"name":"Ns-Spelled","installed":"2.0.00","latest":"2.0.0","explicit":false}])");
    // Every package with a name the repository can know was asked for once;
    // the unknown one is simply no update.
    auto asked = repo.requests();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "/api/experimental/package/Ns/Equal/", "/api/experimental/package/Ns/Gone/",
                         "/api/experimental/package/Ns/Lib/", "/api/experimental/package/Ns/Newer/",
                         "/api/experimental/package/Ns/NoRelease/", "/api/experimental/package/Ns/Older/",
                         "/api/experimental/package/Ns/Spelled/"}));
    EXPECT_EQ(filesWithTimes(temp.path()), before);
    EXPECT_TRUE(shell.events.empty());
}

TEST_F(UpdatesTest, NothingInstalledOrNoFolderAnswersAnEmptyList) {
    EXPECT_EQ(encoded(app.Updates("g")), "[]");
    EXPECT_EQ(encoded(app.Updates("lost")), "[]");
    EXPECT_EQ(encoded(app.Updates("G")), "игра G не найдена");
    EXPECT_TRUE(repo.requests().empty());
    EXPECT_FALSE(fs::exists(folder + "/BepInEx"));
}

TEST_F(UpdatesTest, AFailureOfTheRepositoryIsAnErrorAndWritesNothing) {
    publish("A", "2.0.0");
    installed(R"("Ns-A":{"version":"1.0.0"})");
    const auto before = filesWithTimes(temp.path());

    {
        LoopbackServer gone;
        gone.start();
        machine.environment.vars["DRAVNA_REPO"] = gone.url();
    }
    EXPECT_EQ(encoded(app.Updates("g")), "пакет Ns-A: не удалось подключиться к 127.0.0.1 (соединение отклонено)");

    machine.environment.vars["DRAVNA_REPO"] = repo.origin();
    repo.rawRecord("Ns-A", "<html>Bad Gateway</html>");
    EXPECT_FALSE(app.Updates("g"));
    EXPECT_EQ(filesWithTimes(temp.path()), before);
}

TEST_F(UpdatesTest, OneFailureAmongManyStopsTheRestPromptly) {
    const std::string packages = twentySlow(std::chrono::seconds(10));
    repo.rawRecord("Ns-Broken", "not json");
    installed(packages + R"(,"Ns-Broken":{"version":"1.0.0"})");
    const auto start = std::chrono::steady_clock::now();
    const auto r = app.Updates("g");
    ASSERT_FALSE(r);
    // The same error an install would meet there.
    EXPECT_EQ(r.error().message(), fetchPackage(packageClient(), repo.origin(), "Ns-Broken").error().message());
    // The slow records still on their way are given up, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    repo.release();
}

// Records are asked with the records' limit, not the archives' one.
TEST_F(UpdatesTest, ARecordThatDoesNotComeEndsAtTheRecordsLimit) {
    publish("A", "2.0.0");
    installed(R"("Ns-A":{"version":"1.0.0"})");
    repo.slowRecord("Ns-A", std::chrono::seconds(20));
    AppOptions options;
    options.records.timeout = std::chrono::milliseconds(500);
    options.packages.timeout = std::chrono::seconds(60);
    App quick(machine.platform(), options);
    quick.startup(&shell);
    ASSERT_TRUE(quick.Games());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(encoded(quick.Updates("g")), "пакет Ns-A: сервер 127.0.0.1 не ответил вовремя");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    repo.release();
}

TEST_F(UpdatesTest, AsksAtMostEightAtOnceOverTheSharedConnections) {
    // Records wait until released, so every request the program can have in
    // flight at once arrives at the server together.
    installed(twentySlow(std::chrono::seconds(20)));
    auto answer = std::async(std::launch::async, [&] { return app.Updates("g"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (repo.mostInFlight() < 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // room for a ninth to show up
    EXPECT_EQ(repo.mostInFlight(), 8);
    repo.release();
    const auto r = answer.get();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->size(), 10u);
    EXPECT_EQ(repo.requests().size(), 20u);
    EXPECT_LE(repo.connections(), 8u);
}

}  // namespace
}  // namespace dravna::test
