// The WebView2 installer: https redirects only, a folder of its own, and it
// runs only with Microsoft's valid signature; otherwise the download page
// opens. The world (download, signature checker, runner, browser) is faked;
// the real signature checker meets an unsigned file.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "shells/webview2/authenticode.h"
#include "shells/webview2/runtime_setup.h"
#include "support/test_support.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// Each case gives a redirect target, the number of requests made so far, and whether
// checkRuntimeRedirect should yield a value. The upper-case HTTPS case passes, so the scheme check
// ignores case. Plain http, file, ftp and scheme-relative targets are refused. An https target is
// still refused on the eleventh request, so the request limit lies between 3 and 11.
TEST(RuntimeRedirect, FollowsHttpsOnlyAndNotForever) {
    const std::tuple<const char*, int, bool> cases[] = {
        {"https://download.microsoft.com/x/MicrosoftEdgeWebview2Setup.exe", 1, true},
        {"HTTPS://msedge.sf.dl.delivery.mp.microsoft.com/x.exe", 3, true},
        {"http://download.microsoft.com/x.exe", 1, false},
        {"file:///C:/windows/system32/calc.exe", 1, false},
        {"ftp://example.com/x.exe", 1, false},
        {"//example.com/x.exe", 1, false},
        {"https://download.microsoft.com/x.exe", 11, false},
    };
    for (const auto& [target, requests, allowed] : cases)
        EXPECT_EQ(checkRuntimeRedirect(target, requests).has_value(), allowed) << target << " after " << requests;
}

// What the faked world saw.
struct Seen {
    // Each vector records, in call order, the path or address passed to that step. Tests use them
    // to count how often a step ran and to see which file it touched.
    std::vector<std::string> downloaded, checked, ran, opened;
};

// The results returned by the download and signer steps are fields, so a case can replace them.
// The defaults are a successful download and the expected signer.
struct Fakes {
    Result<void> download = {};
    Result<std::string> signer = std::string(kRuntimeSigner);
    Seen seen;

    // The lambdas capture this, so the Fakes object must outlive the returned installer and every
    // call through it. The download step writes the file only when it succeeds. The run step
    // checks that the file holds exactly those bytes, which shows that the file executed is the
    // one just downloaded.
    RuntimeInstaller installer() {
        return {
            .download = [this](const std::string& path) -> Result<void> {
                seen.downloaded.push_back(path);
                if (!download) return download;
                test::writeText(path, "MZ installer");
                return {};
            },
            .signer = [this](const std::string& path) {
                seen.checked.push_back(path);
                return signer;
            },
            .run = [this](const std::string& path) -> Result<DWORD> {
                seen.ran.push_back(path);
                EXPECT_EQ(test::readText(path), "MZ installer");
                return DWORD(0);
            },
            .openPage = [this](std::string_view address) { seen.opened.emplace_back(address); },
        };
    }
};

TEST(RuntimeInstall, RunsOnlyWhatMicrosoftSignedAndElseOpensTheDownloadPage) {
    struct Case {
        const char* name;
        Result<void> download;
        Result<std::string> signer;
        bool runs;
        const char* error;
    };
    // The second case adds only a suffix to the accepted signer's name, so acceptance must be an
    // exact match, not a prefix match. In the last case the download fails, so the signer result
    // is never reached.
    const Case cases[] = {
        {"signed by Microsoft", {}, std::string("Microsoft Corporation"), true, ""},
        {"signed by someone else", {}, std::string("Microsoft Corporation Ltd"), false,
         "его подписал «Microsoft Corporation Ltd», а не Microsoft"},
        {"no valid signature", {}, fail("подпись файла не подтверждена (код 0x800B0100)"), false,
         "установщик WebView2 не запущен: подпись файла не подтверждена"},
        {"the download failed", fail("переадресация не по https: http://x"), std::string("Microsoft Corporation"),
         false, "переадресация не по https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir temp;
        Fakes fakes{.download = c.download, .signer = c.signer};
        // The temporary directory is the parent folder that installRuntime works under. The checks
        // below expect one new subfolder there that is removed before the call returns.
        auto installed = installRuntime(fakes.installer(), temp.path());
        EXPECT_EQ(installed.has_value(), c.runs) << (installed ? "" : installed.error().message());
        EXPECT_EQ(fakes.seen.ran.size(), c.runs ? 1u : 0u);
        if (!c.runs) {
            EXPECT_NE(installed.error().message().find(c.error), std::string::npos) << installed.error().message();
            EXPECT_NE(installed.error().message().find("страница загрузки WebView2 открыта в браузере"),
                      std::string::npos);
            // Every refused case, whatever the cause, opens exactly one page, and it is
            // kRuntimeDownloadPage.
            EXPECT_EQ(fakes.seen.opened, std::vector<std::string>{std::string(kRuntimeDownloadPage)});
        } else {
            EXPECT_TRUE(fakes.seen.opened.empty());
        }
        // A new folder of its own under the temporary folder, gone afterwards.
        ASSERT_EQ(fakes.seen.downloaded.size(), 1u);
        // Even a failed download is attempted exactly once, so these folder checks hold for every
        // case.
        const fs::path file = fsPath(fakes.seen.downloaded[0]);
        EXPECT_EQ(file.filename(), "MicrosoftEdgeWebview2Setup.exe");
        EXPECT_EQ(file.parent_path().parent_path(), fsPath(temp.path()));
        EXPECT_TRUE(file.parent_path().filename().native().starts_with(L"Dravna-WebView2-"));
        // The per-run folder no longer exists after installRuntime returns, whether the install
        // succeeded or failed.
        EXPECT_FALSE(fs::exists(file.parent_path()));
    }
}

// A file placed in advance under the installer's name in the parent folder must neither run nor be
// overwritten. Two runs under the same parent must each use a fresh subfolder.
TEST(RuntimeInstall, EachRunGetsAFolderNobodyPreparedForIt) {
    test::TempDir temp;
    // A file waiting under the old fixed name is never what runs.
    test::writeText(temp / "MicrosoftEdgeWebview2Setup.exe", "planted");
    Fakes fakes;
    ASSERT_TRUE(installRuntime(fakes.installer(), temp.path()));
    ASSERT_TRUE(installRuntime(fakes.installer(), temp.path()));
    ASSERT_EQ(fakes.seen.ran.size(), 2u);
    // Different subfolders on each run mean no one can know the path in advance and fill it first.
    EXPECT_NE(fsPath(fakes.seen.ran[0]).parent_path(), fsPath(fakes.seen.ran[1]).parent_path());
    EXPECT_NE(fsPath(fakes.seen.ran[0]), fsPath(temp / "MicrosoftEdgeWebview2Setup.exe"));
    // The planted file keeps its content, so the installer never wrote to that path.
    EXPECT_EQ(test::readText(temp / "MicrosoftEdgeWebview2Setup.exe"), "planted");
}

TEST(Authenticode, AnUnsignedOrMissingFileHasNoSigner) {
    test::TempDir temp;
    const fs::path copy = fsPath(temp / "unsigned.exe");
    // A copy of a program built for the tests serves as an executable without a signature. The
    // second path below names a file that is never created.
    fs::copy_file(test::builtProgram(DRAVNA_PROGRAM), copy);
    for (const std::string& path : {utf8Path(copy), temp / "missing.exe"}) {
        auto signer = authenticodeSigner(path);
        // gtest evaluates the streamed message only when the expectation fails. The dereference of
        // signer therefore runs only when it holds a value.
        EXPECT_FALSE(signer) << path << " signed by " << *signer;
    }
}

}  // namespace
}  // namespace dravna
