/*
 * Tests the JSON reader and writers for the record types, plus RFC 3339 timestamps. decodeJson
 * fills a record from a document and fails with an error text whose prefix the tests check.
 * parseUntilError returns whatever tree was read before a fault. encodeJson gives the compact form
 * and encodeJsonIndented the one-space indented file form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "base/records.h"

namespace dravna {
namespace {

TEST(JsonRead, KeysSelectFieldsExactlyElseIgnoringCase) {
    State s;
    // Unknown keys, even with nested values, are skipped. LASTGAME reaches lastGame only by a
    // case-insensitive match.
    ASSERT_TRUE(decodeJson(R"({"LASTGAME":"a","YandexNever":true,"unknown":{"x":[1,2]}})", s));
    EXPECT_EQ(s.LastGame, "a");
    EXPECT_TRUE(s.YandexNever);

    // Keys that differ only in case select the same field.
    Game g;
    // The exact key comes later here; at 295 a case-folded key that comes after the exact one
    // still wins.
    ASSERT_TRUE(decodeJson(R"({"ID":"folded","id":"exact"})", g));
    EXPECT_EQ(g.ID, "exact");
}

TEST(JsonRead, MissingKeysAndNullLeaveScalarsButEmptyListsAndMaps) {
    Game g;
    g.Name = "kept";
    g.Mods = 7;
    g.Supported = true;
    g.Exe.add("old.exe");
    // null leaves name, mods and supported unchanged but empties the list.
    ASSERT_TRUE(decodeJson(R"({"name":null,"mods":null,"supported":null,"exe":null})", g));
    EXPECT_EQ(g.Name, "kept");
    EXPECT_EQ(g.Mods, 7);
    EXPECT_TRUE(g.Supported);
    EXPECT_TRUE(g.Exe.empty());
    // An empty list is written as null.
    EXPECT_EQ(encodeJson(g.Exe), "null");

    State s;
    s.Folders["a"] = "b";
    ASSERT_TRUE(decodeJson(R"({"folders":null})", s));
    EXPECT_TRUE(s.Folders.empty());
}

TEST(JsonRead, LaterDuplicateWins) {
    Mod m;
    // The later tags replaces the whole list rather than appending to it, giving b,c and not
    // a,b,c.
    ASSERT_TRUE(decodeJson(R"({"name":"first","name":"second","tags":["a"],"tags":["b","c"]})", m));
    EXPECT_EQ(m.Name, "second");
    EXPECT_EQ((std::vector<std::string>(m.Tags)), (std::vector<std::string>{"b", "c"}));
}

TEST(JsonRead, RepeatedKeysAreDecidedInDocumentOrder) {
    State s;
    ASSERT_TRUE(decodeJson(R"({"lastGame":"a","LastGame":"b","lastGame":"c"})", s));
    EXPECT_EQ(s.LastGame, "c");
    Game g;
    ASSERT_TRUE(decodeJson(R"({"ID":"x1","id":"x2","ID":"x3"})", g));
    EXPECT_EQ(g.ID, "x3");
    // A map keeps the later of two equal keys, nested records too.
    Manifest m;
    // Inside the second A-B, Version (3) follows version (2) and wins. That second A-B then
    // replaces the first, so two packages remain.
    ASSERT_TRUE(decodeJson(R"({"packages":{"A-B":{"version":"1"},"C-D":{},"A-B":{"version":"2","Version":"3"}}})", m));
    EXPECT_EQ(m.Packages.at("A-B").Version, "3");
    EXPECT_EQ(m.Packages.size(), 2u);
}

// Cases cover a lone high escape mid-text, a lone high at the end, a lone low, a high followed by
// a non-surrogate escape, two highs then a low (only the first high is replaced), a valid pair,
// and an escaped backslash.
TEST(JsonRead, UnpairedSurrogateEscapesBecomeReplacementCharacter) {
    struct Case {
        const char* doc;
        const char* desc;
    } cases[] = {
        {R"({"desc":"cut \ud83d here"})", "cut \xEF\xBF\xBD here"},
        {R"({"desc":"\ud83d"})", "\xEF\xBF\xBD"},
        {R"({"desc":"\udc00x"})", "\xEF\xBF\xBDx"},
        {R"({"desc":"\ud83d\u0041"})", "\xEF\xBF\xBD" "A"},
        {R"({"desc":"\ud83d\ud83d\ude00"})", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"({"desc":"\ud83d\ude00 ok"})", "\xF0\x9F\x98\x80 ok"},
        {R"({"desc":"\\ud83d"})", "\\ud83d"},  // an escaped backslash, not an escape
    };
    for (const auto& c : cases) {
        Mod m;
        auto r = decodeJson(c.doc, m);
        ASSERT_TRUE(r) << c.doc << ": " << r.error().message();
        EXPECT_EQ(m.Desc, c.desc) << c.doc;
    }
}

TEST(JsonRead, NumbersBeyondTheDoubleRangeFailOnlyTheFieldThatReadsThem) {
    // A 401-digit integer, far past the largest double.
    const std::string huge = "1" + std::string(400, '0');
    Mod m;
    // Out-of-range numbers under keys the record ignores do not fail the document, and later
    // fields such as dl are still read.
    auto ignored = decodeJson(R"({"name":"x","junk":1e400,"more":[-1E+999,)" + huge + R"(,1e-400],"dl":5})", m);
    ASSERT_TRUE(ignored) << ignored.error().message();
    EXPECT_EQ(m.Name, "x");
    EXPECT_EQ(m.Dl, 5);

    // dl is an integer field, so a number beyond range fails with that field's name.
    auto integer = decodeJson(R"({"dl":1e400})", m);
    ASSERT_FALSE(integer);
    EXPECT_EQ(integer.error().message(), "неверный JSON: поле dl должно быть: целое число");
    Progress p;
    // share is a floating field, and an overflowing value fails it too.
    auto number = decodeJson(R"({"share":-)" + huge + "}", p);
    ASSERT_FALSE(number);
    EXPECT_EQ(number.error().message(), "неверный JSON: поле share должно быть: число");
    // Underflow is not an error: 1e-400 reads as 0.
    ASSERT_TRUE(decodeJson(R"({"share":1e-400,"text":"a"})", p));
    EXPECT_EQ(p.Share, 0);
    EXPECT_EQ(p.Text, "a");
}

TEST(JsonRead, DeepNestingIsRefusedNotFollowed) {
    // 100,000 levels of nesting must produce an error rather than exhaust the stack. The depth
    // limit shows up as 512 in the salvage test below.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Mod m;
    auto r = decodeJson(R"({"junk":)" + deep + "}", m);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("неверный JSON")) << r.error().message();
}

// Decoding time must grow with the size of an object, not its square: four
// times the members may cost about four times the CPU time, never sixteen.
TEST(JsonRead, DecodingOneLargeObjectIsLinear) {
    const auto document = [](int members) {
        std::string doc = "{";
        for (int i = 0; i < members; ++i) doc += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        return doc + "\"lastGame\":\"end\"}";
    };
    const auto cpuSeconds = [](const std::string& doc) {
        // The fastest of three runs is kept, to reduce timing noise.
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            State s;
            const std::clock_t start = std::clock();
            EXPECT_TRUE(decodeJson(doc, s));
            best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
            EXPECT_EQ(s.LastGame, "end");
        }
        return best;
    };
    const double small = cpuSeconds(document(25000));
    const double large = cpuSeconds(document(100000));
    // Linear growth gives about 4 times and quadratic 16, so 10 separates them. The 0.002 s floor
    // keeps a very fast small run from making the bound too tight.
    EXPECT_LT(large, 10 * std::max(small, 0.002)) << "25,000 members: " << small << " s, 100,000: " << large << " s";
}

TEST(JsonRead, InvalidUtf8InTextBecomesReplacementCharacter) {
    Mod m;
    // A lead byte that is not followed by a continuation byte becomes one replacement, and the
    // byte after it is kept. \xc3 then ( gives a replacement then (.
    ASSERT_TRUE(decodeJson("{\"name\":\"a\xff\xc3\x28z\",\"desc\":\"\xd0\x9c\xd0\xbe\xd0\xb4\"}", m));
    EXPECT_EQ(m.Name, "a\xEF\xBF\xBD\xEF\xBF\xBD(z");
    EXPECT_EQ(m.Desc, "Мод");
}

TEST(JsonRead, WrongTypesAreErrors) {
    struct Case {
        const char* doc;
    } cases[] = {
        {R"({"mods":"12"})"},          // text for a number
        {R"({"mods":1.5})"},           // fraction for a 64-bit integer
        {R"({"mods":1e3})"},           // exponent for a 64-bit integer
        {R"({"mods":9223372036854775808})"},  // beyond 64 bits
        {R"({"exe":{"a":"b"}})"},      // object for a list
        {R"({"exe":[1]})"},            // number inside a list of texts
        {R"({"supported":"true"})"},   // text for a boolean
        {R"({"installRules":[{"route":5}]})"},
        {R"([])"},                      // a list for a record
    };
    for (const auto& c : cases) {
        Game g;
        auto r = decodeJson(c.doc, g);
        ASSERT_FALSE(r) << c.doc;
        EXPECT_TRUE(r.error().message().starts_with("неверный JSON")) << r.error().message();
    }
    Game g;
    // Negative integers are accepted.
    EXPECT_TRUE(decodeJson(R"({"mods":-42})", g));
    EXPECT_EQ(g.Mods, -42);
}

TEST(JsonRead, SyntaxErrorsSayWhereInRussian) {
    State s;
    // Position counts columns from 1 on the third line. A space, then "folders" (9 characters),
    // colon, space and { reach column 13, so the comma is at 14.
    auto r = decodeJson("{\n \"lastGame\": \"x\",\n \"folders\": {,}\n}", s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "неверный JSON: строка 3, позиция 14");

    auto truncated = decodeJson(R"({"lastGame": "x)", s);
    ASSERT_FALSE(truncated);
    EXPECT_TRUE(truncated.error().message().starts_with("неверный JSON: документ оборвался")) << truncated.error().message();

    // Anything after the first value fails by default.
    auto trailing = decodeJson(R"({} x)", s);
    EXPECT_FALSE(trailing);
    tsPackage p;
    // firstValueOnly stops after the first complete value and ignores what follows.
    EXPECT_TRUE(decodeJson(R"({"name":"A"} trailing garbage)", p, /*firstValueOnly=*/true));
    EXPECT_EQ(p.Name, "A");
}

