#pragma once

// The method table: the single list of what the page may call. The window
// shell and dravna-call both dispatch through it.

#include <string>
#include <string_view>
#include <vector>

#include "application/app.h"
#include "base/json.h"

namespace dravna {

// Runs one operation with JSON arguments; answers the result's JSON (null for
// none) or the error. Arguments that do not convert refuse the call before
// the operation runs.
Result<std::string> invoke(App& app, std::string_view method, const json::Value& args);

std::vector<std::string_view> operationNames();

}  // namespace dravna
