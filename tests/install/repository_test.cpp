/*
 * Tests dependency resolution and record fetching against a local fake repository. resolve fetches
 * the root's record and walks its dependencies depth first. It reports each first visit through a
 * callback and returns the packages with dependencies before dependents. The tests cover the
 * order, the reported lines, request counts, a depth limit, stopping at the first error, and
 * fetching ahead with at most eight requests in flight. fetchPackage tests cover name checks,
 * percent-encoding, reading the first JSON value, retries on 429 and 503, and errors wrapped with
 * the package name.
 */
#include "install/repository.h"

#include <httplib.h>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "fake_repo.h"

namespace dravna::test {
namespace {

// Each test gets a fresh fake repository and the list of lines resolve reported.
class ResolveTest : public ::testing::Test {
protected:
    // Splits the name at its first dash into namespace and name and publishes version 1.0.0 with
    // the given dependency strings.
    void add(const std::string& fullName, std::vector<std::string> deps) {
        const auto dash = fullName.find('-');
        repo.add({fullName.substr(0, dash), fullName.substr(dash + 1), "1.0.0", std::move(deps), ""});
    }
    Result<std::vector<tsPackage>> run(const std::string& name) {
        return resolve(packageClient(), repo.origin(), name, [&](const std::string& line) { checks.push_back(line); });
    }
    // A chain Ns-L0 -> Ns-L1 -> ... -> Ns-Ln.
    void addChain(int n) {
        for (int i = 0; i <= n; ++i) {
            std::vector<std::string> deps;
            if (i < n) deps.push_back("Ns-L" + std::to_string(i + 1) + "-1.0.0");
            repo.add({"Ns", "L" + std::to_string(i), "1.0.0", deps, ""});
        }
    }
    static std::vector<std::string> names(const std::vector<tsPackage>& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.Namespace + "-" + p.Name);
        return out;
    }

    FakeRepo repo;
    std::vector<std::string> checks;
};

// Ns-D is named by both B and C but checked and fetched once. C-2.0.0 finds the 1.0.0 record,
// since the version suffix is dropped before the lookup. The lines follow first visits, A B D C E,
// while the list is post-order, D B E C A.
TEST_F(ResolveTest, ListsDependenciesInPostOrderFetchingEachOnce) {
    add("Ns-A", {"Ns-B-1.0.0", "Ns-C-2.0.0"});
    add("Ns-B", {"Ns-D-1.0.0"});
    add("Ns-C", {"Ns-D-1.0.0", "Ns-E-1.0.0"});
    add("Ns-D", {});
    add("Ns-E", {});
    auto list = run("Ns-A");
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ns-D", "Ns-B", "Ns-E", "Ns-C", "Ns-A"}));
    EXPECT_EQ(checks, (std::vector<std::string>{"Проверяю Ns-A", "Проверяю Ns-B", "Проверяю Ns-D", "Проверяю Ns-C",
                                                "Проверяю Ns-E"}));
    EXPECT_EQ(repo.requests().size(), 5u);
    // The root's download address comes from its fetched record.
    EXPECT_EQ(list->back().Latest.DownloadURL, repo.archiveUrl("Ns-A"));
}

// A's dependency on itself and B's on A both hit already visited names, so two records are fetched
// and each package listed once.
TEST_F(ResolveTest, CyclesAndSelfDependenciesEndAtTheVisitedSet) {
    add("Ns-A", {"Ns-A-1.0.0", "Ns-B-1.0.0"});
    add("Ns-B", {"Ns-A-1.0.0"});
    auto list = run("Ns-A");
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ns-B", "Ns-A"}));
    EXPECT_EQ(repo.requests().size(), 2u);
}

// Three spellings collapse to the first seen, Ns-mod, which is checked and requested as written.
// The list uses the names from the fetched records.
TEST_F(ResolveTest, NamesDifferingInLetterCaseAreOnePackage) {
    add("Ns-A", {"Ns-mod-1.0.0", "Ns-Mod-1.0.0", "NS-MOD-2.0.0"});
    add("Ns-Mod", {});
    auto list = run("ns-a");
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ns-Mod", "Ns-A"}));
    EXPECT_EQ(checks, (std::vector<std::string>{"Проверяю ns-a", "Проверяю Ns-mod"}));
    EXPECT_EQ(repo.requests(),
              (std::vector<std::string>{"/api/experimental/package/ns/a/", "/api/experimental/package/Ns/mod/"}));
}

// The root is level 0, so a chain to L12 is twelve levels deep; all thirteen resolve, deepest
// first.
TEST_F(ResolveTest, TwelveLevelsBelowTheRequestResolve) {
    addChain(12);
    auto list = run("Ns-L0");
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(list->size(), 13u);
    EXPECT_EQ(names(*list).front(), "Ns-L12");
}

// L13 is one level past the limit: L0 to L12 are checked and fetched, thirteen each, and the error
// names L13 without asking for it.
TEST_F(ResolveTest, AThirteenthLevelFailsWithoutFetchingIt) {
    addChain(13);
    auto list = run("Ns-L0");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message(), "слишком глубокая цепочка зависимостей у Ns-L13");
    EXPECT_EQ(checks.size(), 13u);
    EXPECT_EQ(checks.back(), "Проверяю Ns-L12");
    EXPECT_EQ(repo.requests().size(), 13u);
}

