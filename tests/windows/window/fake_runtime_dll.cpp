// A test-built EmbeddedBrowserWebView.dll (and, copied under the other
// name, WebView2Loader.dll): records how it was called in the file named by
// DRAVNA_FAKE_RUNTIME_RECORD and answers with the in-process fake runtime,
// whose page asks Info once it has painted. With DRAVNA_FAKE_RUNTIME_DENIED
// set it refuses to create the environment.

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/windows/system/windows_system.h"
#include "windows/window/fake_webview.h"

namespace {

using namespace dravna;

using Done = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

void note(const std::string& line) {
    static std::mutex mu;
    std::lock_guard lock(mu);
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"DRAVNA_FAKE_RUNTIME_RECORD", path, MAX_PATH)) return;
    if (std::FILE* f = _wfopen(path, L"ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

std::string text(PCWSTR s) { return s ? utf8Text(s) : "(null)"; }

// "null", or the options' target version and their other values as the runtime reads them.
std::string optionsText(IUnknown* given) {
    if (!given) return "null";
    ComPtr<ICoreWebView2EnvironmentOptions> options;
    if (FAILED(given->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions), reinterpret_cast<void**>(options.put()))))
        return "unknown";
    std::string out;
    for (auto get : {&ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion,
                     &ICoreWebView2EnvironmentOptions::get_Language,
                     &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments}) {
        LPWSTR value = nullptr;
        if (FAILED((options.get()->*get)(&value))) return "broken";
        out += (out.empty() ? "" : ",") + text(value);
        CoTaskMemFree(value);
    }
    BOOL sso = TRUE;
    options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso);
    return out + ",sso=" + std::to_string(sso);
}

HRESULT answer(Done* handler) {
    if (!handler) return E_POINTER;
    // A data folder the runtime may not write to.
    if (GetEnvironmentVariableW(L"DRAVNA_FAKE_RUNTIME_DENIED", nullptr, 0) > 0) return E_ACCESSDENIED;
    static auto runtime = std::make_shared<fake::Runtime>(fake::PageScript{
        .paints = true,
        .posts = {R"({"id":1,"method":"Info","args":[]})"},
    });
    runtime->onExecute = [](const std::string& script) { note("script " + script); };
    auto environment = runtime->environment();
    auto keep = ComPtr<Done>::borrow(handler);
    runtime->later([keep, environment] { keep->Invoke(S_OK, environment.get()); });
    return S_OK;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkVersion, int runtimeType, PCWSTR userDataFolder, IUnknown* options, Done* handler) {
    note("internal " + std::to_string(checkVersion) + " " + std::to_string(runtimeType) + " " + text(userDataFolder) +
         " options=" + optionsText(options));
    return answer(handler);
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options, Done* handler) {
    note("loader " + text(browserFolder) + " " + text(userDataFolder) + " options=" + optionsText(options));
    return answer(handler);
}
