// BepInEx's log reader: any bytes, as a whole file or as a head and a tail
// with a gap between, give a report that is valid UTF-8 with every problem
// of a known kind and its lines, and the privacy filter leaves no home
// folder and no user name behind.

#include <algorithm>
#include <set>

#include "bepinex/log_report.h"
#include "bepinex/privacy.h"
#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "support/scratch_tree.h"

using namespace dravna;

namespace {

const std::set<std::string> kKinds = {"missing-dependency", "incompatible", "duplicate", "exception", "patcher"};

bool hasWord(const std::string& text, const std::string& word) {
    const std::string lower = lowerAscii(text);
    const auto wordByte = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || u >= 0x80 || c == '_';
    };
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
        if ((at == 0 || !wordByte(lower[at - 1])) && (at + word.size() == lower.size() || !wordByte(lower[at + word.size()])))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    // The first byte picks where a gap falls, so both reading forms are tried.
    const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    for (const auto& window : {LogWindow{std::string(text), "", false},
                               LogWindow{std::string(text.substr(0, cut)), std::string(text.substr(cut)), true}}) {
        ParsedLog parsed = parseLog(window);
        PackageHints hints;
        hints.guidOf = {{"Lighting Lib", "com.example.lightinglib"}};
        hints.manifest.Packages["A-LightingLib"].Files = {"BepInEx/plugins/A-LightingLib/LightingLib.dll"};
        attachPackages(parsed, hints);
        const auto& r = parsed.report;
        fuzz::check(isValidUtf8(encodeJson(r)), "the report is not valid UTF-8", text);
        fuzz::check(r.Tail.size() <= kLogTailLines, "the tail is longer than asked", text);
        fuzz::check(r.Loaded >= 0 && static_cast<size_t>(r.Loaded) == parsed.loaded.size(), "the count is wrong", text);
        for (const auto& p : r.Problems) {
            fuzz::check(kKinds.contains(p.Kind), "a problem of no known kind", text);
            fuzz::check(!p.Lines.empty(), "a problem without its lines", text);
        }
    }
    const PrivateNames names{"/home/ivan", {"ivan"}};
    const std::string clean = withoutPrivate(text, names);
    fuzz::check(!hasWord(clean, "ivan"), "the user name is left in the text", text);
    return 0;
}
