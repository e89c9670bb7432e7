/*
 * Wraps nlohmann::json for reading and writing. parse first replaces invalid UTF-8, then parses
 * either the whole text or only its first value, and turns syntax errors into Russian messages
 * with a line and column. The read overloads fill one field from a value and leave it untouched
 * for null. Writer builds text by hand: it tracks the nesting depth and whether each open
 * container already has a member, and it escapes strings for use inside a script or HTML page.
 */
#include "core/json.h"

#include "core/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace dravna::json {

// Every byte that does not start a valid UTF-8 sequence becomes U+FFFD, as
// the reader must accept such texts instead of refusing the document.
static std::string sanitizeUtf8(std::string_view in, bool& changed) {
    // While every byte is valid, changed stays false and the returned string stays empty, so the
    // caller must then use the input itself.
    changed = false;
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        size_t len = 0;
        // Bytes 0x80–0xC1 and 0xF5–0xFF get no length as lead bytes, so they are always replaced.
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) len = 3;
        else if (c >= 0xF0 && c <= 0xF4) len = 4;
        // A sequence cut short by the end of the input is invalid too.
        bool valid = len > 0 && i + len <= in.size();
        for (size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (valid && len >= 3) {
            const unsigned char c1 = static_cast<unsigned char>(in[i + 1]);
            if (c == 0xE0 && c1 < 0xA0) valid = false;       // overlong
            if (c == 0xED && c1 >= 0xA0) valid = false;      // surrogate
            if (c == 0xF0 && c1 < 0x90) valid = false;       // overlong
            if (c == 0xF4 && c1 >= 0x90) valid = false;      // above U+10FFFF
        }
        if (valid) {
            // Nothing is copied before the first bad byte; after it, valid sequences are appended
            // unchanged.
            if (changed) out.append(in.substr(i, len));
            i += len;
            continue;
        }
        if (!changed) {
            out.reserve(in.size() + 16);
            out.append(in.substr(0, i));
            changed = true;
        }
        out += "\xEF\xBF\xBD";
        // Only the lead byte is replaced, and scanning resumes at the next byte: "\xE0\x80\x80"
        // (overlong) gives three U+FFFD.
        ++i;
    }
    return out;
}

static std::string syntaxError(std::string_view text, size_t bytePos) {
    if (bytePos > text.size()) bytePos = text.size();
    size_t line = 1, column = 1;
    // The count covers the bytes before index bytePos - 1, and columns count characters rather
    // than bytes because continuation bytes are skipped.
    for (size_t i = 0; i + 1 < bytePos; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    // A position at or past the end means the text ended early, so only the line is reported.
    if (bytePos >= text.size()) return "неверный JSON: документ оборвался (строка " + std::to_string(line) + ")";
    return "неверный JSON: строка " + std::to_string(line) + ", позиция " + std::to_string(column);
}

Result<Value> parse(std::string_view text, bool firstValueOnly) {
    bool changed = false;
    std::string cleaned = sanitizeUtf8(text, changed);
    // src points into cleaned only when something was replaced, so error positions refer to the
    // sanitized text.
    const std::string_view src = changed ? std::string_view(cleaned) : text;
    try {
        // Parses the whole text, so anything after the first value is a syntax error.
        if (!firstValueOnly) return Value::parse(src.begin(), src.end());
        std::istringstream stream{std::string(src)};
        Value v;
        // Stream extraction reads one value and leaves whatever follows unread.
        stream >> v;
        return v;
    } catch (const nlohmann::json::parse_error& e) {
        return fail(syntaxError(src, e.byte));
    } catch (const std::exception&) {
        return fail("неверный JSON");
    }
}

Error typeError(std::string_view key, std::string_view expected) {
    // An empty key names no field, as for a top-level value.
    if (key.empty()) return Error::msg("неверный JSON: ожидался " + std::string(expected));
    return Error::msg("неверный JSON: поле " + std::string(key) + " должно быть: " + std::string(expected));
}


// Sizes must match, then the bytes are compared with ASCII letters folded; non-ASCII bytes must be
// equal.
bool keyMatchesFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

Result<void> read(const Value& v, std::string& out, std::string_view key) {
    // Null here, as in every read below, leaves out unchanged, so the field keeps its earlier
    // value.
    if (v.is_null()) return {};
    if (!v.is_string()) return std::unexpected(typeError(key, "текст"));
    out = v.get_ref<const std::string&>();
    return {};
}

Result<void> read(const Value& v, bool& out, std::string_view key) {
    if (v.is_null()) return {};
    if (!v.is_boolean()) return std::unexpected(typeError(key, "да или нет"));
    out = v.get<bool>();
    return {};
}

Result<void> read(const Value& v, int64_t& out, std::string_view key) {
    if (v.is_null()) return {};
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        out = v.get<int64_t>();
        return {};
    }
    // Unsigned values pass only up to INT64_MAX, so 9223372036854775808 fails; fractional numbers
    // fail as well.
    if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        out = static_cast<int64_t>(v.get<uint64_t>());
        return {};
    }
    return std::unexpected(typeError(key, "целое число"));
}