// The salvaged tree in compact form, "~" after each container the error cut.
std::string shown(const json::Value& v) {
    // Each nested call builds its own string. out.size() > 1 is true once anything follows the
    // opening bracket, so commas go only between elements.
    std::string out;
    if (v.isArray()) {
        out = "[";
        for (const auto& item : v.items) out += (out.size() > 1 ? "," : "") + shown(item);
        out += "]";
    } else if (v.isObject()) {
        out = "{";
        for (const auto& m : v.members) out += (out.size() > 1 ? "," : "") + m.key + ":" + shown(m.value);
        out += "}";
    } else {
        out = encodeJson(v);
    }
    // Scalars are never marked, so "" and "nul" give a plain null.
    return v.cut ? out + "~" : out;
}

TEST(JsonRead, UntilAnErrorKeepsWhatCameWholeAndMarksWhatWasCut) {
    // Too deep: the 512 lists that opened are all cut.
    std::string deepSalvaged(512, '[');
    // Each of the 512 levels kept from a 600-level input is closed and marked as cut.
    for (int i = 0; i < 512; ++i) deepSalvaged += "]~";
    const struct {
        std::string doc;
        std::string salvaged;
    } cases[] = {
        {R"({"a":1,"b":[1,"x",{"c":null}]})", R"({a:1,b:[1,"x",{c:null}]})"},
        {R"({"a":{"x":1}} garbage)", R"({a:{x:1}})"},
        {R"({"a":1,"b":[1,2)", R"({a:1,b:[1,2]~}~)"},
        {R"({"a":1,"b":)", R"({a:1}~)"},       // a key whose value never came
        {R"({"a":1,"b")", R"({a:1}~)"},
        {R"({"a":1,"b":"tex)", R"({a:1}~)"},
        {R"({"a":1 "b":2})", R"({a:1}~)"},     // a missing comma: nothing after it is read
        {R"([1,{"x":true,,"y":2}])", R"([1,{x:true}~]~)"},
        {R"([{"x":[]},{)", R"([{x:[]},{}~]~)"},
        {"", "null"},
        {"nul", "null"},
        {std::string(600, '[') + "1", deepSalvaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc.substr(0, 40));
        // Each case compares the salvaged tree's compact form against the expected text.
        EXPECT_EQ(shown(json::parseUntilError(c.doc)), c.salvaged);
    }
}

