#pragma once

// The program's JSON rules, written once for every record: records declare a
// field table (`jsonFields`), and the lenient reader and the exact writer below
// walk it. nlohmann-json only tokenises (through its SAX interface); the
// document tree, the mapping and the output form are ours.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/timestamp.h"

namespace dravna {

// A list that remembers whether it ever received an entry: one that never did
// is written as null, one read from [] is written back as [].
template <class T>
struct List : std::vector<T> {
    using std::vector<T>::vector;
    bool present = false;

    void add(T value) {
        present = true;
        this->push_back(std::move(value));
    }
    bool isNull() const { return !present && this->empty(); }
};

template <class R, class T>
struct Field {
    std::string_view key;
    T R::*member;
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
    return {key, member};
}

template <class T>
concept JsonRecord = requires { jsonFields(std::type_identity<T>{}); };

namespace json {

struct Member;

// A parsed document. Objects keep every member in the order written,
// duplicates included, so the reader decides repeated keys in document order.
struct Value {
    enum class Type { Null, Boolean, Integer, Unsigned, Float, OutOfRange, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<Member> members;
    // Set by parseUntilError on an array or object the syntax error broke off
    // inside: it holds only what came whole before the error.
    bool cut = false;

    static Value of(Type t);

    bool isNull() const { return type == Type::Null; }
    bool isString() const { return type == Type::String; }
    bool isBoolean() const { return type == Type::Boolean; }
    bool isArray() const { return type == Type::Array; }
    bool isObject() const { return type == Type::Object; }
    // The last member with exactly this key, or nullptr.
    const Value* find(std::string_view key) const;
};

struct Member {
    std::string key;
    Value value;
};

// Defined once Member is complete: building a Value needs its member list's type.
inline Value Value::of(Type t) {
    Value v;
    v.type = t;
    return v;
}

// Parses text by the program's rules: invalid UTF-8 and unpaired surrogate
// escapes become U+FFFD; a number beyond the double range fails only the
// field that reads it. With firstValueOnly, whatever follows the first value
// is not read.
Result<Value> parse(std::string_view text, bool firstValueOnly = false);
// For a damaged document: what came before its first syntax error, by the
// rules of parse. A key whose value never came is left out and every array or
// object still open at the error is marked cut; nothing after the error is
// read. A whole document (or one with only garbage after it) has nothing cut.
Value parseUntilError(std::string_view text);

Error typeError(std::string_view key, std::string_view expected);

bool keyMatchesFolded(std::string_view a, std::string_view b);

Result<void> read(const Value& v, std::string& out, std::string_view key);
Result<void> read(const Value& v, bool& out, std::string_view key);
Result<void> read(const Value& v, int64_t& out, std::string_view key);
Result<void> read(const Value& v, double& out, std::string_view key);
Result<void> read(const Value& v, Timestamp& out, std::string_view key);

template <class T>
Result<void> read(const Value& v, List<T>& out, std::string_view key);
template <class T>
Result<void> read(const Value& v, std::vector<T>& out, std::string_view key);
template <class T>
Result<void> read(const Value& v, std::map<std::string, T>& out, std::string_view key);
template <JsonRecord R>
Result<void> read(const Value& v, R& out, std::string_view key);

template <class T>
Result<void> readList(const Value& v, std::vector<T>& out, std::string_view key) {
    if (v.isNull()) {
        out.clear();
        return {};
    }
    if (!v.isArray()) return std::unexpected(typeError(key, "список"));
    out.clear();
    out.reserve(v.items.size());
    for (const auto& item : v.items) {
        T element{};
        DRAVNA_TRY(read(item, element, key));
        out.push_back(std::move(element));
    }
    return {};
}

template <class T>
Result<void> read(const Value& v, List<T>& out, std::string_view key) {
    DRAVNA_TRY(readList(v, static_cast<std::vector<T>&>(out), key));
    out.present = v.isArray();
    return {};
}

template <class T>
Result<void> read(const Value& v, std::vector<T>& out, std::string_view key) {
    return readList(v, out, key);
}

template <class T>
Result<void> read(const Value& v, std::map<std::string, T>& out, std::string_view key) {
    if (v.isNull()) {
        out.clear();
        return {};
    }
    if (!v.isObject()) return std::unexpected(typeError(key, "объект"));
    for (const auto& [k, item] : v.members) {
        T element{};
        DRAVNA_TRY(read(item, element, k));
        out[k] = std::move(element);
    }
    return {};
}

// Finds the field a document key selects: the exact key, else one that
// differs only in letter case. Answers the field's index or -1.
template <class Tuple>
int selectField(const Tuple& fields, std::string_view key) {
    int exact = -1, folded = -1, i = 0;
    std::apply(
        [&](const auto&... f) {
            ((exact < 0 && f.key == key ? exact = i : (folded < 0 && keyMatchesFolded(f.key, key) ? folded = i : 0),
              ++i),
             ...);
        },
        fields);
    return exact >= 0 ? exact : folded;
}

template <JsonRecord R>
Result<void> read(const Value& v, R& out, std::string_view key) {
    if (v.isNull()) return {};
    if (!v.isObject()) return std::unexpected(typeError(key, "объект"));
    const auto fields = jsonFields(std::type_identity<R>{});
    for (const auto& [k, item] : v.members) {
        const int index = selectField(fields, k);
        if (index < 0) continue;
        Result<void> result;
        int i = 0;
        std::apply([&](const auto&... f) { ((i++ == index ? (void)(result = read(item, out.*(f.member), f.key)) : (void)0), ...); },
                   fields);
        if (!result) return result;
    }
    return {};
}

// The writer: compact, or indented by one space per level.
class Writer {
public:
    explicit Writer(bool indented) : indented_(indented) {}

