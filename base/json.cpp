/*
 * Reads JSON text into Value trees and writes values back out as text. Reading first repairs
 * invalid UTF-8. Then prepare rewrites unpaired surrogate escapes and overflowing numbers in a
 * copy of the same length, and nlohmann's SAX parser feeds Builder, which places each event into
 * the tree through a stack of open containers. The number ordinals that prepare records let
 * Builder mark those numbers OutOfRange. At a syntax error, parse answers an error naming the line
 * and column, while parseUntilError answers the tree built so far. The read overloads map a Value
 * onto C++ types, and Writer appends output while tracking, for each open container, whether a
 * comma is due.
 */
#include "base/json.h"

#include "base/text.h"
#include "base/utf8.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace dravna::json {

namespace {

// What the tokenizer must not see: an unpaired surrogate escape is rewritten
// as \ufffd, and a number beyond the double range as 0 padded with spaces,
// its place among the document's numbers remembered. Both keep the length,
// so syntax errors still point at the right place.
struct Prepared {
    std::string text;                  // empty when nothing needed rewriting
    std::vector<size_t> hugeNumbers;   // ordinals among all number tokens, ascending
};

// Reads the four hex digits at `at` as one code unit; answers -1 when fewer than four bytes remain
// or any byte is not a hex digit, and isHigh and isLow reject that value.
int hexValue(std::string_view s, size_t at) {
    if (at + 4 > s.size()) return -1;
    int v = 0;
    for (size_t k = at; k < at + 4; ++k) {
        const char c = s[k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

bool isHigh(int u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(int u) { return u >= 0xDC00 && u <= 0xDFFF; }

// True when a number token lies above the double range (below it, the
// tokenizer reads zero or a subnormal, which is fine).
bool overflowsDouble(std::string_view token) {
    double ignored = 0;
    const char* first = token.data() + (token.starts_with('-') ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, token.data() + token.size(), ignored);
    // from_chars reports result_out_of_range for both overflow and underflow, so the decimal
    // magnitude below tells them apart.
    if (ec != std::errc::result_out_of_range) return false;
    // Decimal magnitude: digits before the point (leading zeros aside), or
    // minus the zeros after it, plus the exponent.
    const size_t e = token.find_first_of("eE");
    const std::string_view mantissa = token.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = token.substr(e + 1);
        const bool negative = digits.starts_with('-');
        if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
        // Exponent digits are capped at a billion so a very long exponent cannot overflow the long
        // long.
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
        if (negative) exponent = -exponent;
    }
    long long magnitude = 0;
    bool seenNonZero = false, afterPoint = false;
    for (char c : mantissa) {
        if (c == '.') afterPoint = true;
        if (c < '0' || c > '9') continue;
        if (!afterPoint && (seenNonZero || c != '0')) {
            seenNonZero = true;
            ++magnitude;
        } else if (afterPoint && !seenNonZero) {
            if (c != '0') seenNonZero = true;
            else --magnitude;
        }
    }
    // Example: "1e400" gives 1 + 400 = 401, above the range; "0.001e-400" gives -2 - 400, an
    // underflow that is left alone.
    return magnitude + exponent > 0;
}

Prepared prepare(std::string_view in) {
    Prepared p;
    // The input is copied only at the first rewrite; since every rewrite keeps the length, offsets
    // into `in` stay valid in the copy.
    const auto edit = [&]() -> std::string& {
        if (p.text.empty()) p.text.assign(in);
        return p.text;
    };
    size_t numbers = 0;
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '"') {
            // Inside a string nothing counts as a number token; a backslash and the byte after it
            // are skipped together so an escaped quote does not end the string.
            for (++i; i < in.size() && in[i] != '"'; ++i) {
                if (in[i] != '\\') continue;
                if (i + 1 < in.size() && in[i + 1] == 'u') {
                    const int u = hexValue(in, i + 2);
                    const bool paired =
                        isHigh(u) && i + 6 <= in.size() && in.substr(i + 6, 2) == "\\u" && isLow(hexValue(in, i + 8));
                    if (paired) {
                        // Together with the loop's own increment, this steps past both six-byte
                        // escapes of a valid pair.
                        i += 11;
                        continue;
                    }
                    if (isHigh(u) || isLow(u)) edit().replace(i + 2, 4, "fffd");
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t end = in.find_first_not_of("+-0123456789.eE", i);
            const std::string_view token = in.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
            if (overflowsDouble(token)) {
                p.hugeNumbers.push_back(numbers);
                // A lone 0 keeps a number at this place for the tokenizer, and the spaces after it
                // are whitespace; Builder turns that number back into OutOfRange by its ordinal.
                edit().replace(i, token.size(), "0" + std::string(token.size() - 1, ' '));
            }
            // Every number token counts here, rewritten or not, so these ordinals line up with
            // Builder's count of number events.
            ++numbers;
            i += token.size();
            continue;
        }
        ++i;
    }
    return p;
}

std::string syntaxError(std::string_view text, size_t bytePos) {
    if (bytePos > text.size()) bytePos = text.size();
    size_t line = 1, column = 1;
    // bytePos is taken as one-based, so only the bytes before it are counted, and UTF-8
    // continuation bytes add no column: in "é," with bytePos 3, the two bytes of é give column 2.
    for (size_t i = 0; i + 1 < bytePos; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    // A position at or past the end means the input ran out before the value closed, so only the
    // line is given.
    if (bytePos >= text.size()) return "неверный JSON: документ оборвался (строка " + std::to_string(line) + ")";
    return "неверный JSON: строка " + std::to_string(line) + ", позиция " + std::to_string(column);
}

// Deeper documents are refused rather than risking the stack in the
// recursive reader and destructor.
constexpr size_t kMaxDepth = 512;

// Builds our tree from the tokenizer's events.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    // huge_ is a reference to the caller's vector, which must outlive the builder.
    explicit Builder(const std::vector<size_t>& hugeNumbers) : huge_(hugeNumbers) {}

    bool null() override { return scalar(Value{}); }
    bool boolean(bool b) override {
        Value v = Value::of(Value::Type::Boolean);
        v.boolean = b;
        return scalar(std::move(v));
    }
    bool number_integer(number_integer_t n) override {
        Value v = Value::of(Value::Type::Integer);
        v.integer = n;
        return number(std::move(v));
    }
    bool number_unsigned(number_unsigned_t n) override {
        Value v = Value::of(Value::Type::Unsigned);
        v.unsignedInteger = n;
        return number(std::move(v));
    }
    bool number_float(number_float_t d, const string_t&) override {
        Value v = Value::of(Value::Type::Float);
        v.number = d;
        return number(std::move(v));
    }
    bool string(string_t& s) override {
        Value v = Value::of(Value::Type::String);
        v.text = std::move(s);
        return scalar(std::move(v));
    }
    // Returning false stops the parse; JSON text never produces binary values.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Value::Type::Object); }
    bool key(string_t& k) override {
        // The member is added at once with a null value, and slot fills it when the value arrives;
        // pendingKey_ marks the gap for salvage.
        stack_.back()->members.push_back(Member{std::move(k), Value{}});
        pendingKey_ = true;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::Type::Array); }
    bool end_array() override { return close(); }
    // Returning false makes sax_parse stop and answer false; the position is kept for syntaxError.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        errorAt = position;
        return false;
    }

    // After a syntax error: the tree as far as it came whole.
    Value salvage() {
        // Only the innermost open object can hold a key still waiting for its value, because
        // opening a child clears the flag in slot.
        if (pendingKey_) stack_.back()->members.pop_back();
        // Each container still on the stack was broken off by the error; an error before any value
        // leaves root null.
        for (Value* open : stack_) open->cut = true;
        stack_.clear();
        return std::move(root);
    }

    Value root;
    size_t errorAt = 0;
    bool tooDeep = false;

private:
    // Where the next value goes: the root, the end of the open array, or the
    // member whose key came last. Parents never grow while a child is open,
    // so the pointers on the stack stay valid.
    Value* slot() {
        if (stack_.empty()) return &root;
        Value* parent = stack_.back();
        if (parent->isArray()) return &parent->items.emplace_back();
        pendingKey_ = false;
        return &parent->members.back().value;
    }
    bool scalar(Value v) {
        *slot() = std::move(v);
        return true;
    }
    bool number(Value v) {
        // huge_ is ascending and numbers_ counts every number event, so one comparison per number
        // finds the next rewritten token; with huge_ {1}, the second number of [5, 1e999] becomes
        // OutOfRange.
        if (nextHuge_ < huge_.size() && huge_[nextHuge_] == numbers_) {
            v = Value::of(Value::Type::OutOfRange);
            ++nextHuge_;
        }
        ++numbers_;
        return scalar(std::move(v));
    }
    bool open(Value::Type type) {
        // At 512 open containers the next one is refused; tooDeep lets build tell this case from a
        // syntax error, since errorAt is not set.
        if (stack_.size() >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        Value* v = slot();
        v->type = type;
        stack_.push_back(v);
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    const std::vector<size_t>& huge_;
    size_t nextHuge_ = 0;
    size_t numbers_ = 0;
    std::vector<Value*> stack_;
    bool pendingKey_ = false;  // the last key's value has not come yet
};

}  // namespace

const Value* Value::find(std::string_view key) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->key == key) return &it->value;
    return nullptr;
}

namespace {

// Tokenises text into our tree; at a syntax error answers the error, or with
// salvage what came before it.
Result<Value> build(std::string_view text, bool firstValueOnly, bool salvage) {
    // repaired and prepared.text own the bytes that text points at after each step, so both must
    // live until parsing ends.
    std::string repaired;
    if (!isValidUtf8(text)) {
        repaired = repairUtf8(text);
        text = repaired;
    }
    Prepared prepared = prepare(text);
    if (!prepared.text.empty()) text = prepared.text;
    Builder builder(prepared.hugeNumbers);
    bool ok = false;
    try {
        // The last argument is strict: when false, input after the first value is not checked.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                       !firstValueOnly);
    } catch (const std::exception&) {
        return fail("неверный JSON");
    }
    if (ok) return std::move(builder.root);
    // Salvage answers the partial tree even when the stop came from the depth limit.
    if (salvage) return builder.salvage();
    if (builder.tooDeep) return fail("неверный JSON: слишком глубокая вложенность");
    return fail(syntaxError(text, builder.errorAt));
}

}  // namespace

Result<Value> parse(std::string_view text, bool firstValueOnly) { return build(text, firstValueOnly, false); }

// build fails in salvage mode only when it caught an exception, and that case answers null.
Value parseUntilError(std::string_view text) { return build(text, false, true).value_or(Value{}); }

Error typeError(std::string_view key, std::string_view expected) {
    // An empty key means the document's top level, so the message names no field.
    if (key.empty()) return Error::msg("неверный JSON: ожидался " + std::string(expected));
    return Error::msg("неверный JSON: поле " + std::string(key) + " должно быть: " + std::string(expected));
}


bool keyMatchesFolded(std::string_view a, std::string_view b) {
    // Bytes compare one to one through lowerAscii, so keys of different byte lengths never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

Result<void> read(const Value& v, std::string& out, std::string_view key) {
    // Null leaves out unchanged and succeeds, as in every read here, so a field given as null
    // keeps its prior value.
    if (v.isNull()) return {};
    if (!v.isString()) return std::unexpected(typeError(key, "текст"));
    out = v.text;
    return {};
}

Result<void> read(const Value& v, bool& out, std::string_view key) {
    if (v.isNull()) return {};
    if (!v.isBoolean()) return std::unexpected(typeError(key, "да или нет"));
    out = v.boolean;
    return {};
}

Result<void> read(const Value& v, int64_t& out, std::string_view key) {
    using enum Value::Type;
    if (v.isNull()) return {};
    if (v.type == Integer) {
        out = v.integer;
        return {};
    }
    // Unsigned is accepted only up to INT64_MAX; a Float such as 1.0 is refused, as is OutOfRange.
    if (v.type == Unsigned && v.unsignedInteger <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        out = static_cast<int64_t>(v.unsignedInteger);
        return {};
    }
    return std::unexpected(typeError(key, "целое число"));
}

Result<void> read(const Value& v, double& out, std::string_view key) {
    using enum Value::Type;
    if (v.isNull()) return {};
    switch (v.type) {
    case Integer: out = static_cast<double>(v.integer); return {};
    // Values above 2^53 may round: 9007199254740993 reads as 9007199254740992.
    case Unsigned: out = static_cast<double>(v.unsignedInteger); return {};
    case Float: out = v.number; return {};
    case Null:
    case Boolean:
    // OutOfRange ends in the type error, which is how an overflowing number fails only the field
    // that reads it.
    case OutOfRange:
    case String:
    case Array:
    case Object: break;
    }
    return std::unexpected(typeError(key, "число"));
}

Result<void> read(const Value& v, Timestamp& out, std::string_view key) {
    if (v.isNull()) return {};
    if (!v.isString()) return std::unexpected(typeError(key, "дата и время"));
    auto t = parseRfc3339(v.text);
    // A string that is not RFC 3339 gets the more specific message.
    if (!t) return std::unexpected(typeError(key, "дата и время в формате RFC 3339"));
    out = *t;
    return {};
}

void Writer::newline() {
    out_ += '\n';
    // One space for each open level; open or close has already updated depth_.
    out_.append(static_cast<size_t>(depth_), ' ');
}

void Writer::open(char c) {
    out_ += c;
    ++depth_;
    hasMembers_.push_back(false);
}

void Writer::close(char c) {
    // depth_ drops before the newline so the closing bracket lines up with its parent's entries;
    // an empty container stays {} or [] with no line break.
    --depth_;
    const bool any = hasMembers_.back();
    hasMembers_.pop_back();
    if (any && indented_) newline();
    out_ += c;
}

void Writer::key(std::string_view k) {
    // key and element need an open object or array, since they read hasMembers_.back().
    element();
    string(k);
    out_ += indented_ ? ": " : ":";
}

void Writer::element() {
    // A comma goes before every entry of a container except the first.
    if (hasMembers_.back()) out_ += ',';
    hasMembers_.back() = true;
    if (indented_) newline();
}

// Plain bytes are copied in runs; only what needs escaping is written alone.
static bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || c == 0xE2; }

void Writer::string(std::string_view s) {
    // What the program writes is always valid UTF-8, whatever it was given
    // (a Linux file name need not be).
    if (!isValidUtf8(s)) {
        const std::string repaired = repairUtf8(s);
        // The repaired copy is written by this same function.
        return string(repaired);
    }
    static constexpr char hex[] = "0123456789abcdef";
    out_ += '"';
    size_t i = 0;
    while (i < s.size()) {
        size_t run = i;
        while (run < s.size() && !needsEscape(static_cast<unsigned char>(s[run]))) ++run;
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
            // 0xE2 is only a candidate for U+2028 (E2 80 A8) or U+2029 (E2 80 A9); any other
            // sequence starting with it is copied byte by byte.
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
    // NaN and the infinities have no JSON form and are written as null.
    if (!std::isfinite(d)) return null();
    char buf[64];
    const double a = std::fabs(d);
    // Fixed notation covers magnitudes from 1e-6 up to below 1e21, and zero is always written
    // fixed.
    const bool scientific = a != 0 && (a < 1e-6 || a >= 1e21);
    // to_chars with a format and no precision gives the shortest text that reads back to the same
    // double, so 0.1 is written 0.1.
    auto res = std::to_chars(buf, buf + sizeof buf, d, scientific ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buf, res.ptr);
    if (scientific) {
        // 1e-07 is written 1e-7, as JavaScript would.
        const auto e = text.find('e');
        // text[e + 2] is the first exponent digit after its sign: 1e-07 has '0' there and loses
        // it, while 1e+21 has '2' and stays.
        if (e != std::string::npos && e + 2 < text.size() && text[e + 2] == '0') text.erase(e + 2, 1);
    }
    out_ += text;
}

void write(Writer& w, const std::string& s) { w.string(s); }
void write(Writer& w, bool b) { w.boolean(b); }
void write(Writer& w, int64_t n) { w.integer(n); }
void write(Writer& w, double d) { w.number(d); }
// Timestamps go out as RFC 3339 text, the form that read(Timestamp) accepts.
void write(Writer& w, const Timestamp& t) { w.string(formatRfc3339(t)); }

void write(Writer& w, const Value& v) {
    using enum Value::Type;
    switch (v.type) {
    case Null:
    // OutOfRange holds no number to write, so it goes out as null.
    case OutOfRange: return w.null();
    case Boolean: return w.boolean(v.boolean);
    case Integer: return w.integer(v.integer);
    case Unsigned: return w.unsignedInteger(v.unsignedInteger);
    case Float: return w.number(v.number);
    case String: return w.string(v.text);
    case Array: return write(w, v.items);
    case Object:
        w.beginObject();
        // Members go out in stored order, duplicates included.
        for (const auto& m : v.members) {
            w.key(m.key);
            write(w, m.value);
        }
        return w.endObject();
    }
}

}  // namespace dravna::json
