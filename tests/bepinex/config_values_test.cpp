// Each type's values as BepInEx's converters read them: what a setting
// accepts, what is written, and the Russian refusal naming the setting.

#include <gtest/gtest.h>

#include "bepinex/config_values.h"

namespace dravna {
namespace {

// Every entry is General / Max Players, the names each refusal must begin with. Only the type,
// acceptable list, flags marker and optional range bounds vary.
CfgEntry typed(std::string type, std::vector<std::string> list = {}, bool flags = false,
               std::optional<std::string> min = {}, std::optional<std::string> max = {}) {
    CfgEntry e;
    e.section = "General";
    e.key = "Max Players";
    e.type = std::move(type);
    e.acceptable = std::move(list);
    e.flags = flags;
    e.rangeMin = std::move(min);
    e.rangeMax = std::move(max);
    return e;
}

struct ValueCase {
    const char* name;
    CfgEntry entry;
    std::string value;
    std::string written;  // "" with a refusal
    // A case is accepted exactly when refusal is empty; then written must equal the answer byte
    // for byte.
    std::string refusal;  // a part of the message, "" when accepted
};

TEST(ConfigValues, TypesAndConstraints) {
    const std::vector<std::string> weather{"Clear", "Rain", "Storm"};
    const std::vector<std::string> hud{"None", "Health", "Stamina", "Compass"};
    // Integers take their type's limits unless the entry has bounds, and floats need a point even
    // when bounds use commas. Enums match in any letter case and are written in listed case, while
    // a String list matches exactly. Flags are rewritten with ", " separators, and an untyped
    // entry or unknown type passes any single-line value as is.
    const std::vector<ValueCase> cases{
        {"bool", typed("Boolean"), "false", "false", ""},
        {"bool as a digit", typed("Boolean"), "1", "", "допустимо true или false"},
        {"bool in capitals", typed("Boolean"), "True", "", "true или false"},
        {"int", typed("Int32"), "-42", "-42", ""},
        {"int with a fraction", typed("Int32"), "4.5", "", "нужно целое число от -2147483648 до 2147483647"},
        {"int with a plus", typed("Int32"), "+4", "", "целое число"},
        {"int past its type", typed("Int32"), "2147483648", "", "целое число"},
        {"byte past its type", typed("Byte"), "256", "", "от 0 до 255"},
        {"long", typed("Int64"), "9000000001", "9000000001", ""},
        {"ulong top", typed("UInt64"), "18446744073709551615", "18446744073709551615", ""},
        {"ulong negative", typed("UInt64"), "-1", "", "до 18446744073709551615"},
        {"int in range", typed("Int32", {}, false, "60", "110"), "110", "110", ""},
        {"int above range", typed("Int32", {}, false, "60", "110"), "111", "", "нужно целое число от 60 до 110"},
        {"int below range", typed("Byte", {}, false, "1", "250"), "0", "", "от 1 до 250"},
        {"float", typed("Single"), "0.65", "0.65", ""},
        {"float exponent", typed("Double"), "1E-05", "1E-05", ""},
        {"float with a comma", typed("Single"), "0,5", "", "нужно число с точкой"},
        {"float in a culture's range", typed("Double", {}, false, "0,1", "2,5"), "2.5", "2.5", ""},
        {"float out of a culture's range", typed("Double", {}, false, "0,1", "2,5"), "0.05", "", "от 0,1 до 2,5"},
        {"float past Single", typed("Single"), "1e39", "", "число с точкой"},
        {"float word", typed("Double"), "NaN", "", "число с точкой"},
        {"decimal", typed("Decimal"), "1.00", "1.00", ""},
        {"decimal exponent", typed("Decimal"), "1E2", "", "число с точкой"},
        {"enum", typed("WeatherMode", weather), "Rain", "Rain", ""},
        {"enum letter case", typed("WeatherMode", weather), "storm", "Storm", ""},
        {"enum not listed", typed("WeatherMode", weather), "Fog", "", "допустимые значения: Clear, Rain, Storm"},
        {"enum hint as a value", typed("WeatherMode", weather), "Clear, Rain, Storm", "", "допустимые значения"},
        {"flags", typed("HudElements", hud, true), "Health,compass", "Health, Compass", ""},
        {"flags one", typed("HudElements", hud, true), "None", "None", ""},
        {"flags unknown", typed("HudElements", hud, true), "Health, Radar", "", "через запятую из: None, Health"},
        {"flags empty", typed("HudElements", hud, true), "", "", "через запятую"},
        {"string list", typed("String", {"English", "Русский"}), "Русский", "Русский", ""},
        {"string list letter case", typed("String", {"English", "Русский"}), "english", "", "допустимые значения"},
        {"string escaped", typed("String"), "a\tb \"c\" d'e", R"(a\tb \"c\" d\'e)", ""},
        {"string line break", typed("String"), "one\r\ntwo", R"(one\r\ntwo)", ""},
        {"string control", typed("String"), std::string("a\x01", 2), "", "управляющие символы"},
        {"string leading space", typed("String"), " x", "", "пробелом"},
        {"string trailing space", typed("String"), "x ", "", "пробелом"},
        {"string trailing no-break space", typed("String"), "x\u00a0", "", "пробелом"},
        {"shortcut", typed("KeyboardShortcut"), "S + LeftShift + LeftControl", "S + LeftShift + LeftControl", ""},
        {"shortcut empty", typed("KeyboardShortcut"), "", "", ""},
        {"shortcut bad key", typed("KeyboardShortcut"), "Ctrl+1", "", "сочетание"},
        {"color", typed("Color"), "3FA9F5C0", "3FA9F5C0", ""},
        {"color short", typed("Color"), "#fff", "#fff", ""},
        {"color bad", typed("Color"), "3FA9F5C", "", "RRGGBBAA"},
        {"vector", typed("Vector3"), R"({"x":0.25,"y":1.75,"z":-3.5})", R"({"x":0.25,"y":1.75,"z":-3.5})", ""},
        {"vector extra field", typed("Vector2"), R"({"x":1,"z":2})", "", R"({"x":0.0,"y":0.0})"},
        {"vector text", typed("Quaternion"), "1,2,3,4", "", "нужны числа"},
        {"rect", typed("Rect"), R"({ "x":40, "y":60, "width":640, "height":360 })",
         R"({ "x":40, "y":60, "width":640, "height":360 })", ""},
        {"rect fraction", typed("Rect"), R"({ "x":40.5, "y":60, "width":640, "height":360 })", "", "целые числа"},
        {"line break in a number", typed("Int32"), "1\n[General]", "", "одной строкой"},
        {"line break in a plain entry", typed(""), "true\nX = 1", "", "одной строкой"},
        {"plain entry", typed(""), "anything = goes #here", "anything = goes #here", ""},
        {"own converter", typed("MyStruct"), "(1; 2)", "(1; 2)", ""},
    };
    // Accepted values must equal written. Refused ones must carry both the fragment and the prefix
    // naming the setting and section.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = cfgValueText(c.entry, c.value);
        if (c.refusal.empty()) {
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, c.written);
        } else {
            // On an unexpected success the written text is printed.
            ASSERT_FALSE(r) << *r;
            EXPECT_NE(r.error().message().find(c.refusal), std::string::npos) << r.error().message();
            EXPECT_TRUE(r.error().message().starts_with("настройка «Max Players» (раздел «General»): "))
                << r.error().message();
        }
    }
}

