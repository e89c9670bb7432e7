# Writes a C++ source that carries files as byte arrays.
#   cmake -DOUT=<file.cpp> -DFUNCTION=<name> -DROOT=<folder> [-DFILES=<a|b|...>] -P embed.cmake
# Without FILES every file under ROOT is taken; paths are stored relative to ROOT.
if(FILES)
  string(REPLACE "|" ";" files "${FILES}")
else()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*")
endif()
list(SORT files)

set(arrays "")
set(entries "")
set(index 0)
foreach(rel IN LISTS files)
  file(READ "${ROOT}/${rel}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # One spare byte keeps an empty file's array legal.
  string(APPEND arrays "const unsigned char file${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${rel}\", {reinterpret_cast<const char*>(file${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated at build time from ${ROOT}.
#include \"page/embedded.h\"

namespace dravna {
namespace {
${arrays}
const EmbeddedFile files[] = {
${entries}    {\"\", {}},
};
}  // namespace

std::span<const EmbeddedFile> ${FUNCTION}() { return std::span(files, ${index}); }

}  // namespace dravna
")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
