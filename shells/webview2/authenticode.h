#pragma once

// Who signed a program file, by its Authenticode signature as Windows checks
// it (WinVerifyTrust): the signing certificate's name when the signature is
// valid and its chain trusted, an error otherwise.

#include <string>

#include "base/error.h"

namespace dravna {

Result<std::string> authenticodeSigner(const std::string& path);

}  // namespace dravna
