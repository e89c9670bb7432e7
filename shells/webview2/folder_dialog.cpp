/*
 * Shows the shell's common dialogs for opening a file, saving one or choosing a folder, modal to
 * owner. COM must already be initialised on the calling thread. Each function creates its dialog
 * through COM, adds flags to the options the dialog already has, shows it and reads the chosen
 * item's file-system path through chosenPath. A cancel answers an empty string; any other failure
 * answers an error carrying the HRESULT.
 */
#include "shells/webview2/folder_dialog.h"

#include <shobjidl.h>

#include <string>
#include <string_view>

#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"
#include "shells/webview2/com.h"

namespace dravna {

namespace {

// The chosen item's file-system path; the errors name it as given, in the
// accusative and the nominative («выбранную папку», «выбранная папка»).
Result<std::string> chosenPath(IFileDialog* dialog, std::string_view whatRead, std::string_view what) {
    ComPtr<IShellItem> item;
    HRESULT hr = dialog->GetResult(item.put());
    if (FAILED(hr)) return fail("не удалось прочитать " + std::string(whatRead) + " (код " + hresultText(hr) + ")");
    wchar_t* path = nullptr;
    hr = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    // SIGDN_FILESYSPATH fails for items without a file-system path, such as ones in a virtual
    // folder, hence this message.
    if (FAILED(hr) || !path) return fail(std::string(what) + " не на этом компьютере");
    std::string out = utf8Text(path);
    // The shell allocates the name with the COM task allocator, so it is freed with CoTaskMemFree
    // after copying.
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
    // Both dialog kinds share these flags; a save adds an overwrite prompt, and an open requires
    // the file to exist.
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    options |= choice.save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST;
    dialog->SetOptions(options);
    dialog->SetTitle(wideText(choice.title).c_str());
    // A single filter built from the extension: "txt" becomes the pattern "*.txt", and
    // SetDefaultExtension adds it to a typed name that has none.
    const std::wstring name = wideText(choice.kindName), pattern = wideText("*." + choice.extension);
    const COMDLG_FILTERSPEC filter{name.c_str(), pattern.c_str()};
    dialog->SetFileTypes(1, &filter);
    dialog->SetDefaultExtension(wideText(choice.extension).c_str());
    if (choice.save) dialog->SetFileName(wideText(choice.suggested).c_str());
    hr = dialog->Show(owner);
    // Cancelling is not an error: the empty string tells the caller nothing was chosen.
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::string();
    if (FAILED(hr)) return fail("не удалось открыть выбор файла (код " + hresultText(hr) + ")");
    return chosenPath(dialog.get(), "выбранное место", "выбранное место");
}

Result<std::string> pickFolder(HWND owner, const std::string& title) {
    ComPtr<IFileOpenDialog> dialog;
    HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(dialog.put()));
    if (FAILED(hr)) return fail("не удалось открыть выбор папки (код " + hresultText(hr) + ")");
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // FOS_PICKFOLDERS turns the open dialog into a folder chooser.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(wideText(title).c_str());
    hr = dialog->Show(owner);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::string();
    if (FAILED(hr)) return fail("не удалось открыть выбор папки (код " + hresultText(hr) + ")");
    return chosenPath(dialog.get(), "выбранную папку", "выбранная папка");
}

}  // namespace dravna
