#pragma once

// What the fuzz targets share: a scratch tree whose game folder the code
// under test may change, with a sentinel folder and file beside it that it
// must never touch, checked after every input.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "support/test_support.h"

namespace dravna::fuzz {

// Stops the run (libFuzzer keeps the input) when an invariant breaks.
[[noreturn]] void violated(std::string_view what, std::string_view detail);
inline void check(bool ok, std::string_view what, std::string_view detail = "") {
    if (!ok) violated(what, detail);
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Every entry under a folder (symbolic links not followed): relative path ->
// "d" for a folder, "l" for a link, "f" + content for a file.
std::map<std::string, std::string> snapshot(const std::string& folder);

class ScratchTree {
public:
    ScratchTree();
    const std::string& root() const { return dir_.path(); }
    const std::string& game() const { return game_; }
    // Empties the game folder (keeping it) for the next input.
    void resetGame();
    // Stops the run unless the game folder exists and everything beside it
    // is exactly as it was made.
    void checkOutsideUntouched() const;

private:
    std::map<std::string, std::string> outsideGame() const;

    test::TempDir dir_;
    std::string game_;
    std::map<std::string, std::string> outside_;
};

}  // namespace dravna::fuzz
