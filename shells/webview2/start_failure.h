#pragma once

// The box of a start that failed on Windows (page/start_failure.h): modal,
// with no owner, since the window may never have appeared.

#include <string>

namespace dravna {

void showStartFailure(const std::string& title, const std::string& text);

}  // namespace dravna
