// The BepInEx config parser and editor: every value range lies where the
// value's bytes are; an accepted new value, written in, reads back as itself
// and leaves every other byte and every other entry as they were.

#include "bepinex/config_file.h"
#include "bepinex/config_values.h"
#include "support/scratch_tree.h"

using namespace dravna;

namespace {

// Turns `value` into stored bytes with `cfgValueText` and does nothing if it refuses them. It
// splices the bytes over the entry's value range, reparses, and checks that only that entry's
// value changed. For String entries, it also checks that the shown value equals the requested one.
void checkEdit(std::string_view text, const CfgFile& file, size_t index, std::string_view value) {
    const CfgEntry& e = file.entries[index];
    const auto bytes = cfgValueText(e, value);
    if (!bytes) return;
    const std::string edited = applyEdits(text, {{e.valueBegin, e.valueEnd, *bytes}});
    fuzz::check(edited.compare(0, e.valueBegin, text.substr(0, e.valueBegin)) == 0, "bytes before the value changed");
    // The new value ends at valueBegin plus its own length. For example, range 10..13 replaced by
    // "1" means edited text from offset 11 must equal the original from offset 13.
    fuzz::check(std::string_view(edited).substr(e.valueBegin + bytes->size()) == text.substr(e.valueEnd),
                "bytes after the value changed");
    const CfgFile again = parseCfg(edited);
    fuzz::check(again.entries.size() == file.entries.size(), "an edit changed the number of entries", edited);
    for (size_t i = 0; i < file.entries.size(); ++i) {
        const CfgEntry& a = file.entries[i];
        const CfgEntry& b = again.entries[i];
        fuzz::check(a.section == b.section && a.key == b.key && a.type == b.type, "an edit changed another key", edited);
        if (i != index) fuzz::check(a.value == b.value, "an edit changed another value", edited);
    }
    const CfgEntry& changed = again.entries[index];
    fuzz::check(changed.value == *bytes, "the written value reads back otherwise", edited);
    if (e.type == "String") fuzz::check(cfgShownValue(changed, changed.value) == value, "a string reads back otherwise");
}

}  // namespace

// For any input, checks that each parsed value range lies inside the text and holds exactly the
// entry's value. The header parsed alone must agree with the full parse. Escaping the whole input
// must succeed and unescape back to it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const CfgFile file = parseCfg(text);
    for (const CfgEntry& e : file.entries) {
        fuzz::check(e.valueBegin <= e.valueEnd && e.valueEnd <= text.size(), "a value range lies outside the file");
        fuzz::check(text.substr(e.valueBegin, e.valueEnd - e.valueBegin) == e.value, "a value range misses the value");
    }
    const CfgFile header = parseCfgHeader(text);
    fuzz::check(header.plugin == file.plugin && header.guid == file.guid, "the header reads differently alone");

    const auto escaped = escapeCfgString(text);
    fuzz::check(escaped && unescapeCfgString(*escaped) == text, "a string does not read back as escaped");

    // New values: a plain one, an empty one and the input's tail.
    const std::string_view tail = text.substr(text.size() > 48 ? text.size() - 48 : 0);
    // Only the first 8 entries are edited, each with three values, which bounds the work per
    // input. The tail is the last 48 bytes, or the whole input when shorter.
    for (size_t i = 0; i < file.entries.size() && i < 8; ++i)
        for (const std::string_view value : {std::string_view("1"), std::string_view(), tail}) checkEdit(text, file, i, value);
    return 0;
}