// Ns-Missing is checked before Ns-B and its failure ends the walk. It comes back prefixed with the
// package name, with the repository's bare error kept as the cause.
TEST_F(ResolveTest, FirstErrorEndsTheResolution) {
    add("Ns-A", {"Ns-Missing-1.0.0", "Ns-B-1.0.0"});
    add("Ns-B", {});
    auto list = run("Ns-A");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message(), "пакет Ns-Missing: такого мода нет в репозитории");
    ASSERT_NE(list.error().cause(), nullptr);
    EXPECT_EQ(list.error().cause()->message(), "такого мода нет в репозитории");
    EXPECT_EQ(checks, (std::vector<std::string>{"Проверяю Ns-A", "Проверяю Ns-Missing"}));
    // Ns-B may have been fetched ahead; nothing else is asked for.
    auto asked = repo.requests();
    std::sort(asked.begin(), asked.end());
    // Dropping any request for Ns-B leaves exactly A and Missing, whether or not B was fetched
    // ahead.
    asked.erase(std::remove(asked.begin(), asked.end(), "/api/experimental/package/Ns/B/"), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/api/experimental/package/Ns/A/", "/api/experimental/package/Ns/Missing/"}));
}

// The worked examples again, with records arriving in a different order from
// the one the walk needs them in: the lines, the list and the requests stay
// those of the one-by-one walk.
TEST_F(ResolveTest, RecordsArrivingOutOfOrderChangeNothing) {
    struct Case {
        std::string root;
        std::map<std::string, std::vector<std::string>> deps;
        std::vector<std::string> checks, list;  // list empty: fails with `error`
        std::string error;
        size_t refetched = 0;  // records fetched ahead under a spelling the walk did not use
    };
    const std::vector<Case> cases{
        {"Ns-A",
         {{"Ns-A", {"Ns-B-1.0.0", "Ns-C-2.0.0"}}, {"Ns-B", {"Ns-D-1.0.0"}}, {"Ns-C", {"Ns-D-1.0.0", "Ns-E-1.0.0"}},
          {"Ns-D", {}}, {"Ns-E", {}}},
         {"Ns-A", "Ns-B", "Ns-D", "Ns-C", "Ns-E"},
         {"Ns-D", "Ns-B", "Ns-E", "Ns-C", "Ns-A"},
         ""},
        {"Ns-A", {{"Ns-A", {"Ns-A-1.0.0", "Ns-B-1.0.0"}}, {"Ns-B", {"Ns-A-1.0.0", "Ns-C-1.0.0"}}, {"Ns-C", {"Ns-B-1.0.0"}}},
         {"Ns-A", "Ns-B", "Ns-C"},
         {"Ns-C", "Ns-B", "Ns-A"},
         ""},
        // Ns-Mod is reached through Ns-B first, though Ns-C, whose record
        // comes first, names it in another spelling: the walk asks again.
        {"Ns-A",
         {{"Ns-A", {"Ns-B-1.0.0", "Ns-C-1.0.0"}}, {"Ns-B", {"Ns-Mod-1.0.0"}}, {"Ns-C", {"NS-MOD-1.0.0"}},
          {"Ns-Mod", {}}},
         {"Ns-A", "Ns-B", "Ns-Mod", "Ns-C"},
         {"Ns-Mod", "Ns-B", "Ns-C", "Ns-A"},
         "",
         1},
        // A failure on the second level while its sibling is still on its way.
        {"Ns-A",
         {{"Ns-A", {"Ns-B-1.0.0", "Ns-Slow-1.0.0"}}, {"Ns-B", {"Ns-Missing-1.0.0", "Ns-E-1.0.0"}}, {"Ns-Slow", {}},
          {"Ns-E", {}}},
         {"Ns-A", "Ns-B", "Ns-Missing"},
         {},
         "пакет Ns-Missing: такого мода нет в репозитории"},
    };
    for (const auto& c : cases) {
        // The last expected line names each case in the trace.
        SCOPED_TRACE(c.checks.back());
        FakeRepo fresh;
        int n = 0;
        for (const auto& [name, deps] : c.deps) {
            const auto dash = name.find('-');
            fresh.add({name.substr(0, dash), name.substr(dash + 1), "1.0.0", deps, ""});
            // Later names answer sooner; Ns-Slow takes longer than the whole walk.
            fresh.slowRecord(name, std::chrono::milliseconds(name == "Ns-Slow" ? 5000 : 60 - 15 * n++));
        }
        std::vector<std::string> lines;
        const auto start = std::chrono::steady_clock::now();
        auto list = resolve(packageClient(), fresh.origin(), c.root, [&](const std::string& l) { lines.push_back(l); });
        std::vector<std::string> expected;
        for (const auto& name : c.checks) expected.push_back("Проверяю " + name);
        EXPECT_EQ(lines, expected);
        if (c.error.empty()) {
            ASSERT_TRUE(list) << list.error().message();
            EXPECT_EQ(names(*list), c.list);
            // At least one request per check, and at most one more per record fetched ahead under
            // a spelling the walk did not use.
            EXPECT_LE(fresh.requests().size(), c.checks.size() + c.refetched);
            EXPECT_GE(fresh.requests().size(), c.checks.size());
        } else {
            ASSERT_FALSE(list);
            EXPECT_EQ(list.error().message(), c.error);
            // The record still on its way is given up, not waited for.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        }
    }
}

// Thirty leaves, each answering after 30 ms: all 31 records are fetched once, and more than one
// request overlaps, but never more than eight.
TEST_F(ResolveTest, FetchesAheadWithAtMostEightRequestsOverAtMostEightConnections) {
    std::vector<std::string> deps;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "Ns-D" + std::to_string(i);
        deps.push_back(name + "-1.0.0");
        add(name, {});
        repo.slowRecord(name, std::chrono::milliseconds(30));
    }
    add("Ns-A", deps);
    auto list = run("Ns-A");
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(list->size(), 31u);
    EXPECT_EQ(checks.size(), 31u);
    EXPECT_EQ(repo.requests().size(), 31u);
    EXPECT_GT(repo.mostInFlight(), 1);
    EXPECT_LE(repo.mostInFlight(), 8);
    EXPECT_LE(repo.connections(), 8u);
}

