#pragma once

// BepInEx config files (*.cfg) read the way BepInEx reads them, and edited in
// place: an edit replaces the value bytes of the changed lines and nothing else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravna {

// One "Key = value" line with the comment block written above it.
struct CfgEntry {
    std::string section;  // "" for keys before the first section header
    std::string key;
    std::string value;    // the raw text BepInEx reads: trimmed, not unescaped
    size_t valueBegin = 0;  // where the value's bytes lie in the file text
    size_t valueEnd = 0;
    std::vector<std::string> description;  // the "## " lines, without the marker
    std::string type;                      // "# Setting type: …", "" for a plain entry
    std::optional<std::string> defaultValue;
    std::optional<std::string> rangeMin;   // "# Acceptable value range: From a to b"
    std::optional<std::string> rangeMax;
    std::vector<std::string> acceptable;   // "# Acceptable values: a, b, c"
    bool flags = false;                    // the "Multiple values can be set…" line
};

struct CfgFile {
    std::string plugin;  // from "## Settings file was created by plugin {Name} v{Version}"
    std::string version;
    std::string guid;    // from "## Plugin GUID: {GUID}"
    std::vector<CfgEntry> entries;  // in file order, every occurrence of a key
};

CfgFile parseCfg(std::string_view text);

// The text without the leading and trailing whitespace BepInEx trims off a line.
std::string trimCfg(std::string_view text);

// Only the header lines (plugin, version, GUID); reads no further.
CfgFile parseCfgHeader(std::string_view text);

// The entry BepInEx uses for section/key: the last one in the file.
const CfgEntry* findEntry(const CfgFile& file, std::string_view section, std::string_view key);

// The raw value of section/key as BepInEx reads it, if the file has the key.
std::optional<std::string> cfgValue(std::string_view text, std::string_view section, std::string_view key);

struct CfgEdit {
    size_t begin = 0;
    size_t end = 0;
    std::string text;  // the new value bytes
};

// The text with each edit's byte range replaced; edits may come in any order
// but must not overlap.
std::string applyEdits(std::string_view text, std::vector<CfgEdit> edits);

}  // namespace dravna
