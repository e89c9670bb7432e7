/*
 * Checks and repairs UTF-8 by walking the text one sequence at a time. sequenceLength accepts only
 * well-formed sequences: no overlong forms, surrogates or code points above U+10FFFF. Both public
 * functions use the same scan, and repair copies the valid prefix whole before going byte by byte.
 */
#include "base/utf8.h"

namespace dravna {

namespace {

// Length of the valid sequence at text[i], or 0.
size_t sequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char c = byte(0);
    if (c < 0x80) return 1;
    size_t len = 0;
    // C0 and C1 are left out because they could only start overlong two-byte forms, and F5 and
    // above would pass U+10FFFF. Stray continuation bytes also get length 0.
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3;
    else if (c >= 0xF0 && c <= 0xF4) len = 4;
    // A sequence cut off by the end of the text counts as invalid.
    if (len == 0 || i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    if (c == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && byte(1) >= 0x90) return 0;  // above U+10FFFF
    return len;
}

// First byte of an invalid sequence, or text.size().
size_t firstInvalid(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t len = sequenceLength(text, i);
        if (len == 0) return i;
        i += len;
    }
    return i;
}

}  // namespace

bool isValidUtf8(std::string_view text) { return firstInvalid(text) == text.size(); }

std::string repairUtf8(std::string_view text) {
    size_t i = firstInvalid(text);
    std::string out(text.substr(0, i));
    out.reserve(text.size() + 16);
    while (i < text.size()) {
        const size_t len = sequenceLength(text, i);
        if (len == 0) {
            // Only this one byte is replaced and the scan goes on at the next, so C3 followed by (
            // becomes U+FFFD then (.
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace dravna
