/*
 * Looks up an embedded file by its exact path, returning the first match or nullptr when there is
 * none.
 */
#include "page/embedded.h"

namespace dravna {

const EmbeddedFile* findFile(std::span<const EmbeddedFile> files, std::string_view path) {
    for (const auto& f : files)
        if (f.path == path) return &f;
    return nullptr;
}

}  // namespace dravna
