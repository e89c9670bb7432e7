#include "shells/webview2/folder_dialog.h"

#include <shobjidl.h>

#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"
#include "shells/webview2/com.h"

namespace dravna {

Result<std::string> pickFolder(HWND owner, const std::string& title) {
    ComPtr<IFileOpenDialog> dialog;
    HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(dialog.put()));
    if (FAILED(hr)) return fail("не удалось открыть выбор папки (код " + hresultText(hr) + ")");
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(wideText(title).c_str());
    hr = dialog->Show(owner);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::string();
    if (FAILED(hr)) return fail("не удалось открыть выбор папки (код " + hresultText(hr) + ")");
    ComPtr<IShellItem> item;
    hr = dialog->GetResult(item.put());
    if (FAILED(hr)) return fail("не удалось прочитать выбранную папку (код " + hresultText(hr) + ")");
    wchar_t* path = nullptr;
    hr = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (FAILED(hr) || !path) return fail("выбранная папка не на этом компьютере");
    std::string out = utf8Text(path);
    CoTaskMemFree(path);
    return out;
}

}  // namespace dravna
