// The config parser reads files as BepInEx does, and an edit changes the
// edited value's bytes and nothing else in every real-world file shape.

#include <gtest/gtest.h>

#include <filesystem>

#include "bepinex/config_file.h"
#include "bepinex/configs.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// Erases the CR of each CRLF, so "a\r\nb\r\n" becomes "a\nb\n". The search resumes at the erase
// point, so a lone CR is kept: "\r\r\n" becomes "\r\n".
std::string withLf(std::string s) {
    for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at)) s.erase(at, 1);
    return s;
}

// Prepends the UTF-8 byte order mark.
std::string withBom(std::string s) { return "\xEF\xBB\xBF" + s; }

// A plugin file as BepInEx writes it, `count` typed entries long.
std::string generated(size_t count) {
    // Each entry adds a description, type, default and range comment before its key line, all with
    // CRLF endings, about 137 bytes each. The 40000 entries of the edit cases therefore come to
    // about 5 MB. Keys and values carry the index, so each key line is unique.
    std::string s = "## Settings file was created by plugin Big v1.0.0\r\n## Plugin GUID: big\r\n\r\n[Items]\r\n";
    for (size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        s += "\r\n## Price of item " + n + ".\r\n# Setting type: Int32\r\n# Default value: 10\r\n"
             "# Acceptable value range: From 0 to 100000\r\nItem " + n + " Price = " + n + "\r\n";
    }
    return s + "\r\n";
}

// Throws instead of answering null, so a missing entry fails the test with the key's name rather
// than dereferencing null.
const CfgEntry& entry(const CfgFile& f, std::string_view section, std::string_view key) {
    const CfgEntry* e = findEntry(f, section, key);
    if (!e) throw std::runtime_error("no entry " + std::string(key));
    return *e;
}

TEST(ConfigFile, ReadsTheSampleAsBepInExWroteIt) {
    const CfgFile f = parseCfg(test::fixtureText("bepinex/sample.cfg"));
    EXPECT_EQ(f.plugin, "Aurora Tweaks");
    EXPECT_EQ(f.version, "1.4.2");
    EXPECT_EQ(f.guid, "com.example.auroratweaks");
    EXPECT_EQ(f.entries.size(), 27u);

    const CfgEntry& weather = entry(f, "General", "Start Weather");
    EXPECT_EQ(weather.value, "Storm");
    EXPECT_EQ(weather.type, "WeatherMode");
    EXPECT_EQ(weather.defaultValue, "Clear");
    EXPECT_EQ(weather.description,
              (std::vector<std::string>{"Погода при загрузке мира.", "Random выбирает её заново при каждой загрузке."}));
    EXPECT_EQ(weather.acceptable, (std::vector<std::string>{"Clear", "Rain", "Snow", "Storm", "Random"}));
    EXPECT_FALSE(weather.flags);

    const CfgEntry& hud = entry(f, "General", "Visible Hud");
    EXPECT_TRUE(hud.flags);
    EXPECT_EQ(hud.value, "Health, Compass, Minimap");

    const CfgEntry& gain = entry(f, "Audio", "Menu Music Gain");
    // Range bounds are kept as written in the file, comma decimal separator included; they are not
    // parsed as numbers.
    EXPECT_EQ(gain.rangeMin, "0,1");
    EXPECT_EQ(gain.rangeMax, "2,5");

    const CfgEntry& photo = entry(f, "Hotkeys", "Photo Mode");
    EXPECT_EQ(photo.value, "");
    EXPECT_EQ(photo.defaultValue, "");

    EXPECT_EQ(entry(f, "Interface", "Tooltip Delay").description.size(), 0u);
    EXPECT_EQ(entry(f, "General", "Chat Prefix").value, "#aurora");
    // The parsed value keeps its escapes as text: the backslashes before the quotes and the n stay
    // as written.
    EXPECT_EQ(entry(f, "General", "Greeting").value, R"(Привет, \"путник\"!\nЗаходи, не стесняйся.)");
    // This entry has no type and no description, unlike the typed entries above.
    const CfgEntry& orphan = entry(f, "General", "Old Greeting");
    EXPECT_EQ(orphan.type, "");
    EXPECT_TRUE(orphan.description.empty());
    EXPECT_EQ(entry(f, "Experimental", "Legacy Shadows").value, "true");
}

TEST(ConfigFile, ReadsLinesAsBepInExDoes) {
    const std::string text =
        "Loose = 1\n"           // before any section
        "[General] # note\n"    // no section header: the section does not change
        "Tail=  spaced value  \n"
        "  ; not a comment = x\n"
        "garbage line\n"
        "[Main]\r"              // a lone CR ends a line too
        "Formula = a=b=c\n"
        "Key = 1\nKey = 2\n";
    // The expectations show the rules: a value is trimmed on both sides, only the first '=' splits
    // the line, a line starting with ';' is a key, a line without '=' is skipped, and keys before
    // any header land in section "".
    const CfgFile f = parseCfg(text);
    EXPECT_EQ(entry(f, "", "Loose").value, "1");
    EXPECT_EQ(entry(f, "", "Tail").value, "spaced value");
    EXPECT_EQ(entry(f, "", "; not a comment").value, "x");
    EXPECT_EQ(entry(f, "Main", "Formula").value, "a=b=c");
    EXPECT_EQ(entry(f, "Main", "Key").value, "2");  // the last one wins
}

