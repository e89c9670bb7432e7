// The BepInEx switch in doorstop_config.ini: a switch that succeeds reads
// back as set; one that fails leaves the file byte for byte; no temporary
// file is left beside it; nothing outside the game folder changes.

#include "discovery/loader_switch.h"
#include "platform/paths.h"
#include "support/scratch_tree.h"

using namespace dravna;

namespace {

// The text with every "true" and "false" (any letter case) taken out, left
// to right in one pass: a switch may change those words and nothing else.
std::string withoutValues(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool skipped = false;
        for (const std::string_view word : {"true", "false"}) {
            size_t n = 0;
            while (n < word.size() && i + n < text.size() && (text[i + n] | 0x20) == word[n]) ++n;
            if (n == word.size()) {
                i += n;
                skipped = true;
                break;
            }
        }
        if (!skipped) out += text[i++];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchTree tree;
    const std::string path = nativeJoin({tree.game(), "doorstop_config.ini"});
    const std::string original(fuzz::asText(data, size));
    test::writeText(path, original);
    (void)modsEnabled(tree.game());
    for (const bool enabled : {false, true, false}) {
        const std::string before = test::readText(path);
        if (setModsEnabled(tree.game(), enabled)) {
            fuzz::check(modsEnabled(tree.game()) == enabled, "the switch does not read back as set", before);
            fuzz::check(withoutValues(test::readText(path)) == withoutValues(before),
                        "the switch changed more than the values", before);
        } else {
            fuzz::check(test::readText(path) == before, "a failed switch changed the file", before);
        }
        const auto files = fuzz::snapshot(tree.game());
        fuzz::check(files.size() == 1, "a temporary file is left beside the settings");
    }
    tree.checkOutsideUntouched();
    return 0;
}