TEST(JsonRead, NullDocumentEmptiesAList) {
    List<Game> games;
    games.add(Game{});
    // A null document empties an existing list.
    ASSERT_TRUE(decodeJson("null", games));
    EXPECT_TRUE(games.empty());
}

TEST(JsonWrite, StateFileFormIsExact) {
    State s;
    s.Folders["zeta"] = "D:\\Games\\Z & <Q>";
    s.Folders["alpha"] = "/home/игрок/games/a";
    s.LastGame = "valheim";
    s.YandexAsked = true;
    EXPECT_EQ(encodeJsonIndented(s),
              "{\n"
              " \"folders\": {\n"
              "  \"alpha\": \"/home/игрок/games/a\",\n"
              "  \"zeta\": \"D:\\\\Games\\\\Z \\u0026 \\u003cQ\\u003e\"\n"
              " },\n"
              " \"lastGame\": \"valheim\",\n"
              " \"yandexAsked\": true,\n"
              " \"yandexNever\": false,\n"
              " \"lastCdn\": \"\",\n"
              " \"reportsSeen\": {}\n"
              "}");
    // A default State writes every field, with an empty object for each map.
    EXPECT_EQ(encodeJsonIndented(State{}),
              "{\n \"folders\": {},\n \"lastGame\": \"\",\n \"yandexAsked\": false,\n \"yandexNever\": false,\n"
              " \"lastCdn\": \"\",\n \"reportsSeen\": {}\n}");
}

