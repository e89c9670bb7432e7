#pragma once

// Files compiled into the program at build time (see cmake/embed.cmake).

#include <span>
#include <string_view>

namespace dravna {

struct EmbeddedFile {
    std::string_view path;  // relative, with "/" separators
    std::string_view data;
};

// The built page: "index.html" and the files under "assets/".
std::span<const EmbeddedFile> pageFiles();
// The shell's own files: the window script and the icon.
std::span<const EmbeddedFile> shellFiles();

const EmbeddedFile* findFile(std::span<const EmbeddedFile> files, std::string_view path);

}  // namespace dravna