TEST(ConfigFile, ValueOfSectionAndKey) {
    const std::string core = "[Logging.Disk]\r\n\r\n# Setting type: Boolean\r\nWriteUnityLog = false\r\n\r\n"
                             "[Logging.Console]\r\nWriteUnityLog = true\r\n";
    EXPECT_EQ(cfgValue(core, "Logging.Disk", "WriteUnityLog"), "false");
    EXPECT_EQ(cfgValue(core, "Logging.Console", "WriteUnityLog"), "true");
    // Section names must match whole: "Logging" finds neither "Logging.Disk" nor
    // "Logging.Console".
    EXPECT_EQ(cfgValue(core, "Logging", "WriteUnityLog"), std::nullopt);
    // A leading byte order mark does not hide the first section header.
    EXPECT_EQ(cfgValue(withBom(core), "Logging.Disk", "WriteUnityLog"), "false");
}

// The test derives the expected file by replacing the single occurrence of `from` with `to` in
// `text`. Any other changed byte fails the case.
struct EditCase {
    const char* name;
    std::string text;
    std::string section, key, value;
    std::string from, to;  // the one place that changes: `from` becomes `to`
};

std::vector<EditCase> editCases() {
    const std::string s = test::fixtureText("bepinex/sample.cfg");
    const std::string longValue(200000, 'x');
    const std::string big = generated(40000);
    // Some cases include the line ending in from and to so that only one line can match. Trailing
    // whitespace after the value is kept, the lone CR of a mixed ending survives, a duplicate key
    // is edited at its last occurrence, and section "" addresses the key before the first header.
    return {
        {"sample switch", s, "General", "Enabled", "false", "Enabled = true", "Enabled = false"},
        {"sample number", s, "Camera", "Field Of View", "100", "Field Of View = 90", "Field Of View = 100"},
        {"sample enum", s, "General", "Start Weather", "Rain", "Start Weather = Storm", "Start Weather = Rain"},
        {"sample flags", s, "General", "Visible Hud", "Health, Stamina", "Visible Hud = Health, Compass, Minimap",
         "Visible Hud = Health, Stamina"},
        {"sample string escaped", s, "General", "Greeting", "Он сказал \"да\"\nи ушёл",
         R"(Greeting = Привет, \"путник\"!\nЗаходи, не стесняйся.)", R"(Greeting = Он сказал \"да\"\nи ушёл)"},
        {"LF file", withLf(s), "Audio", "Effects Volume", "0.5", "Effects Volume = 0.65", "Effects Volume = 0.5"},
        {"BOM file", withBom(s), "Audio", "Effects Volume", "0.5", "Effects Volume = 0.65", "Effects Volume = 0.5"},
        {"= in the value", "[Math]\r\nFormula = a=b=c\r\n", "Math", "Formula", "x=y", "a=b=c", "x=y"},
        {"# in the value", s, "General", "Chat Prefix", "#borealis", "Chat Prefix = #aurora", "Chat Prefix = #borealis"},
        {"key before the first section", "Loose = 1\n\n[Main]\nLoose = 3\n", "", "Loose", "5", "Loose = 1", "Loose = 5"},
        {"key of a section named like a loose one", "Loose = 1\n\n[Main]\nLoose = 3\n", "Main", "Loose", "5",
         "Loose = 3", "Loose = 5"},
        {"duplicate keys: the one BepInEx reads", "[A]\nX = 1\nX = 2\n", "A", "X", "3", "X = 2", "X = 3"},
        {"empty value filled", s, "Hotkeys", "Photo Mode", "F7", "Photo Mode = \r\n", "Photo Mode = F7\r\n"},
        {"value emptied", s, "General", "Screenshot Folder", "", "Screenshot Folder = D:\\Games\\Screenshots\r\n",
         "Screenshot Folder = \r\n"},
        {"trailing whitespace kept", "[A]\nX = 1   \t\nY=2\n", "A", "X", "10", "X = 1   \t", "X = 10   \t"},
        {"no spaces around =", "[A]\nX=1\n", "A", "X", "2", "X=1", "X=2"},
        {"mixed line endings", "[A]\n## one\n## two\r\n# Setting type: Int32\r\nX = 1\r\n", "A", "X", "2", "X = 1\r",
         "X = 2\r"},
        {"very long line", "[A]\r\nLong = " + longValue + "\r\nShort = 1\r\n", "A", "Long", "y", "Long = " + longValue,
         "Long = y"},
        {"5 MB file", big, "Items", "Item 20000 Price", "777", "Item 20000 Price = 20000\r\n",
         "Item 20000 Price = 777\r\n"},
    };
}

