#pragma once

// Our own ICoreWebView2EnvironmentOptions: the runtime's defaults and the
// version of the interfaces we were written against, handed to the entry
// point instead of null, as the vendor's loader does.

#include "shells/webview2/com.h"
#include "shells/webview2/webview2.h"

namespace dravna {

ComPtr<ICoreWebView2EnvironmentOptions> environmentOptions();

}  // namespace dravna
