#pragma once

// Every WebView2 call's result, written to a small log in the data folder so
// a user's report can say where the web view stopped. The file is started
// afresh at each run.

#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace dravna {

void openCallLog(const std::string& path);

// Logs the call's result; a failed HRESULT becomes a Russian error naming it.
Result<void> checked(HRESULT result, std::string_view call);

// "0x80070002".
std::string hresultText(HRESULT result);

}  // namespace dravna