class ConfigEdits : public ::testing::Test {
protected:
    // Writes the text at the config path and answers it, so a case's starting text is exactly what
    // is on disk.
    std::string put(const std::string& text) {
        test::writeText(path, text);
        return text;
    }
    test::TempDir temp;
    std::string game = temp / "game";
    std::string rel = "BepInEx/config/Test.cfg";
    // The same file as rel under game, so readConfig(game, rel) and the direct file checks see one
    // file.
    std::string path = temp / "game/BepInEx/config/Test.cfg";
};

TEST_F(ConfigEdits, EachEditChangesOnlyTheEditedValue) {
    for (const auto& c : editCases()) {
        SCOPED_TRACE(c.name);
        const std::string before = put(c.text);
        // The case must name exactly one place, or the expected text would be ambiguous.
        const size_t at = before.find(c.from);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(before.find(c.from, at + 1), std::string::npos) << "the case must name one place";
        std::string expected = before;
        expected.replace(at, c.from.size(), c.to);

        auto doc = readConfig(game, rel);
        ASSERT_TRUE(doc) << doc.error().message();
        // The Modified stamp from the read goes back to changeConfig. The answered stamp must then
        // equal the file's new modification time.
        auto done = changeConfig(game, rel, {{c.section, c.key, c.value}}, doc->Modified);
        ASSERT_TRUE(done) << done.error().message();
        // EXPECT_TRUE on == reports a mismatch without printing both texts, which reach megabytes
        // here.
        EXPECT_TRUE(test::readText(path) == expected);
        EXPECT_EQ(done->Modified, configModified(path));
        EXPECT_EQ(fs::directory_entry(fs::path(path).parent_path()).exists(), true);
        // Exactly one entry left in the config folder: the edit leaves no temporary file beside
        // the config.
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1)
            << "a temporary file was left";
    }
}

// Sending every setting back as read changes nothing and writes nothing.
TEST_F(ConfigEdits, RoundTripWithoutChangesWritesNothing) {
    const std::string s = test::fixtureText("bepinex/sample.cfg");
    for (const std::string& text :
         {s, withLf(s), withBom(s), std::string("Loose = 1\n[A]\nX = 1\nX = 2\nY =\n"), generated(2000)}) {
        put(text);
        // Whole seconds: Windows' C runtime sets file times to the second.
        const auto old = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(1));
        // Dating the file an hour back makes any rewrite show as a changed write time.
        test::setWriteTime(path, old);
        auto doc = readConfig(game, rel);
        ASSERT_TRUE(doc);
        std::vector<ConfigChange> all;
        // Every entry goes back with its own value.
        for (const auto& section : doc->Sections)
            for (const auto& e : section.Entries) all.push_back({section.Name, e.Key, e.Value});
        ASSERT_FALSE(all.empty());
        auto done = changeConfig(game, rel, all, doc->Modified);
        ASSERT_TRUE(done) << done.error().message();
        EXPECT_TRUE(test::readText(path) == text);
        EXPECT_EQ(fs::last_write_time(path), old);
        // Nothing is written, so the stamp handed back is the one that was read.
        EXPECT_EQ(done->Modified, doc->Modified);
    }
}

// The Greeting goes back as plain text with real quotes and a line break, and must come out as the
// fixture's escaped line, byte for byte.
TEST_F(ConfigEdits, ChangingAValueBackRestoresTheFile) {
    const std::string before = put(test::fixtureText("bepinex/sample.cfg"));
    auto doc = readConfig(game, rel);
    ASSERT_TRUE(doc);
    auto changed = changeConfig(game, rel, {{"General", "Greeting", "x"}, {"Audio", "Effects Volume", "1"}}, doc->Modified);
    ASSERT_TRUE(changed);
    auto back = changeConfig(game, rel,
                             {{"General", "Greeting", "Привет, \"путник\"!\nЗаходи, не стесняйся."},
                              {"Audio", "Effects Volume", "0.65"}},
                             changed->Modified);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(test::readText(path) == before);
}

// Repeated [B] headers merge into one section at B's first position. X keeps its first position
// but takes its last value, 3.
TEST_F(ConfigEdits, DocumentListsEachKeyOnceInFileOrder) {
    put("Loose = 1\n[B]\nX = 1\n[A]\nY = 2\n[B]\nX = 3\nZ = 4\n");
    auto doc = readConfig(game, rel);
    ASSERT_TRUE(doc);
    // Three sections in order of first appearance: the loose one named "", then B, then A.
    ASSERT_EQ(doc->Sections.size(), 3u);
    EXPECT_EQ(doc->Sections[0].Name, "");
    EXPECT_EQ(doc->Sections[1].Name, "B");
    EXPECT_EQ(doc->Sections[2].Name, "A");
    ASSERT_EQ(doc->Sections[1].Entries.size(), 2u);
    EXPECT_EQ(doc->Sections[1].Entries[0].Value, "3");  // the X that BepInEx reads
    EXPECT_EQ(doc->Sections[1].Entries[1].Key, "Z");
}

}  // namespace
}  // namespace dravna
