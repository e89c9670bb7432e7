// BepInEx's log read into a report: composed logs in the documented form of
// BepInEx 5 and 6, with every problem kind and every oddity a file may have.

#include <gtest/gtest.h>

#include "bepinex/log_report.h"
#include "base/json.h"
#include "base/utf8.h"
#include "support/test_support.h"

namespace dravna {
namespace {

using namespace std::string_literals;
using test::readText;
using test::writeText;

// Records joined with the given ending, as BepInEx's WriteLine writes them.
std::string log(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    // Every line, the last included, is followed by the ending, so each composed log ends with a
    // terminator.
    std::string out;
    for (const auto& line : lines) out += line + end;
    return out;
}

// Only the two "Loading [...]" records count toward loaded plugins, not the "3 plugins to load"
// line, which is why a healthy run reports loaded 2.
const std::vector<std::string> kStart5 = {
    "[Message:   BepInEx] BepInEx 5.4.23.2 - Frostline (02.03.2026 11:08:54)",
    "[Info   :   BepInEx] Running under Unity v2022.3.21.4718305",
    "[Message:   BepInEx] Preloader started",
    "[Message:   BepInEx] Preloader finished",
    "[Message:   BepInEx] Chainloader ready",
    "[Message:   BepInEx] Chainloader started",
    "[Info   :   BepInEx] 3 plugins to load",
    "[Info   :   BepInEx] Loading [Aurora Tweaks 1.4.2]",
    "[Info   :Aurora Tweaks] ready",
    "[Info   :   BepInEx] Loading [Lighting Lib 1.8.3]",
};
// The record that a healthy BepInEx 5 run expects to mark the chainloader as started.
const std::string kComplete5 = "[Message:   BepInEx] Chainloader startup complete";

// A BepInEx 6 start whose version comes from the Preloader header, with one Loading record, hence
// loaded 1.
const std::vector<std::string> kStart6 = {
    "[Message: Preloader] BepInEx 6.0.0-be.668 - People Playground",
    "[Message: Preloader] Built from commit 1234abcd",
    "[Info   :   BepInEx] System platform: Windows 10 (Wine 10.0) 64-bit",
    "[Message:   BepInEx] Chainloader initialized",
    "[Info   :   BepInEx] Loading [Ragdoll Kit 2.1.0]",
};

// The list is taken by value, so the shared constants are never changed.
std::vector<std::string> with(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The report in one line: what the table compares.
std::string summary(const GameReport& r) {
    // An empty Version leaves two spaces, as in "not started  loaded 0". A patcher has no version,
    // so it shows as [].
    std::string s = (r.Started ? "started " : "not started ") + r.Version + " loaded " + std::to_string(r.Loaded);
    for (const auto& p : r.Problems) {
        s += " | " + p.Kind + " [" + p.Plugin + "][" + p.Version + "]";
        if (!p.Guid.empty()) s += " guid " + p.Guid;
        if (!p.Need.empty()) s += " need " + p.Need;
        if (!p.NeedVersion.empty()) s += " >= " + p.NeedVersion;
        if (!p.Found.empty()) s += " found " + p.Found;
        if (!p.Detail.empty()) s += ": " + p.Detail;
    }
    return s;
}

// The whole text goes in as the head, with an empty tail and no gap, as if the file were read
// whole.
ParsedLog parseText(const std::string& text) { return parseLog(LogWindow{text, "", false}); }

struct Case {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(LogReport, ComposedLogs) {
    // Heavy Boots is loaded and then fails, so it is not counted. Storm Caller fails in Awake but
    // still counts, giving 3, and only its first exception is kept. A Unity error after the
    // completion record, or one that is no exception, adds nothing. Records from a source other
    // than BepInEx are not taken. In a kept-over log only the last run counts. A cut record still
    // yields what precedes the cut, and bytes that are not UTF-8 become U+FFFD replacement
    // characters.
    const std::vector<Case> cases = {
        {"healthy BepInEx 5", log(with(kStart5, {kComplete5})), "started 5.4.23.2 loaded 2"},
        {"healthy, LF endings", log(with(kStart5, {kComplete5}), "\n"), "started 5.4.23.2 loaded 2"},
        {"healthy, lone CR endings", log(with(kStart5, {kComplete5}), "\r"), "started 5.4.23.2 loaded 2"},
        {"a byte-order mark before the first line", "\xEF\xBB\xBF" + log(with(kStart5, {kComplete5})),
         "started 5.4.23.2 loaded 2"},
        {"missing dependencies, one with a version",
         log(with(kStart5, {"[Error  :   BepInEx] Could not load [Snow Trails 2.1.0] because it has missing dependencies: "
                            "com.example.weathercore, com.example.shiplib (v2.0 or newer)",
                            kComplete5})),
         "started 5.4.23.2 loaded 2 | missing-dependency [Snow Trails][2.1.0] need com.example.weathercore"
         " | missing-dependency [Snow Trails][2.1.0] need com.example.shiplib >= 2.0"},
        {"a dependency that did not load",
         log(with(kStart5, {"[Warning:   BepInEx] Skipping [Storm Eye 1.0.0] because it has a dependency that was not "
                            "loaded. See previous errors for details."})),
         "started 5.4.23.2 loaded 2 | missing-dependency [Storm Eye][1.0.0]"},
        {"incompatible with another plugin",
         log(with(kStart5, {"[Error  :   BepInEx] Could not load [Night Owl 3.2.1] because it is incompatible with: "
                            "com.example.earlybird, com.example.sunrise"})),
         "started 5.4.23.2 loaded 2 | incompatible [Night Owl][3.2.1] need com.example.earlybird"
         " | incompatible [Night Owl][3.2.1] need com.example.sunrise"},
        {"a duplicate GUID",
         log(with(kStart5, {"[Warning:   BepInEx] Skipping [More Emotes 1.2.0] because a newer version exists "
                            "(More Emotes 1.3.1)"})),
         "started 5.4.23.2 loaded 2 | duplicate [More Emotes][1.2.0]: More Emotes 1.3.1"},
        {"an assembly that cannot load, and the count without it",
         log(with(kStart5, {"[Info   :   BepInEx] Loading [Heavy Boots 1.0.0]",
                            "[Error  :   BepInEx] Error loading [Heavy Boots 1.0.0] : Could not load file or assembly "
                            "'ShipLib, Version=2.0.0.0'",
                            kComplete5})),
         "started 5.4.23.2 loaded 2 | exception [Heavy Boots][1.0.0]: Could not load file or assembly "
         "'ShipLib, Version=2.0.0.0'"},
        {"an exception in Awake (WriteUnityLog on), LF inside the record",
         log(with(kStart5, {"[Info   :   BepInEx] Loading [Storm Caller 0.9.1]",
                            "[Error  : Unity Log] NullReferenceException: Object reference not set to an instance of an "
                            "object\nStack trace:\nStormCaller.StormCallerPlugin.Awake ()\n",
                            "[Error  : Unity Log] ArgumentException: second one of the same plugin",
                            kComplete5,
                            "[Error  : Unity Log] NullReferenceException: after the start, nobody's"})),
         "started 5.4.23.2 loaded 3 | exception [Storm Caller][0.9.1]: NullReferenceException: Object reference not "
         "set to an instance of an object"},
        {"a Unity error that is no exception",
         log(with(kStart5, {"[Error  : Unity Log] The referenced script on this Behaviour is missing!", kComplete5})),
         "started 5.4.23.2 loaded 2"},
        {"patcher failures in their four forms",
         log(with(kStart5, {"[Error  :   BepInEx] Failed to load patcher [FogPatcher.Patcher]: bad image",
                            "[Error  :   BepInEx] Failed to run Initializer of FogPatcher.Patcher: System.Exception: init",
                            "[Error  :   BepInEx] Failed to run [LodPatch.Main] when patching [Assembly-CSharp]. This "
                            "assembly will not be patched. Error: System.NullReferenceException: gone",
                            "[Error  :   BepInEx] Failed to run Finalizer of LodPatch.Main: System.Exception: late"})),
         "started 5.4.23.2 loaded 2 | patcher [FogPatcher.Patcher][]: bad image"
         " | patcher [FogPatcher.Patcher][]: System.Exception: init"
         " | patcher [LodPatch.Main][]: System.NullReferenceException: gone"
         " | patcher [LodPatch.Main][]: System.Exception: late"},
        {"a plugin's own log line that looks like the chainloader's is not taken",
         log(with(kStart5, {"[Error  :Aurora Tweaks] Could not load [Fake 1.0] because it has missing dependencies: x"})),
         "started 5.4.23.2 loaded 2"},
        {"BepInEx 6: the start, missing and incompatible versions with their advice",
         log(with(kStart6, {"[Error  :   BepInEx] Could not load [Cloth Sim 1.0.0] because it has missing dependencies: "
                            "com.example.physx (>=1.2.0), com.example.mesh (1.x). Install the listed plugin(s) and "
                            "restart the game.",
                            "[Error  :   BepInEx] Could not load [Lantern Plus 1.3.0] because the following dependencies "
                            "are installed with an incompatible version: com.example.lightinglib (found 1.8.3, requires "
                            ">=2.0.0). Update the listed plugin(s) to a version that satisfies the requirement.",
                            "[Warning:   BepInEx] Skipping [com.example.ragdoll] because a plugin with a similar GUID "
                            "([Ragdoll Kit 2.1.0]) has been already loaded.",
                            "[Info   :   BepInEx] Loading [Bad Seed 0.1.0]",
                            "[Error  :   BepInEx] Error loading [Bad Seed 0.1.0]: System.TypeLoadException: no type\r\n"
                            "  at BadSeed.Plugin..ctor ()",
                            "[Message:   BepInEx] Chainloader startup complete"})),
         "started 6.0.0-be.668 loaded 1 | missing-dependency [Cloth Sim][1.0.0] need com.example.physx >= 1.2.0"
         " | missing-dependency [Cloth Sim][1.0.0] need com.example.mesh >= 1.x"
         " | incompatible [Lantern Plus][1.3.0] need com.example.lightinglib >= 2.0.0 found 1.8.3"
         " | duplicate [Ragdoll Kit][2.1.0] guid com.example.ragdoll: Ragdoll Kit 2.1.0"
         " | exception [Bad Seed][0.1.0]: System.TypeLoadException: no type"},
        {"the preloader ran, the chainloader never did",
         log({"[Message:   BepInEx] BepInEx 5.4.23.2 - Frostline (02.03.2026 11:08:54)",
              "[Message:   BepInEx] Preloader started", "[Message:   BepInEx] Preloader finished"}),
         "not started 5.4.23.2 loaded 0"},
        {"a log kept across runs: only the last one counts",
         log(with(with(kStart5, {"[Error  :   BepInEx] Could not load [Old 1.0] because it has missing dependencies: a"}),
                  with(kStart5, {kComplete5}))),
         "started 5.4.23.2 loaded 2"},
        {"cut in the middle of a record's head",
         log(with(kStart5, {"[Error  :   BepInEx] Could not load [Snow Trails 2.1.0] because it has missing dependencies: "
                            "com.example.weathercore"})) +
             "[Error  :   Bep",
         "started 5.4.23.2 loaded 2 | missing-dependency [Snow Trails][2.1.0] need com.example.weathercore"},
        {"cut in the middle of a list",
         log(kStart5) + "[Error  :   BepInEx] Could not load [Snow Trails 2.1.0] because it has missing dependencies: com.ex",
         "started 5.4.23.2 loaded 2 | missing-dependency [Snow Trails][2.1.0] need com.ex"},
        {"bytes that are no UTF-8 in a name",
         log(with(kStart5, {"[Error  :   BepInEx] Could not load [Sn\xFFw \xC3 1.0] because it has missing dependencies: "
                            "com.\xE2\x82" "ex"})),
         "started 5.4.23.2 loaded 2 | missing-dependency [Sn\xEF\xBF\xBDw \xEF\xBF\xBD][1.0] need com.\xEF\xBF\xBD"
         "\xEF\xBF\xBD" "ex"},
        {"an empty file", "", "not started  loaded 0"},
        {"no records at all, only noise", "\0\0\0garbage\r\n[[[:]]]\n[Error:\n"s, "not started  loaded 0"},
    };
    for (const auto& c : cases) {
        // Each case is parsed separately, so no state carries between them.
        const auto parsed = parseText(c.text);
        EXPECT_EQ(summary(parsed.report), c.expected) << c.name;
        // Whatever the file held, the answer is valid UTF-8 JSON.
        EXPECT_TRUE(isValidUtf8(encodeJson(parsed.report))) << c.name;
        // Each problem keeps at least one log line it came from.
        for (const auto& p : parsed.report.Problems) EXPECT_FALSE(p.Lines.empty()) << c.name;
    }
}

TEST(LogReport, TheDocumentedSampleWithPackagesAndGuids) {
    auto parsed = parseText(readText(test::fixture("bepinex/LogOutput-sample.log")));
    EXPECT_EQ(summary(parsed.report),
              "started 5.4.23.2 loaded 3"
              " | missing-dependency [Lantern Plus][1.3.0] need com.example.lightinglib >= 2.0.0"
              " | missing-dependency [Snow Trails][2.1.0] need com.example.weathercore"
              " | exception [Storm Caller][0.9.1]: NullReferenceException: Object reference not set to an instance of "
              "an object");
    // The exception's lines: its record with the stack trace, LF-joined inside a CRLF file.
    const auto& lines = parsed.report.Problems[2].Lines;
    // Seven lines: the exception's record and its stack trace lines.
    ASSERT_EQ(lines.size(), 7u);
    // A stack frame is kept exactly as written, with its bracketed location.
    EXPECT_EQ(lines[2], "StormCaller.StormCallerPlugin.Awake () (at <8d2f6c41a9b04e7c9f15b3e0c2a7d158>:IL_003B)");
    // Tail ends with the last line of the file.
    EXPECT_EQ(parsed.report.Tail.back(), "[Info   : Unity Log] Main menu ready");

    // guidOf maps plugin names to GUIDs, and the manifest gives each package's files for matching
    // plugins to packages.
    PackageHints hints;
    hints.guidOf = {{"Lighting Lib", "com.example.lightinglib"}, {"Storm Caller", "com.example.stormcaller"}};
    hints.manifest.Packages["Frost-StormCaller"].Files = {"BepInEx/plugins/Frost-StormCaller/StormCaller.dll"};
    hints.manifest.Packages["Frost-Lantern_Plus"].Files = {"BepInEx/plugins/Frost-Lantern_Plus/LP.dll"};
    hints.manifest.Packages["Frost-Snow"].Files = {"BepInEx/plugins/Frost-Snow/SnowTrails.dll"};
    // Lighting Lib's GUID is known and it loaded at 1.8.3, so Lantern Plus's missing dependency
    // turns into an incompatible one with found 1.8.3. Storm Caller also gains its GUID.
    attachPackages(parsed, hints);
    // Lighting Lib did load, at 1.8.3: too old rather than missing.
    EXPECT_EQ(summary(parsed.report),
              "started 5.4.23.2 loaded 3"
              " | incompatible [Lantern Plus][1.3.0] need com.example.lightinglib >= 2.0.0 found 1.8.3"
              " | missing-dependency [Snow Trails][2.1.0] need com.example.weathercore"
              " | exception [Storm Caller][0.9.1] guid com.example.stormcaller: NullReferenceException: Object "
              "reference not set to an instance of an object");
    // Snow Trails by its file, Lantern Plus by the package's name, Storm Caller by its file.
    EXPECT_EQ(parsed.report.Problems[0].Package, "Frost-Lantern_Plus");
    EXPECT_EQ(parsed.report.Problems[1].Package, "Frost-Snow");
    EXPECT_EQ(parsed.report.Problems[2].Package, "Frost-StormCaller");
}

TEST(LogReport, AFiftyMegabyteLogIsReadAtItsStartAndItsEnd) {
    test::TempDir dir;
    const std::string path = dir / "LogOutput.log";
    std::string text = log(with(kStart5, {"[Error  :   BepInEx] Could not load [Snow Trails 2.1.0] because it has "
                                          "missing dependencies: com.example.weathercore",
                                          kComplete5}));
    const std::string spam = "[Info   :Chatty Mod] tick tock tick tock tick tock tick tock tick tock tick\r\n";
    // 50u << 20 is 52,428,800 bytes. The loop adds the repeated line until the text reaches at
    // least that size, putting the late records well past any read limit.
    text.reserve(50u << 20);
    while (text.size() < (50u << 20)) text += spam;
    text += "[Error  :   BepInEx] Could not load [Late Bloom 1.0.0] because it is incompatible with: com.example.early\r\n";
    // The last line has no terminator, and it must still appear as the tail's final line.
    text += "[Info   :Chatty Mod] the very last line";
    writeText(path, text);

    const auto window = readLogWindow(path);
    ASSERT_TRUE(window);
    // The gap marks that the middle of the file was not read.
    EXPECT_TRUE(window->gap);
    EXPECT_LE(window->head.size() + window->tail.size(), kLogReadLimit);
    const auto parsed = parseLog(*window);
    // Snow Trails and the completion record come from the head, and Late Bloom from the tail, so
    // both ends feed one report.
    EXPECT_EQ(summary(parsed.report),
              "started 5.4.23.2 loaded 2 | missing-dependency [Snow Trails][2.1.0] need com.example.weathercore"
              " | incompatible [Late Bloom][1.0.0] need com.example.early");
    // The tail holds exactly kLogTailLines lines, filled from the repeated line and the final one.
    ASSERT_EQ(parsed.report.Tail.size(), kLogTailLines);
    EXPECT_EQ(parsed.report.Tail.back(), "[Info   :Chatty Mod] the very last line");
    // Only whole lines: the cut ends of the head and the tail are dropped.
    for (const auto& line : parsed.report.Tail) EXPECT_TRUE(line.starts_with("[")) << line;
}

TEST(LogReport, AMissingFileOrAFolderGivesNothing) {
    test::TempDir dir;
    // Neither a missing file nor a folder at the log's path gives a window.
    EXPECT_FALSE(readLogWindow(dir / "LogOutput.log"));
    EXPECT_FALSE(readLogWindow(dir.path()));
}

TEST(LogReport, WriteUnityLogIsReadAsBepInExReadsIt) {
    // WriteUnityLog is on only under the exact, case-sensitive [Logging.Disk] section with a value
    // of true in any case. Spaces around the key and value are trimmed, and a BOM is skipped. The
    // last assignment wins, a commented line is ignored, and "yes" is not taken. With no file it
    // is off.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {"[Logging.Disk]\r\n\r\n## Include unity log messages in log file output.\r\n# Setting type: Boolean\r\n"
         "# Default value: false\r\nWriteUnityLog = false\r\n",
         false},
        {"[Logging.Disk]\r\nWriteUnityLog = true\r\n", true},
        {"\xEF\xBB\xBF[Logging.Disk]\nWriteUnityLog=TRUE\n", true},
        {"[Logging.Disk]\n  WriteUnityLog   =   True  \n", true},
        {"[Logging]\nWriteUnityLog = true\n[Logging.Disk]\nEnabled = true\n", false},
        {"[Logging.Disk]\n# WriteUnityLog = true\nWriteUnityLog = false\n", false},
        {"[Logging.Disk]\nWriteUnityLog = true\nWriteUnityLog = false\n", false},
        {"[logging.disk]\nWriteUnityLog = true\n", false},
        {"[Logging.Disk]\nWriteUnityLog = yes\n", false},
    };
    for (const auto& [cfg, on] : cases) {
        test::TempDir dir;
        // An empty string writes no file, which is how the missing-config case is made.
        if (!cfg.empty()) writeText(dir / "BepInEx/config/BepInEx.cfg", cfg);
        EXPECT_EQ(writesUnityLog(dir.path()), on) << cfg;
    }
}

TEST(LogReport, PluginGuidsComeFromConfigHeaders) {
    test::TempDir dir;
    writeText(dir / "BepInEx/config/com.example.auroratweaks.cfg",
              "## Settings file was created by plugin Aurora Tweaks v1.4.2\r\n## Plugin GUID: com.example.auroratweaks\r\n"
              "\r\n[General]\r\n");
    writeText(dir / "BepInEx/config/sub/x.cfg", "## Settings file was created by plugin A v B v1.0\n## Plugin GUID: ab\n");
    writeText(dir / "BepInEx/config/BepInEx.cfg", "[Caching]\r\nEnableAssemblyCache = true\r\n");
    writeText(dir / "BepInEx/config/notes.txt", "## Settings file was created by plugin N v1\n## Plugin GUID: n\n");
    EXPECT_EQ(pluginGuids(dir.path()),
              (std::map<std::string, std::string>{{"A v B", "ab"}, {"Aurora Tweaks", "com.example.auroratweaks"}}));
}

}  // namespace
}  // namespace dravna