TEST_F(ResolveTest, OnlyAThreePartVersionSuffixIsRemoved) {
    add("Ns-A", {"Ns-Mod-1.2", "Ns-Other-1.2.3.4"});
    auto list = run("Ns-A");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message(), "пакет Ns-Mod-1.2: такого мода нет в репозитории");
    // Ns-Other-1.2.3.4 may have been fetched ahead, under its whole name too.
    const auto asked = repo.requests();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/api/experimental/package/Ns/Mod-1.2/"), asked.end());
    for (const auto& path : asked) EXPECT_NE(path, "/api/experimental/package/Ns/Other/");
}

// No dash, a leading dash, an empty name, and quotes, backslashes or newlines are each refused
// without a request; the message quotes the name with those characters escaped.
TEST(FetchPackage, RefusesNamesWithoutANamespaceBeforeAnyRequest) {
    FakeRepo repo;
    for (const std::string& name : std::vector<std::string>{"NoDash", "-Lead", "", "Bad\"\\\n"}) {
        auto p = fetchPackage(packageClient(), repo.origin(), name);
        ASSERT_FALSE(p) << name;
        EXPECT_EQ(p.error().message(), "неверное имя пакета " + quoteText(name));
    }
    EXPECT_EQ(fetchPackage(packageClient(), repo.origin(), "Bad\"\\\n").error().message(),
              "неверное имя пакета \"Bad\\\"\\\\\\n\"");
    EXPECT_TRUE(repo.requests().empty());
}

// Ns- has a namespace but an empty name, which is requested as an empty path segment rather than
// refused.
TEST(FetchPackage, AnEmptyNameIsSentAsAnEmptySegment) {
    FakeRepo repo;
    (void)fetchPackage(packageClient(), repo.origin(), "Ns-");
    EXPECT_EQ(repo.requests(), (std::vector<std::string>{"/api/experimental/package/Ns//"}));
}

// Junk follows the record, yet its first JSON value decodes, and the absent dependencies read as
// an empty list.
TEST(FetchPackage, ReadsOnlyTheFirstJsonValue) {
    FakeRepo repo;
    repo.rawRecord("Ns-A", R"({"namespace":"Ns","name":"A","latest":{"version_number":"2.1.0"}} trailing junk)");
    auto p = fetchPackage(packageClient(), repo.origin(), "Ns-A");
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(p->Latest.Version, "2.1.0");
    EXPECT_TRUE(p->Latest.Dependencies.empty());
}

