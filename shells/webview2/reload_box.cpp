/*
 * Builds the reload prompt shown after the page's process exits or hangs. It prefers a task dialog
 * with its own button labels and falls back to a plain OK/Cancel message box. The text and the
 * second button's label follow `exited`, while the first button maps to IDOK in both boxes, so
 * both paths answer the same way.
 */
#include "shells/webview2/reload_box.h"

#include <commctrl.h>

#include <iterator>

namespace dravna {

namespace {

constexpr const wchar_t* kExitedText =
    L"Страница Дравны закрылась с ошибкой. Перезагрузите её: установленные моды и настройки не пострадают.";
constexpr const wchar_t* kHungText =
    L"Страница Дравны не отвечает. Перезагрузите её или подождите: установленные моды и настройки не пострадают.";

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Only with the common controls 6 of the program's manifest; looked up so a
// process without them still gets a plain box.
TaskDialogFunction taskDialog() {
    // An already loaded comctl32 is reused; LoadLibraryW is only the fallback.
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (!controls) controls = LoadLibraryW(L"comctl32.dll");
    return controls ? reinterpret_cast<TaskDialogFunction>(
                          reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                    : nullptr;
}

}  // namespace

bool askReload(HWND owner, bool exited) {
    // One text serves both boxes, so the task dialog and the fallback say the same thing.
    const wchar_t* text = exited ? kExitedText : kHungText;
    // A null pointer, when the export is missing, skips straight to the message box.
    if (TaskDialogFunction show = taskDialog()) {
        // The IDOK and IDCANCEL button ids let both branches compare the answer with IDOK.
        const TASKDIALOG_BUTTON buttons[] = {{IDOK, kReloadButton}, {IDCANCEL, exited ? L"Закрыть" : L"Подождать"}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        config.pszWindowTitle = kReloadTitle;
        config.pszMainIcon = TD_ERROR_ICON;
        config.pszContent = text;
        config.pButtons = buttons;
        config.cButtons = UINT(std::size(buttons));
        config.nDefaultButton = IDOK;
        int chosen = 0;
        // If TaskDialogIndirect fails, control falls through and the plain box is tried next.
        if (SUCCEEDED(show(&config, &chosen, nullptr, nullptr))) return chosen == IDOK;
    }
    // The plain box shows the system's OK and Cancel labels. A failing MessageBoxW returns 0,
    // which counts as no reload.
    return MessageBoxW(owner, text, kReloadTitle, MB_OKCANCEL | MB_ICONERROR) == IDOK;
}

}  // namespace dravna
