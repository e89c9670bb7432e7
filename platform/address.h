#pragma once

// Which addresses the program hands to the desktop's handlers. Pure, so the
// rules are the same on every system and testable anywhere.

#include <string>
#include <string_view>

#include "base/error.h"

namespace dravna {

// The address in its normalised form (scheme and host in lower case, bytes
// outside the URI character set percent-encoded), or why it is refused: it
// does not parse; its scheme is empty, a script scheme, "data", "file" or
// "ftp"; it is a web address without a host; or it holds a control
// character, white space, an invisible space or direction mark, or one of
// ; | ` $ \ < > * { } [ ] ( ) ~ !
Result<std::string> checkAddress(std::string_view address);

}  // namespace dravna