TEST(JsonWrite, ManifestFormTellsNullListsFromEmptyOnes) {
    Manifest m;
    InstalledPkg a;
    a.Version = "1.0.0";
    a.Files.add("BepInEx/plugins/A-B/a.dll");
    a.Dirs.add("BepInEx/plugins/A-B");
    a.Explicit = true;
    a.Installed = *parseRfc3339("2026-12-16T10:30:05.120000000+03:00");
    m.Packages["A-B"] = a;
    InstalledPkg empty;
    // Decoding "files":[] keeps the list present but empty. dirs and deps, which are absent, stay
    // null, and the output tells the two apart.
    ASSERT_TRUE(decodeJson(R"({"version":"2","files":[],"installed":"2026-01-02T03:04:05Z"})", empty));
    m.Packages["0-first"] = empty;
    // 0-first precedes A-B because '0' sorts below 'A'. The .120000000 fraction is written with
    // trailing zeros removed, as .12.
    EXPECT_EQ(encodeJsonIndented(m),
              "{\n"
              " \"packages\": {\n"
              "  \"0-first\": {\n"
              "   \"version\": \"2\",\n"
              "   \"files\": [],\n"
              "   \"dirs\": null,\n"
              "   \"explicit\": false,\n"
              "   \"installed\": \"2026-01-02T03:04:05Z\",\n"
              "   \"enabled\": true,\n"
              "   \"deps\": null\n"
              "  },\n"
              "  \"A-B\": {\n"
              "   \"version\": \"1.0.0\",\n"
              "   \"files\": [\n"
              "    \"BepInEx/plugins/A-B/a.dll\"\n"
              "   ],\n"
              "   \"dirs\": [\n"
              "    \"BepInEx/plugins/A-B\"\n"
              "   ],\n"
              "   \"explicit\": true,\n"
              "   \"installed\": \"2026-12-16T10:30:05.12+03:00\",\n"
              "   \"enabled\": true,\n"
              "   \"deps\": null\n"
              "  }\n"
              " }\n"
              "}");
}

