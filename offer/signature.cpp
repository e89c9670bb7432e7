/*
 * Runs the signature checker on the installer and reads its verdict from the printed text, trimmed
 * and upper-cased.
 */
#include "offer/signature.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dravna {

namespace {

// Only ASCII whitespace counts, so the check does not depend on the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmedUpper(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    std::string out(text);
    // Only a to z are raised; every other byte, including UTF-8 ones, passes through unchanged.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; });
    return out;
}

}  // namespace

Result<std::string> runSignatureCheck(Processes& processes, const std::string& file) {
    const std::vector<std::string> args(kSignatureArguments.begin(), kSignatureArguments.end());
    // The path travels in an environment variable, so it needs no quoting inside the script.
    const RunOptions options{.hidden = true, .extraEnv = {{std::string(kSignatureFileVariable), file}}};
    return processes.runOutput(std::string(kSignatureProgram), args, options);
}

Result<void> judgeSignature(std::string_view checkerOutput) {
    const std::string verdict = trimmedUpper(checkerOutput);
    // A verdict starting with BAD fails even if it names the vendor. Otherwise the vendor's name
    // may appear anywhere in the subject.
    if (!verdict.starts_with("BAD") && verdict.find("YANDEX") != std::string::npos) return {};
    return fail("подпись установщика не Яндекса: " + verdict);
}

}  // namespace dravna