// With key "[Odd", the value "x]" would make the line "[Odd = x]", which starts with '[' and ends
// with ']'. "x]y" ends with 'y' and passes.
TEST(ConfigValues, AValueThatTurnsTheLineIntoASectionIsRefused) {
    CfgEntry odd = typed("");
    odd.key = "[Odd";
    const auto r = cfgValueText(odd, "x]");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("прочтёт строку как раздел"), std::string::npos);
    EXPECT_TRUE(cfgValueText(odd, "x]y"));
}

// Each case escapes the text, then checks that unescaping gives the original back. Backslashes
// that start no escape stay single, as in D:\Games; those that would start one are doubled.
TEST(ConfigValues, StringsReadBackAsWritten) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Привет, \"путник\"!\nЗаходи", R"(Привет, \"путник\"!\nЗаходи)"},
        {"Don't", R"(Don\'t)"},
        {R"(D:\Games\Screenshots)", R"(D:\Games\Screenshots)"},  // taken raw by BepInEx
        {R"(50\50)", R"(50\50)"},
        {R"(a\b)", R"(a\\b)"},       // a single one would read as a backspace
        {R"(C:\new)", R"(C:\\new)"},
        {R"(\\server\share)", R"(\\\server\share)"},  // "\\" reads as one, "\s" as itself
        {R"(end\)", R"(end\)"},
        {std::string("nul\0x", 5), R"(nul\0x)"},
        {R"(D:\a\"q")", R"(D:\\a\\\"q\")"},
    };
    for (const auto& [text, written] : cases) {
        SCOPED_TRACE(text);
        // escapeCfgString answers a Result and cfgValueText calls it for strings, so a refusal
        // here would fail the case.
        const auto out = escapeCfgString(text);
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, written);
        EXPECT_EQ(unescapeCfgString(*out), text);
    }
    // The drive rule: with a later "\\" the value is unescaped after all.
    EXPECT_EQ(unescapeCfgString(R"(D:\x\\y)"), R"(D:\x\y)");
    // The "\n" after "C:" is kept as two characters, not turned into a line break.
    EXPECT_EQ(unescapeCfgString(R"("C:\n)"), R"("C:\n)");
    // An unknown escape stays as written, backslash included.
    EXPECT_EQ(unescapeCfgString(R"(unknown \q stays)"), R"(unknown \q stays)");
}

}  // namespace
}  // namespace dravna
