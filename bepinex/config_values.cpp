/*
 * Checks a new value for a BepInEx config entry against the entry's declared type, range and
 * acceptable values, and produces the exact text to write back into the file. cfgValueText is the
 * entry point: it first applies the rules every line must keep, then hands the value to the
 * checker for its type (boolean, integer, floating, shortcut, color, vector, rect or listed
 * names). String values are escaped so that unescapeCfgString, which reads them the way BepInEx
 * does, gives the text back unchanged. Each refusal is an error built by refuse that names the
 * setting.
 */
#include "bepinex/config_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/json.h"
#include "base/text.h"

namespace dravna {

namespace {

struct IntegerType {
    std::string_view name;
    long double min;
    long double max;
};

// Held as long double so they compare directly with parsed values; integerText refuses anything
// outside them even when the file's range is wider.
constexpr std::array<IntegerType, 8> kIntegers{{
    {"Byte", 0, 255},
    {"SByte", -128, 127},
    {"Int16", -32768, 32767},
    {"UInt16", 0, 65535},
    {"Int32", -2147483648.0L, 2147483647.0L},
    {"UInt32", 0, 4294967295.0L},
    {"Int64", -9223372036854775808.0L, 9223372036854775807.0L},
    {"UInt64", 0, 18446744073709551615.0L},
}};

const IntegerType* integerType(std::string_view type) {
    for (const auto& t : kIntegers)
        if (t.name == type) return &t;
    return nullptr;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Names the setting in refusal messages, adding its section only when it has one.
std::string settingName(const CfgEntry& e) {
    if (e.section.empty()) return "«" + e.key + "»";
    return "«" + e.key + "» (раздел «" + e.section + "»)";
}

std::unexpected<Error> refuse(const CfgEntry& e, std::string_view what) {
    return fail("настройка " + settingName(e) + ": " + std::string(what));
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// "-12" style integers: an optional minus and digits only.
bool plainInteger(std::string_view s) {
    // Only a leading minus is allowed; "+5", " 5" and "" are all refused.
    if (s.starts_with('-')) s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// The invariant form of Single and Double (and Decimal without exponent).
bool plainNumber(std::string_view s, bool exponent) {
    // Digits may stand on either side of the point, so "5.", ".5" and "-.5" pass but "." and "-"
    // do not.
    size_t i = s.starts_with('-') ? 1 : 0;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    // The exponent needs at least one digit: "1e5" and "1E-5" pass, "1e" does not; with exponent
    // false the 'e' is left over and the check fails.
    if (exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t start = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        if (i == start) return false;
    }
    return i == s.size();
}

std::optional<long double> number(std::string_view s) {
    std::string text(s);
    // Range bounds are written in the game's culture: "0,5" is a half there.
    for (char& c : text)
        if (c == ',') c = '.';
    // A leading '+' is dropped because from_chars does not take one.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    double value = 0;
    // Parsed as a double: text too large for one gives an error and so no value.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Integers compared exactly enough for every 64-bit value: long double holds them.
std::optional<long double> integerValue(std::string_view s) {
    const bool negative = s.starts_with('-');
    const std::string_view digits = negative ? s.substr(1) : s;
    unsigned long long magnitude = 0;
    // A magnitude above 18446744073709551615 gives an error and is refused before the type bounds
    // are checked; the sign is applied only after parsing.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    const auto v = static_cast<long double>(magnitude);
    return negative ? -v : v;
}

struct Range {
    std::optional<long double> min;
    std::optional<long double> max;
    std::string text;  // "от a до b" as the file gives them
};

Range rangeOf(const CfgEntry& e) {
    Range r;
    // Bounds count only when the file gives both; a bound that does not parse is left unset and
    // unchecked, and then no range text is shown.
    if (!e.rangeMin || !e.rangeMax) return r;
    r.min = number(*e.rangeMin);
    r.max = number(*e.rangeMax);
    if (r.min && r.max) r.text = " от " + *e.rangeMin + " до " + *e.rangeMax;
    return r;
}

bool inRange(const Range& r, long double v) { return (!r.min || v >= *r.min) && (!r.max || v <= *r.max); }

Result<std::string> integerText(const CfgEntry& e, const IntegerType& t, std::string_view value) {
    const Range r = rangeOf(e);
    // With no usable file range an Int32 shows "от -2147483648 до 2147483647"; with "From 1 to 10"
    // the file's own " от 1 до 10" is shown instead.
    const std::string allowed =
        "нужно целое число" + (r.text.empty() ? " от " + std::to_string(static_cast<long long>(t.min)) + " до " +
                                                    (t.name == "UInt64" ? std::string("18446744073709551615")
                                                                        : std::to_string(static_cast<unsigned long long>(t.max)))
                                              : r.text);
    if (!plainInteger(value)) return refuse(e, allowed);
    const auto v = integerValue(value);
    // A value must pass both the type's bounds and the file's range: "300" for a Byte with range
    // "From 0 to 500" is still refused.
    if (!v || *v < t.min || *v > t.max || !inRange(r, *v)) return refuse(e, allowed);
    return std::string(value);
}

Result<std::string> floatText(const CfgEntry& e, std::string_view value) {
    const bool decimal = e.type == "Decimal";
    const Range r = rangeOf(e);
    const std::string allowed = "нужно число с точкой, например 0.5" + (r.text.empty() ? "" : "," + r.text);
    // Decimal takes no exponent; Single and Double do.
    if (!plainNumber(value, !decimal)) return refuse(e, allowed);
    const auto v = number(value);
    // Single is held to float's maximum although it is parsed as a double; Decimal is held to the
    // largest decimal magnitude.
    const long double limit = e.type == "Single" ? std::numeric_limits<float>::max()
                              : decimal          ? 7.9228162514264337593543950335e28L
                                                 : std::numeric_limits<double>::max();
    if (!v || !std::isfinite(*v) || std::fabs(*v) > limit || !inRange(r, *v)) return refuse(e, allowed);
    return std::string(value);
}

// A listed name, matched as Enum.Parse does (letter case ignored); answers
// the list's own spelling.
std::optional<std::string> listed(const std::vector<std::string>& list, std::string_view value) {
    // An exact match is preferred, then an ASCII case-insensitive one; with the list Low, High,
    // "high" comes back as "High".
    for (const auto& item : list)
        if (item == value) return item;
    for (const auto& item : list)
        if (lowerAscii(item) == lowerAscii(value)) return item;
    return std::nullopt;
}

std::string trimAscii(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

Result<std::string> flagsText(const CfgEntry& e, std::string_view value) {
    const std::string allowed = "нужно одно или несколько значений через запятую из: " + joined(e.acceptable);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // Each comma-separated name is trimmed of spaces and tabs and matched alone; "low,HIGH"
        // gives "Low, High", and an empty part, such as one after a trailing comma, is refused
        // unless the list holds an empty name.
        const size_t comma = value.find(',', start);
        const auto item = listed(e.acceptable, trimAscii(value.substr(start, comma - start)));
        if (!item) return refuse(e, allowed);
        parts.push_back(*item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return joined(parts);
}

bool isHex(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

bool colorText(std::string_view s) {
    if (s.starts_with('#')) s.remove_prefix(1);
    // An optional '#' followed by 3, 4, 6 or 8 hex digits.
    if (s.size() != 3 && s.size() != 4 && s.size() != 6 && s.size() != 8) return false;
    for (char c : s)
        if (!isHex(c)) return false;
    return true;
}

bool vectorText(std::string_view s, std::string_view type) {
    const auto doc = json::parse(s);
    if (!doc || !doc->isObject()) return false;
    // Vector4 and Quaternion both take x, y, z and w; a member named otherwise or holding a
    // non-number fails, but missing keys are not required, so "{}" passes.
    const std::string_view keys = type == "Vector2" ? "xy" : type == "Vector3" ? "xyz" : "xyzw";
    for (const auto& m : doc->members) {
        const auto t = m.value.type;
        const bool numeric = t == json::Value::Type::Integer || t == json::Value::Type::Unsigned ||
                             t == json::Value::Type::Float;
        if (m.key.size() != 1 || keys.find(m.key[0]) == std::string_view::npos || !numeric) return false;
    }
    return true;
}

// Rect is read by hand in the game's culture: whole numbers read the same in every one.
bool rectText(std::string_view s) {
    std::string inner;
    // Only plain spaces are removed; a tab stays and makes its part fail.
    for (char c : s)
        if (c != ' ') inner += c;
    if (inner.size() < 2 || inner.front() != '{' || inner.back() != '}') return false;
    const std::string_view body = std::string_view(inner).substr(1, inner.size() - 2);
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        const std::string_view part = body.substr(start, comma - start);
        const size_t colon = part.find(':');
        if (colon == std::string_view::npos) return false;
        std::string key(part.substr(0, colon));
        if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
        // Each part needs a known key, quoted or not, and a plain integer; { "x":0, "y":1.5 } is
        // refused at 1.5.
        const bool known = key == "x" || key == "y" || key == "width" || key == "height" || key == "z" || key == "w";
        if (!known || !plainInteger(part.substr(colon + 1))) return false;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

bool shortcutText(std::string_view s) {
    bool part = false, first = true;
    for (char c : s) {
        // These characters separate key names: "S + LeftControl" reads as the two names "S" and
        // "LeftControl".
        if (c == ' ' || c == '+' || c == ',' || c == ';' || c == '|') {
            part = false;
            continue;
        }
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (!part && !letter) return false;  // Unity key names start with a letter
        if (!letter && !isDigit(c)) return false;
        part = true;
        first = false;
    }
    // An empty value passes; a value made only of separators, such as " + ", names no key and
    // fails.
    return !first || s.empty();
}

bool hasControl(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// A "\w" of .NET's regex at s[i]: ASCII letters, digits, "_", or any non-ASCII
// character (nearly all of them letters); answers its byte length or 0.
size_t wordAt(std::string_view s, size_t i) {
    if (i >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return (isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_') ? 1 : 0;
    // A non-ASCII lead byte and all its continuation bytes count as one word character.
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// BepInEx takes a value matching ^"?\w:\\(?!\\)(?!.+\\\\) as written.
bool rawDrivePath(std::string_view s) {
    // "C:\Games\x" matches and is taken as written; "C:\\Games" fails at its second backslash, and
    // "C:\Games\\x" fails at its doubled pair.
    size_t i = s.starts_with('"') ? 1 : 0;
    const size_t w = wordAt(s, i);
    if (w == 0) return false;
    i += w;
    if (s.substr(i, 2) != ":\\") return false;
    i += 2;
    if (i < s.size() && s[i] == '\\') return false;
    // The search starts one past i because the ".+" in the pattern needs at least one character
    // before the doubled backslash.
    return s.find("\\\\", i + 1) == std::string_view::npos;
}

// Letters that unescapeCfgString decodes after a backslash; a backslash before one of them must be
// doubled to keep its meaning.
constexpr std::string_view kEscapeLetters = "0abtnvfr'\"\\";

// Backslash has no letter here: escaped treats it apart, doubling it only where needed.
std::optional<char> escapeLetter(char c) {
    switch (c) {
        case '\0': return '0';
        case '\a': return 'a';
        case '\b': return 'b';
        case '\t': return 't';
        case '\n': return 'n';
        case '\v': return 'v';
        case '\f': return 'f';
        case '\r': return 'r';
        case '\'': return '\'';
        case '"': return '"';
        default: return std::nullopt;
    }
}

// Backslashes doubled only where a single one would start an escape, unless
// `always`: then every one is doubled.
std::string escaped(std::string_view text, bool always) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (const auto letter = escapeLetter(c)) {
            out += '\\';
            out += *letter;
        } else if (c == '\\') {
            // A backslash before a character that will itself be written as an escape, or before
            // one of the escape letters, is doubled; a backslash followed by "n" becomes "\\n",
            // while "C:\Games" stays as it is.
            const bool starts = i + 1 < text.size() &&
                                (escapeLetter(text[i + 1]) || kEscapeLetters.find(text[i + 1]) != std::string_view::npos);
            out += always || starts ? "\\\\" : "\\";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string unescapeCfgString(std::string_view raw) {
    // A value shaped like a drive path comes back byte for byte; in any other value each backslash
    // pair is decoded.
    if (rawDrivePath(raw)) return std::string(raw);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char next = raw[++i];
        switch (next) {
            case '0': out += '\0'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'v': out += '\v'; break;
            case 'f': out += '\f'; break;
            case 'r': out += '\r'; break;
            case '\'': case '"': case '\\': out += next; break;
            // An unknown escape keeps both of its characters, and a backslash at the very end
            // stays as it is.
            default: out += '\\'; out += next;
        }
    }
    return out;
}

std::optional<std::string> escapeCfgString(std::string_view text) {
    // The light form is tried first and full doubling second: text "C:\x", a line feed, then "y"
    // escapes lightly to "C:\x\ny", which is read raw as a drive path, while "C:\\x\ny" reads back
    // exactly.
    for (const bool always : {false, true}) {
        std::string out = escaped(text, always);
        if (unescapeCfgString(out) == text) return out;
    }
    // Neither form reads back to the text, so the text has no form in the file.
    return std::nullopt;
}

std::string cfgShownValue(const CfgEntry& entry, std::string_view raw) {
    // Only String values are stored escaped; every other type is shown as written.
    return entry.type == "String" ? unescapeCfgString(raw) : std::string(raw);
}

Result<std::string> cfgValueText(const CfgEntry& e, std::string_view value) {
    std::string text;
    if (e.type == "String") {
        // Control characters with an escape letter can be written escaped; the others cannot be
        // stored.
        for (char c : value)
            if (static_cast<unsigned char>(c) < 0x20 && !escapeLetter(c))
                return refuse(e, "текст не может содержать управляющие символы");
        // AcceptableValueList compares strings exactly.
        if (!e.acceptable.empty() && std::ranges::find(e.acceptable, value) == e.acceptable.end())
            return refuse(e, "допустимые значения: " + joined(e.acceptable));
        auto out = escapeCfgString(value);
        if (!out) return refuse(e, "этот текст BepInEx прочтёт иначе — уберите обратные косые черты");
        text = std::move(*out);
    } else {
        if (hasControl(value)) return refuse(e, "значение должно быть одной строкой без управляющих символов");
        text = std::string(value);
    }
    // BepInEx trims every line: spaces at the ends of a value are lost.
    if (trimCfg(text) != text) return refuse(e, "значение не может начинаться или кончаться пробелом");
    // "[Key = x]" would be read as a section header.
    if (e.key.starts_with('[') && text.ends_with(']'))
        return refuse(e, "значение не может кончаться на «]»: BepInEx прочтёт строку как раздел");
    // Untyped and String entries need no further check once the line rules hold.
    if (e.type == "String" || e.type.empty()) return text;

    if (e.type == "Boolean") {
        // Only lower-case "true" and "false" are taken.
        if (text != "true" && text != "false") return refuse(e, "допустимо true или false");
        return text;
    }
    if (const IntegerType* t = integerType(e.type)) {
        auto out = integerText(e, *t, text);
        // The list is matched with listed, but the text as typed is kept, not the list's spelling.
        if (out && !e.acceptable.empty() && !listed(e.acceptable, text))
            return refuse(e, "допустимые значения: " + joined(e.acceptable));
        return out;
    }
    if (e.type == "Single" || e.type == "Double" || e.type == "Decimal") {
        auto out = floatText(e, text);
        if (out && !e.acceptable.empty() && !listed(e.acceptable, text))
            return refuse(e, "допустимые значения: " + joined(e.acceptable));
        return out;
    }
    if (e.type == "KeyboardShortcut") {
        if (!shortcutText(text)) return refuse(e, "нужна клавиша или сочетание вида S + LeftControl (имена клавиш Unity)");
        return text;
    }
    if (e.type == "Color") {
        if (!colorText(text)) return refuse(e, "нужен цвет вида RRGGBBAA из шестнадцатеричных цифр");
        return text;
    }
    if (e.type == "Vector2" || e.type == "Vector3" || e.type == "Vector4" || e.type == "Quaternion") {
        if (!vectorText(text, e.type)) return refuse(e, R"(нужны числа вида {"x":0.0,"y":0.0})");
        return text;
    }
    if (e.type == "Rect") {
        if (!rectText(text)) return refuse(e, R"(нужны целые числа вида { "x":0, "y":0, "width":100, "height":100 })");
        return text;
    }
    // Any other type with a value list is treated as a set of names: flags take a comma list, the
    // others one name, each answered in the list's spelling.
    if (!e.acceptable.empty()) {
        if (e.flags) return flagsText(e, text);
        const auto item = listed(e.acceptable, text);
        if (!item) return refuse(e, "допустимые значения: " + joined(e.acceptable));
        return *item;
    }
    // A type with a converter of its plugin's own: any one-line text.
    return text;
}

}  // namespace dravna