    void null() { out_ += "null"; }
    void boolean(bool b) { out_ += b ? "true" : "false"; }
    void integer(int64_t n) { out_ += std::to_string(n); }
    void unsignedInteger(uint64_t n) { out_ += std::to_string(n); }
    void number(double d);
    void string(std::string_view s);
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view k);
    void element();  // before each array element
    std::string take() { return std::move(out_); }

private:
    void open(char c);
    void close(char c);
    void newline();

    bool indented_;
    std::string out_;
    int depth_ = 0;
    std::vector<bool> hasMembers_;
};

void write(Writer& w, const std::string& s);
void write(Writer& w, bool b);
void write(Writer& w, int64_t n);
void write(Writer& w, double d);
void write(Writer& w, const Timestamp& t);
void write(Writer& w, const Value& v);

template <class T>
void write(Writer& w, const List<T>& list);
template <class T>
void write(Writer& w, const std::vector<T>& list);
template <class T>
void write(Writer& w, const std::map<std::string, T>& map);
template <JsonRecord R>
void write(Writer& w, const R& record);

template <class T>
void write(Writer& w, const std::vector<T>& list) {
    w.beginArray();
    for (const auto& item : list) {
        w.element();
        write(w, item);
    }
    w.endArray();
}

template <class T>
void write(Writer& w, const List<T>& list) {
    if (list.isNull()) return w.null();
    write(w, static_cast<const std::vector<T>&>(list));
}

template <class T>
void write(Writer& w, const std::map<std::string, T>& map) {
    w.beginObject();
    for (const auto& [k, v] : map) {
        w.key(k);
        write(w, v);
    }
    w.endObject();
}

template <JsonRecord R>
void write(Writer& w, const R& record) {
    w.beginObject();
    std::apply(
        [&](const auto&... f) {
            ((w.key(f.key), write(w, record.*(f.member))), ...);
        },
        jsonFields(std::type_identity<R>{}));
    w.endObject();
}

}  // namespace json

// Decodes a whole document into target by the lenient rules.
template <class T>
Result<void> decodeJson(std::string_view text, T& target, bool firstValueOnly = false) {
    DRAVNA_TRY_ASSIGN(auto value, json::parse(text, firstValueOnly));
    return json::read(value, target, "");
}

// Compact form, for results and events sent to the page.
template <class T>
std::string encodeJson(const T& value) {
    json::Writer w(false);
    json::write(w, value);
    return w.take();
}

// The file form of the state file and the manifest.
template <class T>
std::string encodeJsonIndented(const T& value) {
    json::Writer w(true);
    json::write(w, value);
    return w.take();
}

}  // namespace dravna
