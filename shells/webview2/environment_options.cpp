/*
 * Supplies the environment options object. Options keeps three wide strings and a flag behind the
 * interface's getters and setters. Arguments and language start empty, the target version starts
 * as the minimum runtime, and single sign-on starts off. environmentOptions returns a fresh object
 * whose only reference the ComPtr owns.
 */
#include "shells/webview2/environment_options.h"

#include <cwchar>
#include <string>

#include "platform/windows/system/windows_system.h"
#include "shells/webview2/runtime.h"

namespace dravna {

namespace {

// A copy the caller frees with CoTaskMemFree, as the interface says.
HRESULT handOut(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    // Counts the terminating null too: a 3-character string takes 4 wide characters, that is 8
    // bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::wmemcpy(*out, text.c_str(), text.size() + 1);
    return S_OK;
}

class Options final : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions> {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return handOut(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        // A null value is stored as an empty string, so the getter can still hand out a valid
        // copy.
        arguments_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return handOut(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        language_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return handOut(target_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        target_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) return E_POINTER;
        *allow = singleSignOn_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        singleSignOn_ = allow;
        return S_OK;
    }

private:
    std::wstring arguments_, language_, target_ = wideText(kMinimumRuntime);
    BOOL singleSignOn_ = FALSE;
};

}  // namespace

// The ComObject base starts the count at 1, so the ComPtr adopts the new object without an AddRef.
ComPtr<ICoreWebView2EnvironmentOptions> environmentOptions() { return ComPtr<ICoreWebView2EnvironmentOptions>(new Options); }

}  // namespace dravna