Result<void> read(const Value& v, double& out, std::string_view key) {
    if (v.is_null()) return {};
    // Any number is accepted, integers included.
    if (!v.is_number()) return std::unexpected(typeError(key, "число"));
    out = v.get<double>();
    return {};
}

Result<void> read(const Value& v, Timestamp& out, std::string_view key) {
    if (v.is_null()) return {};
    if (!v.is_string()) return std::unexpected(typeError(key, "дата и время"));
    auto t = parseRfc3339(v.get_ref<const std::string&>());
    if (!t) return std::unexpected(typeError(key, "дата и время в формате RFC 3339"));
    out = *t;
    return {};
}

void Writer::newline() {
    out_ += '\n';
    // Indentation is one space per open level.
    out_.append(static_cast<size_t>(depth_), ' ');
}

void Writer::open(char c) {
    out_ += c;
    ++depth_;
    hasMembers_.push_back(false);
}

void Writer::close(char c) {
    --depth_;
    const bool any = hasMembers_.back();
    hasMembers_.pop_back();
    // An empty container closes on the same line, as "{}" or "[]".
    if (any && indented_) newline();
    out_ += c;
}

void Writer::key(std::string_view k) {
    element();
    string(k);
    out_ += indented_ ? ": " : ":";
}

void Writer::element() {
    // A comma goes before every member except the first of its container.
    if (hasMembers_.back()) out_ += ',';
    hasMembers_.back() = true;
    if (indented_) newline();
}

// Plain bytes are copied in runs; only what needs escaping is written alone.
static bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c == 0xE2; }

void Writer::string(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out_ += '"';
    size_t i = 0;
    while (i < s.size()) {
        size_t run = i;
        while (run < s.size() && !needsEscape(static_cast<unsigned char>(s[run]))) ++run;
        // Plain bytes are copied as a run up to the next byte that needs escaping.
        out_.append(s.data() + i, run - i);
        i = run;
        if (i == s.size()) break;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out_ += "\\\""; ++i; continue;
        case '\\': out_ += "\\\\"; ++i; continue;
        case '\n': out_ += "\\n"; ++i; continue;
        case '\r': out_ += "\\r"; ++i; continue;
        case '\t': out_ += "\\t"; ++i; continue;
        default: break;
        }
        // U+2028 and U+2029 end a line in a script; escape them so the
        // encoding can be evaluated inside the page as it stands.
        if (c == 0xE2) {
            if (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
                out_ += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 3;
            } else {
                out_ += static_cast<char>(c);
                ++i;
            }
            continue;
        }
        // <, > and & too, so the text is safe inside HTML.
        out_ += "\\u00";
        out_ += hex[c >> 4];
        out_ += hex[c & 15];
        ++i;
    }
    out_ += '"';
}

void Writer::number(double d) {
    // NaN and the infinities are written as null.
    if (!std::isfinite(d)) return null();
    char buf[64];
    const double a = std::fabs(d);
    // Fixed notation is used for magnitudes from 1e-6 up to below 1e21, scientific otherwise; with
    // no precision given, to_chars writes the shortest text that reads back to the same value.
    const bool scientific = a != 0 && (a < 1e-6 || a >= 1e21);
    auto res = std::to_chars(buf, buf + sizeof buf, d, scientific ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buf, res.ptr);
    if (scientific) {
        // 1e-07 is written 1e-7, as JavaScript would.
        const auto e = text.find('e');
        // Only a zero right after the exponent's sign is dropped, so "1e+21" and "1.5e-300" stay
        // as they are.
        if (e != std::string::npos && e + 2 < text.size() && text[e + 2] == '0') text.erase(e + 2, 1);
    }
    out_ += text;
}

void write(Writer& w, const std::string& s) { w.string(s); }
void write(Writer& w, bool b) { w.boolean(b); }
void write(Writer& w, int64_t n) { w.integer(n); }
void write(Writer& w, double d) { w.number(d); }
// Timestamps are written as RFC 3339 text, the form that read() accepts back.
void write(Writer& w, const Timestamp& t) { w.string(formatRfc3339(t)); }

}  // namespace dravna::json
