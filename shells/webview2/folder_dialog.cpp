#include "shells/webview2/folder_dialog.h"

#include <shobjidl.h>

#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"
#include "shells/webview2/com.h"

namespace dravna {

namespace {

// The chosen item's file-system path.
Result<std::string> chosenPath(IFileDialog* dialog) {
    ComPtr<IShellItem> item;
    HRESULT hr = dialog->GetResult(item.put());
    if (FAILED(hr)) return fail("не удалось прочитать выбранное место (код " + hresultText(hr) + ")");
    wchar_t* path = nullptr;
    hr = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (FAILED(hr) || !path) return fail("выбранное место не на этом компьютере");
    std::string out = utf8Text(path);
    CoTaskMemFree(path);
    return out;
}

}  // namespace

Result<std::string> pickFile(HWND owner, const FileChoice& choice) {
    ComPtr<IFileDialog> dialog;
    const CLSID kind = choice.save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
    const IID iid = choice.save ? IID_IFileSaveDialog : IID_IFileOpenDialog;
    HRESULT hr = CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(dialog.put()));
    if (FAILED(hr)) return fail("не удалось открыть выбор файла (код " + hresultText(hr) + ")");
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    options |= choice.save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);
    dialog->SetTitle(wideText(choice.title).c_str());
    const std::wstring name = wideText(choice.kindName), pattern = wideText("*." + choice.extension);
    const COMDLG_FILTERSPEC filter{name.c_str(), pattern.c_str()};
    dialog->SetFileTypes(1, &filter);
    dialog->SetDefaultExtension(wideText(choice.extension).c_str());
    if (choice.save) dialog->SetFileName(wideText(choice.suggested).c_str());
    hr = dialog->Show(owner);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::string();
    if (FAILED(hr)) return fail("не удалось открыть выбор файла (код " + hresultText(hr) + ")");
    return chosenPath(dialog.get());
}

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
