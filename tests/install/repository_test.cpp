#include "install/repository.h"

#include <gtest/gtest.h>

#include "fake_repo.h"

namespace dravna::test {
namespace {

class ResolveTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(list->back().Latest.DownloadURL, repo.archiveUrl("Ns-A"));
}

TEST_F(ResolveTest, CyclesAndSelfDependenciesEndAtTheVisitedSet) {
    add("Ns-A", {"Ns-A-1.0.0", "Ns-B-1.0.0"});
    add("Ns-B", {"Ns-A-1.0.0"});
    auto list = run("Ns-A");
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Ns-B", "Ns-A"}));
    EXPECT_EQ(repo.requests().size(), 2u);
}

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

TEST_F(ResolveTest, TwelveLevelsBelowTheRequestResolve) {
    addChain(12);
    auto list = run("Ns-L0");
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(list->size(), 13u);
    EXPECT_EQ(names(*list).front(), "Ns-L12");
}

TEST_F(ResolveTest, AThirteenthLevelFailsWithoutFetchingIt) {
    addChain(13);
    auto list = run("Ns-L0");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message(), "слишком глубокая цепочка зависимостей у Ns-L13");
    EXPECT_EQ(checks.size(), 13u);
    EXPECT_EQ(checks.back(), "Проверяю Ns-L12");
    EXPECT_EQ(repo.requests().size(), 13u);
}

TEST_F(ResolveTest, FirstErrorEndsTheResolution) {
    add("Ns-A", {"Ns-Missing-1.0.0", "Ns-B-1.0.0"});
    add("Ns-B", {});
    auto list = run("Ns-A");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message(), "пакет Ns-Missing: сервер ответил 404");
    ASSERT_NE(list.error().cause(), nullptr);
    EXPECT_EQ(list.error().cause()->message(), "сервер ответил 404");
    EXPECT_EQ(repo.requests().size(), 2u);  // Ns-B is never asked for
}

TEST_F(ResolveTest, OnlyAThreePartVersionSuffixIsRemoved) {
    add("Ns-A", {"Ns-Mod-1.2", "Ns-Other-1.2.3.4"});
    auto list = run("Ns-A");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message(), "пакет Ns-Mod-1.2: сервер ответил 404");
    EXPECT_EQ(repo.requests().back(), "/api/experimental/package/Ns/Mod-1.2/");
}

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

TEST(FetchPackage, AnEmptyNameIsSentAsAnEmptySegment) {
    FakeRepo repo;
    (void)fetchPackage(packageClient(), repo.origin(), "Ns-");
    EXPECT_EQ(repo.requests(), (std::vector<std::string>{"/api/experimental/package/Ns//"}));
}

TEST(FetchPackage, ReadsOnlyTheFirstJsonValue) {
    FakeRepo repo;
    repo.rawRecord("Ns-A", R"({"namespace":"Ns","name":"A","latest":{"version_number":"2.1.0"}} trailing junk)");
    auto p = fetchPackage(packageClient(), repo.origin(), "Ns-A");
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(p->Latest.Version, "2.1.0");
    EXPECT_TRUE(p->Latest.Dependencies.empty());
}

TEST(FetchPackage, PassesTheJsonReadersErrorUnwrapped) {
    FakeRepo repo;
    repo.rawRecord("Ns-A", R"({"namespace":"Ns","latest":{"dependencies":"not a list"}})");
    repo.rawRecord("Ns-B", "<html>");
    for (const std::string name : {"Ns-A", "Ns-B"}) {
        auto p = fetchPackage(packageClient(), repo.origin(), name);
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error().cause(), nullptr);
        EXPECT_FALSE(p.error().message().starts_with("пакет")) << p.error().message();
    }
}

TEST(FetchPackage, WrapsAConnectionFailureWithTheName) {
    std::string origin;
    {
        LoopbackServer gone;
        gone.start();
        origin = gone.url();
    }
    auto p = fetchPackage(packageClient(), origin, "Ns-A");
    ASSERT_FALSE(p);
    ASSERT_NE(p.error().cause(), nullptr);
    EXPECT_EQ(p.error().message(), "пакет Ns-A: " + p.error().cause()->message());
}

}  // namespace
}  // namespace dravna::test