TEST(JsonWrite, CompactFormForThePage) {
    // share is written in its shortest form: 0.25, -1, 1e-7.
    Progress p{.Pkg = "A-B", .Text = "Скачиваю \"x\"\n", .Share = 0.25};
    EXPECT_EQ(encodeJson(p), R"({"pkg":"A-B","text":"Скачиваю \"x\"\n","share":0.25})");
    p.Share = -1;
    EXPECT_EQ(encodeJson(p), R"({"pkg":"A-B","text":"Скачиваю \"x\"\n","share":-1})");
    p.Share = 1e-7;
    EXPECT_EQ(encodeJson(p), R"({"pkg":"A-B","text":"Скачиваю \"x\"\n","share":1e-7})");
    EXPECT_EQ(encodeJson(std::string("\x01\xe2\x80\xa8")), R"("\u0001\u2028")");
    GameState gs;
    EXPECT_EQ(encodeJson(gs),
              R"({"path":"","found":false,"manual":false,"bepinex":false,"modsEnabled":false,"installed":{},"explicit":{},"proton":"",)"
              R"("disabled":null,"deps":{}})");
}

TEST(JsonWrite, OutputIsAlwaysValidUtf8) {
    // Invalid bytes in strings are replaced on output, and valid multibyte sequences are kept.
    EXPECT_EQ(encodeJson(std::string("Games\xff/a\xc3(b\xd0\x9c")), "\"Games\xEF\xBF\xBD/a\xEF\xBF\xBD(b\xd0\x9c\"");
    GameState gs;
    gs.Path = "/home/p/\xff\xfe";
    const std::string page = encodeJson(gs);
    EXPECT_NE(page.find("\"path\":\"/home/p/\xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos) << page;
    State s;
    s.Folders["lc"] = "/g/\xe2\x80";
    // A sequence cut short after two bytes gives two replacements.
    EXPECT_NE(encodeJsonIndented(s).find("\"lc\": \"/g/\xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos);
}

TEST(JsonRoundTrip, RecordsSurviveDecodeAndEncode) {
    const std::string doc =
        R"([{"id":"lc","name":"Lethal","ru":"","cover":"c","hero":"h","blurb":"b","mods":3,"steamId":"1966720",)"
        R"("steamFolder":"Lethal Company","exe":["Lethal Company.exe"],"loader":"BepInEx","supported":true,)"
        R"("installRules":[{"route":"BepInEx/plugins","ext":[".dll"],"tracking":"subdir","isDefault":true}],)"
        R"("modloaders":[{"id":"BepInEx-BepInExPack","root":"BepInExPack"}]}])";
    List<Game> games;
    ASSERT_TRUE(decodeJson(doc, games));
    // Re-encoding the decoded list must reproduce the input byte for byte, including field order.
    EXPECT_EQ(encodeJson(games), doc);
}

// Lowercase t is accepted, a zero offset is written as Z, and fractions lose their trailing zeros.
TEST(Timestamp, FormatsAndParsesRfc3339) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2026-12-16T10:30:05Z", "2026-12-16T10:30:05Z"},
        {"2026-12-16T10:30:05.500+03:00", "2026-12-16T10:30:05.5+03:00"},
        {"2024-02-29T23:59:59.000000001-09:30", "2024-02-29T23:59:59.000000001-09:30"},
        {"2026-01-01t00:00:00+00:00", "2026-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        auto t = parseRfc3339(c.in);
        ASSERT_TRUE(t) << c.in;
        EXPECT_EQ(formatRfc3339(*t), c.out);
    }
    // Rejected inputs: a day that does not exist, a space separator, a missing offset, a one-digit
    // offset hour, and an empty string.
    for (const char* bad : {"2026-02-30T00:00:00Z", "2026-12-16 10:30:05Z", "2026-12-16T10:30:05", "2026-12-16T10:30:05+3:00", ""})
        EXPECT_FALSE(parseRfc3339(bad)) << bad;
    // The offset is applied, so 13:30 at +03:00 is the same instant as 10:30Z.
    EXPECT_EQ(parseRfc3339("2026-12-16T13:30:05+03:00")->unixSeconds, parseRfc3339("2026-12-16T10:30:05Z")->unixSeconds);
    // A default Timestamp formats as the start of year 1.
    EXPECT_EQ(formatRfc3339(Timestamp{}), "0001-01-01T00:00:00Z");
}

}  // namespace
}  // namespace dravna
