/*
 * Exercises install and uninstall end to end through the real program. A loopback HTTP server
 * serves the game catalogue, the package metadata and zip archives built in memory. Environment
 * variables point the program at that server and at Cyrillic roaming and temporary folders. A
 * HarnessSession drives the program with JSON lines, and each request waits for the result it
 * depends on: the game list comes first, then the folder choice, then Install and Uninstall. The
 * test then checks the files on disk and that no output line carried an error.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <zip.h>

#include "base/files.h"
#include "base/json.h"
#include "platform/paths.h"
#include "support/test_support.h"
#include "windows/harness_session.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// A zip archive made in memory with libzip from (entry name, content) pairs.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The archive is written to a file in a temporary folder and read back as bytes, since
    // zip_open works on a path.
    test::TempDir dir;
    const std::string path = dir / "a.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // When the open fails, an empty string is returned, which the ASSERT_FALSE on modZip catches.
    if (!archive) return {};
    for (const auto& [name, content] : entries) {
        // The final 0 tells libzip not to free the buffer; the content strings stay alive in
        // entries until zip_close reads them.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // Entries are written out only when the archive is closed, so the file is read after this
    // call.
    zip_close(archive);
    return test::readText(path);
}

// Builds the metadata JSON for one package with a single latest version 1.0.0 whose download_url
// is url/zips/ns-name.zip, the path the zip route serves. The dependency list is spliced in raw,
// so callers pass quoted JSON strings, or an empty string for none. Example: ns Lib and name Core
// give a URL ending in /zips/Lib-Core.zip.
std::string package(const std::string& url, const std::string& ns, const std::string& name,
                    const std::string& dependencies) {
    return R"({"namespace":")" + ns + R"(","name":")" + name + R"(","latest":{"version_number":"1.0.0","download_url":")" +
           url + "/zips/" + ns + "-" + name + R"(.zip","dependencies":[)" + dependencies + "]}}";
}

// Catalogue and package repository on loopback; the game folder picked by the
// user under a Cyrillic path; a mod with one dependency installed and removed
// by the real program, which writes through the Windows file APIs.
TEST(WindowsInstall, WholeInstallAndRemovalThroughDravnaCall) {
    test::LoopbackServer server;
    const std::string dll = "MZ mod", dependencyDll = "MZ library";
    const std::string modZip = zipOf({{"manifest.json", "{}"}, {"CoolMod.dll", dll}});
    const std::string libZip = zipOf({{"manifest.json", "{}"}, {"plugins/LibCore.dll", dependencyDll}});
    ASSERT_FALSE(modZip.empty());
    server.server().Get("/api/games.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"([{"id":"valheim","name":"Valheim","steamId":"","steamFolder":"Valheim","exe":["valheim.exe"],
            "supported":true,"installRules":[{"route":"BepInEx/plugins","ext":[".dll"],"tracking":"subdir","isDefault":true}],
            "modloaders":[]}])", "application/json");
    });
    // Only Author/Cool_Mod, which depends on Lib-Core-2.0.0, and Lib/Core, which has no
    // dependencies, get an answer; every other package gets a 404.
    server.server().Get(R"(/api/experimental/package/(\w+)/([\w-]+)/)", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string ns = req.matches[1], name = req.matches[2];
        if (ns == "Author" && name == "Cool_Mod")
            res.set_content(package(server.url(), ns, name, R"("Lib-Core-2.0.0")"), "application/json");
        else if (ns == "Lib" && name == "Core")
            res.set_content(package(server.url(), ns, name, ""), "application/json");
        else
            res.status = 404;
    });
    // Any archive name other than Author-Cool_Mod gets the library zip, so Lib-Core.zip is served
    // libZip.
    server.server().Get(R"(/zips/([\w-]+)\.zip)", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.matches[1] == "Author-Cool_Mod" ? modZip : libZip, "application/zip");
    });
    server.start();

    test::TempDir dir;
    const std::string game = windowsJoin({dir.path(), "Игры Steam", "Valheim"});
    const std::string temp = windowsJoin({dir.path(), "Временные"});
    ASSERT_TRUE(makeDirs(game));
    ASSERT_TRUE(makeDirs(temp));
    ASSERT_TRUE(writeFileAtomic(windowsJoin({game, "valheim.exe"}), "MZ"));
    // The child inherits this process's environment, so these are set before the session starts;
    // they place its roaming and temporary folders inside the test folder and point it at the
    // loopback server.
    test::ScopedVariable appData(L"AppData", fsPath(windowsJoin({dir.path(), "Роуминг"})).native());
    test::ScopedVariable tmp(L"TMP", fsPath(temp).native());
    test::ScopedVariable api(L"DRAVNA_API", fsPath(server.url() + "/api").native());
    test::ScopedVariable repo(L"DRAVNA_REPO", fsPath(server.url()).native());

    test::HarnessSession call;
    ASSERT_TRUE(call.started());
    call.send(R"({"id":1,"call":"Games"})");
    ASSERT_NE(call.waitForLine(R"({"id":1,"result")"), "");
    // The folder answer is sent ahead of ChooseFolder, so it is already waiting when that call
    // asks for a folder.
    call.send(R"({"shell":"folder","answer":)" + encodeJson(game) + "}");
    call.send(R"({"id":2,"call":"ChooseFolder","args":["valheim"]})");
    ASSERT_NE(call.waitForLine(R"({"id":2,"result")"), "");
    call.send(R"({"id":3,"call":"Install","args":["valheim","Author-Cool_Mod"]})");
    // Waiting on the id prefix alone also catches an error reply. The result lists the dependency
    // Lib-Core before the mod that needs it.
    EXPECT_EQ(call.waitForLine(R"({"id":3,)"), R"({"id":3,"result":["Lib-Core","Author-Cool_Mod"]})");

    EXPECT_EQ(readFile(windowsJoin({game, "BepInEx", "plugins", "Author-Cool_Mod", "CoolMod.dll"})).value_or(""), dll);
    EXPECT_EQ(readFile(windowsJoin({game, "BepInEx", "plugins", "Lib-Core", "LibCore.dll"})).value_or(""), dependencyDll);
    EXPECT_TRUE(isRegularEntry(windowsJoin({game, "BepInEx", "dravna.json"})));
    EXPECT_TRUE(fs::is_empty(fsPath(temp))) << "the temporary archives are deleted";

    call.send(R"({"id":4,"call":"Uninstall","args":["valheim","Author-Cool_Mod"]})");
    EXPECT_EQ(call.waitForLine(R"({"id":4,)"), R"({"id":4,"result":null})");
    // finish closes the input and waits for the exit, so every output line is collected before the
    // lines are scanned for errors.
    const auto all = call.finish();
    EXPECT_FALSE(isRegularEntry(windowsJoin({game, "BepInEx", "plugins", "Author-Cool_Mod", "CoolMod.dll"})));
    // Removing the mod leaves its dependency installed.
    EXPECT_TRUE(isRegularEntry(windowsJoin({game, "BepInEx", "plugins", "Lib-Core", "LibCore.dll"})));
    for (const auto& line : all) EXPECT_EQ(line.find("\"error\""), std::string::npos) << line;
}

}  // namespace
}  // namespace dravna
