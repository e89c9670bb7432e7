#pragma once

// The random part of the names of our temporary files and folders: enough
// to keep two processes or threads from picking one name, not for secrets.

#include <cstdint>

namespace dravna {

uint64_t randomNameNumber();

}  // namespace dravna