// A record that is not a package record names the package, with the JSON
// reader's error as the cause.
TEST(FetchPackage, ARecordThatDoesNotDecodeNamesThePackage) {
    FakeRepo repo;
    // A has a string where the dependency list belongs and B's body is not JSON; both fail the
    // same way.
    repo.rawRecord("Ns-A", R"({"namespace":"Ns","latest":{"dependencies":"not a list"}})");
    repo.rawRecord("Ns-B", "<html>");
    for (const std::string name : {"Ns-A", "Ns-B"}) {
        auto p = fetchPackage(packageClient(), repo.origin(), name);
        ASSERT_FALSE(p);
        ASSERT_NE(p.error().cause(), nullptr);
        EXPECT_EQ(p.error().message(), "пакет " + name + ": " + p.error().cause()->message());
        EXPECT_TRUE(p.error().cause()->message().starts_with("неверный JSON")) << p.error().message();
    }
}

// Names go into the record's address as single path segments.
TEST(FetchPackage, NamesArePercentEncodedInTheAddress) {
    LoopbackServer server;
    std::mutex mu;
    std::vector<std::string> asked;  // as sent, before any decoding
    // Records each target as sent and answers 404; only the addresses matter.
    server.server().Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        asked.push_back(req.target);
        res.status = 404;
    });
    server.start();
    const struct {
        std::string name, path;
    } cases[] = {
        {"Ns-A/../../x", "/api/experimental/package/Ns/A%2F..%2F..%2Fx/"},
        {"Ns-..", "/api/experimental/package/Ns/%2E%2E/"},
        {"N s-Mod?x=1#y", "/api/experimental/package/N%20s/Mod%3Fx%3D1%23y/"},
        {"Ns-Мод", "/api/experimental/package/Ns/%D0%9C%D0%BE%D0%B4/"},
    };
    for (const auto& c : cases) (void)fetchPackage(packageClient(), server.url(), c.name);
    ASSERT_EQ(asked.size(), std::size(cases));
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], cases[i].path) << cases[i].name;
}

// A 429 (or a 503 saying when) is asked again after Retry-After, else after
// the client's pauses, at most three times.
TEST(FetchPackage, WaitsOutATooManyRequestsAnswer) {
    LoopbackServer server;
    std::atomic<int> refusals = 0, asked = 0;
    std::string retryAfter;
    int status = 429;
    server.server().Get(R"(/api/experimental/package/Ns/A/)", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        // The counter drops on each request, so the first refusals requests are refused and the
        // next succeeds.
        if (refusals-- > 0) {
            res.status = status;
            if (!retryAfter.empty()) res.set_header("Retry-After", retryAfter);
            return;
        }
        res.set_content(R"({"namespace":"Ns","name":"A","latest":{"version_number":"1.0.0"}})", "application/json");
    });
    server.start();
    HttpClient client = catalogueClient();
    // Pauses of 10, 20 and 40 ms add up to 70 ms, the least time three retries without Retry-After
    // take.
    client.politePauses = {std::chrono::milliseconds(10), std::chrono::milliseconds(20), std::chrono::milliseconds(40)};
    const struct {
        int status, refusals;
        std::string retryAfter;
        bool ok;
        int asked;
        std::chrono::milliseconds atLeast;
    } cases[] = {
        {429, 3, "", true, 4, std::chrono::milliseconds(70)},
        {429, 4, "", false, 4, std::chrono::milliseconds(70)},
        {429, 1, "1", true, 2, std::chrono::milliseconds(1000)},
        {503, 1, "1", true, 2, std::chrono::milliseconds(1000)},
        {503, 1, "", false, 1, std::chrono::milliseconds(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " x" + std::to_string(c.refusals) + " Retry-After " + c.retryAfter);
        status = c.status;
        refusals = c.refusals;
        retryAfter = c.retryAfter;
        asked = 0;
        const auto begun = std::chrono::steady_clock::now();
        auto p = fetchPackage(client, server.url(), "Ns-A");
        EXPECT_EQ(bool(p), c.ok) << (p ? "" : p.error().message());
        if (!p) {
            // A refusal that is not retried or outlasted fails with the package name and the
            // status code.
            EXPECT_EQ(p.error().message(), "пакет Ns-A: сервер ответил " + std::to_string(c.status));
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_GE(std::chrono::steady_clock::now() - begun, c.atLeast);
    }
}

TEST(FetchPackage, WrapsAConnectionFailureWithTheName) {
    std::string origin;
    {
        // The server is started and destroyed within the scope, leaving an address where nothing
        // listens.
        LoopbackServer gone;
        gone.start();
        origin = gone.url();
    }
    auto p = fetchPackage(packageClient(), origin, "Ns-A");
    ASSERT_FALSE(p);
    ASSERT_NE(p.error().cause(), nullptr);
    // The connection error is kept as the cause and its message repeated after the package name.
    EXPECT_EQ(p.error().message(), "пакет Ns-A: " + p.error().cause()->message());
}

}  // namespace
}  // namespace dravna::test
