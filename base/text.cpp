/*
 * Case-insensitive equality and substring search, done by quoting one string as a literal RE2
 * pattern, compiling it case-insensitively and matching the other string against it.
 */
#include "base/text.h"

#include <re2/re2.h>

namespace dravna {

static RE2::Options foldingOptions() {
    RE2::Options options;
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    return options;
}

bool equalFold(std::string_view a, std::string_view b) {
    const RE2 literal(RE2::QuoteMeta(re2::StringPiece(a.data(), a.size())), foldingOptions());
    // When the quoted text does not compile, the comparison falls back to exact bytes; log_errors
    // is off, so these failures stay silent.
    if (!literal.ok()) return a == b;
    return RE2::FullMatch(re2::StringPiece(b.data(), b.size()), literal);
}

bool containsFold(std::string_view text, std::string_view needle) {
    const RE2 literal(RE2::QuoteMeta(re2::StringPiece(needle.data(), needle.size())), foldingOptions());
    if (!literal.ok()) return text.find(needle) != std::string_view::npos;
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), literal);
}

}  // namespace dravna
