/*
 * Reads who signed a file. authenticodeSigner runs WinVerifyTrust in verify mode with no UI and no
 * revocation checks. On success it takes the display name of the first certificate in the first
 * signer's chain from the state that call keeps. A TrustState built before the call makes the
 * closing call on every return path, releasing that state.
 */
#include "shells/webview2/authenticode.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"

namespace dravna {

namespace {

// Closes the state WinVerifyTrust keeps between its two calls.
struct TrustState {
    WINTRUST_DATA& data;
    GUID action;
    // The destructor runs at scope exit, after signerName has read hWVTStateData, which must still
    // be open then.
    ~TrustState() {
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    }
};

std::string signerName(HANDLE state) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert) return "";
    PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
    wchar_t name[256] = {};
    // A return of 1 counts only the terminating null, so an empty name is treated as no name
    // found.
    if (CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256) <= 1) return "";
    return utf8Text(name);
}

}  // namespace

Result<std::string> authenticodeSigner(const std::string& path) {
    const std::wstring file = wideText(path);
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    TrustState state{data, WINTRUST_ACTION_GENERIC_VERIFY_V2};
    const LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &state.action, &data);
    logLine("WinVerifyTrust " + hresultText(HRESULT(result)));
    if (result != ERROR_SUCCESS) return fail("подпись файла не подтверждена (код " + hresultText(HRESULT(result)) + ")");
    std::string name = signerName(data.hWVTStateData);
    if (name.empty()) return fail("у подписи файла не нашёлся владелец");
    return name;
}

}  // namespace dravna
