/*
 * Parses BepInEx config text into header fields and entries, and rebuilds that text from
 * byte-range edits. forEachLine splits the text into lines and trimmed strips .NET-style
 * whitespace from them. parse then files each "Key = value" line under the last section header,
 * together with the comment block written directly above it, and describe turns that block into
 * description, type, default, range and value-list fields. Each entry keeps the byte offsets of
 * its value in the original text, so CfgEdit ranges taken from parseCfg's entries can be handed to
 * applyEdits along with that same text.
 */
#include "bepinex/config_file.h"

#include <algorithm>

namespace dravna {

namespace {

// The UTF-8 byte order mark, skipped at the start of the text before lines are split.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCreatedBy = "## Settings file was created by plugin ";
constexpr std::string_view kGuid = "## Plugin GUID: ";
constexpr std::string_view kType = "# Setting type:";
constexpr std::string_view kDefault = "# Default value:";
constexpr std::string_view kRange = "# Acceptable value range:";
constexpr std::string_view kValues = "# Acceptable values:";
constexpr std::string_view kFlags = "# Multiple values can be set at the same time";

// The length of the whitespace character at s[i] as .NET's Trim sees it
// (ASCII blanks and the Unicode spaces), or 0.
size_t spaceAt(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    const auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
    if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && at(1) == 0x80 && (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
    return 0;
}

// Whether s[0..end) ends in a whitespace character; its length if so.
size_t spaceBefore(std::string_view s, size_t end) {
    // Tries lengths 1, 2 and 3 and answers the first whose character starts exactly n bytes back;
    // for bytes 61 C2 A0 with end 3, n = 1 sees A0 alone and fails, and n = 2 finds C2 A0 (U+00A0)
    // and answers 2.
    for (size_t n = 1; n <= 3 && n <= end; ++n)
        if (spaceAt(s, end - n) == n) return n;
    return 0;
}

// [begin, end) of s with leading and trailing whitespace left out.
std::pair<size_t, size_t> trimmed(std::string_view s, size_t begin, size_t end) {
    // Steps over whole characters only: a multi-byte space that would run past end stops the scan.
    while (begin < end) {
        const size_t n = spaceAt(s, begin);
        if (n == 0 || begin + n > end) break;
        begin += n;
    }
    while (end > begin) {
        const size_t n = spaceBefore(s, end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return {begin, end};
}


// Splits only at ", " exactly as the value list is written; an empty string gives one empty item,
// and "a, b,c" gives "a" and "b,c".
std::vector<std::string> splitList(std::string_view s) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = s.find(", ", start);
        items.push_back(std::string(s.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 2;
    }
    return items;
}

}  // namespace

std::string trimCfg(std::string_view text) {
    const auto [b, e] = trimmed(text, 0, text.size());
    return std::string(text.substr(b, e - b));
}

namespace {

// Lines as File.ReadAllLines splits them: at CR LF, LF or a lone CR.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    // A text ending in a line break yields no empty last line, because the loop stops once start
    // reaches the end; empty text yields no lines.
    size_t start = text.starts_with(kBom) ? kBom.size() : 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        // f answers false to stop reading; parse uses that to end a header-only read.
        if (!f(start, stop)) return;
        if (end == std::string_view::npos) return;
        // CR LF counts as one break; a CR followed by anything else is a break of its own.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

// Comment lines gathered since the last blank line, section header or key, waiting for the key
// they describe.
struct Pending {
    std::vector<std::string> comments;
    void clear() { comments.clear(); }
};

void readHeaderLine(CfgFile& file, std::string_view line) {
    if (line.starts_with(kCreatedBy)) {
        const std::string_view rest = line.substr(kCreatedBy.size());
        // The last " v" splits name from version: "## Settings file was created by plugin My Mod
        // v1.2.0" gives "My Mod" and "1.2.0"; without " v" the whole rest is the name and version
        // is left as it was.
        const size_t v = rest.rfind(" v");
        file.plugin = std::string(v == std::string_view::npos ? rest : rest.substr(0, v));
        if (v != std::string_view::npos) file.version = std::string(rest.substr(v + 2));
    } else if (line.starts_with(kGuid)) {
        file.guid = trimCfg(line.substr(kGuid.size()));
    }
}

bool isHeaderLine(std::string_view line) { return line.starts_with(kCreatedBy) || line.starts_with(kGuid); }

// Fills the entry's description and type comments from the block above it.
void describe(CfgEntry& entry, const std::vector<std::string>& comments) {
    for (const std::string& c : comments) {
        const std::string_view line = c;
        // Blank "##" lines are kept here as empty items; only the trailing ones are cut after the
        // loop.
        if (line.starts_with("##")) {
            std::string_view d = line.substr(2);
            if (d.starts_with(' ')) d.remove_prefix(1);
            entry.description.emplace_back(d);
        } else if (line.starts_with(kType)) {
            entry.type = trimCfg(line.substr(kType.size()));
        } else if (line.starts_with(kDefault)) {
            entry.defaultValue = trimCfg(line.substr(kDefault.size()));
        } else if (line.starts_with(kRange)) {
            const std::string range = trimCfg(line.substr(kRange.size()));
            const std::string_view r = range;
            const size_t to = r.find(" to ");
            // Only "From a to b" is understood; "From 0 to 10" gives "0" and "10", and any other
            // wording leaves both bounds unset.
            if (r.starts_with("From ") && to != std::string_view::npos) {
                entry.rangeMin = trimCfg(r.substr(5, to - 5));
                entry.rangeMax = trimCfg(r.substr(to + 4));
            }
        } else if (line.starts_with(kValues)) {
            entry.acceptable = splitList(trimCfg(line.substr(kValues.size())));
        } else if (line.starts_with(kFlags)) {
            entry.flags = true;
        }
    }
    while (!entry.description.empty() && entry.description.back().empty()) entry.description.pop_back();
}

CfgFile parse(std::string_view text, bool headerOnly) {
    CfgFile file;
    std::string section;
    Pending pending;
    bool beforeFirst = true;  // the header is read only above the first section or key
    forEachLine(text, [&](size_t begin, size_t end) {
        const auto [b, e] = trimmed(text, begin, end);
        const std::string_view line = text.substr(b, e - b);
        // A blank line breaks the block, so comments separated from a key by a blank line do not
        // describe it.
        if (line.empty()) {
            pending.clear();
            return true;
        }
        if (line.starts_with('#')) {
            // Header lines above the first section or key are kept out of the pending block; later
            // ones are ordinary comments.
            if (beforeFirst && isHeaderLine(line)) readHeaderLine(file, line);
            else pending.comments.emplace_back(line);
            return true;
        }
        beforeFirst = false;
        // In header-only mode the first line that is neither blank nor a comment ends the read.
        if (headerOnly) return false;
        // The name between the brackets is taken as it stands and applies to every key until the
        // next header.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = std::string(line.substr(1, line.size() - 2));
            pending.clear();
            return true;
        }
        // The first '=' splits key from value, so a value may itself contain '='.
        const size_t eq = line.find('=');
        // A line with no '=' is skipped, and it also breaks the comment block.
        if (eq == std::string_view::npos) {
            pending.clear();
            return true;
        }
        CfgEntry entry;
        entry.section = section;
        // Offsets are taken in the whole text, not in the line, so valueBegin and valueEnd can go
        // straight into a CfgEdit.
        const auto [kb, ke] = trimmed(text, b, b + eq);
        entry.key = std::string(text.substr(kb, ke - kb));
        const size_t afterEq = b + eq + 1;
        auto [vb, ve] = trimmed(text, afterEq, e);
        // For "Key = " the trimmed value range is empty at the byte right after "="; moving it
        // past the space makes an edit there produce "Key = x".
        if (vb == ve) {
            // An empty value is written after the one space that follows "=".
            vb = ve = afterEq + (afterEq < end && text[afterEq] == ' ' ? 1 : 0);
        }
        entry.value = std::string(text.substr(vb, ve - vb));
        entry.valueBegin = vb;
        entry.valueEnd = ve;
        describe(entry, pending.comments);
        pending.clear();
        file.entries.push_back(std::move(entry));
        return true;
    });
    return file;
}

}  // namespace

CfgFile parseCfg(std::string_view text) { return parse(text, false); }

CfgFile parseCfgHeader(std::string_view text) { return parse(text, true); }

// Searches from the back so the last occurrence of a duplicated key wins; section and key compare
// exactly, letter case included.
const CfgEntry* findEntry(const CfgFile& file, std::string_view section, std::string_view key) {
    for (auto it = file.entries.rbegin(); it != file.entries.rend(); ++it)
        if (it->section == section && it->key == key) return &*it;
    return nullptr;
}

std::optional<std::string> cfgValue(std::string_view text, std::string_view section, std::string_view key) {
    const CfgFile file = parseCfg(text);
    const CfgEntry* entry = findEntry(file, section, key);
    if (!entry) return std::nullopt;
    return entry->value;
}

std::string applyEdits(std::string_view text, std::vector<CfgEdit> edits) {
    // Sorting by begin lets the copy run once from front to back; overlapping ranges would break
    // it, since each copy resumes at the previous edit's end.
    std::ranges::sort(edits, {}, &CfgEdit::begin);
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (const CfgEdit& edit : edits) {
        // For "a = 1\nb = 2" with edits {10, 11, "3"} and {4, 5, "7"}, the loop appends "a = ",
        // "7", "\nb = ", "3" and then the empty rest, giving "a = 7\nb = 3".
        out.append(text.substr(at, edit.begin - at));
        out += edit.text;
        at = edit.end;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace dravna
