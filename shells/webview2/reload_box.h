#pragma once

// The box that offers to reload the page after its process crashed or hung.

#include <windows.h>

namespace dravna {

inline constexpr const wchar_t* kReloadTitle = L"Дравна";
inline constexpr const wchar_t* kReloadButton = L"Перезагрузить";

// True when the player chose «Перезагрузить». The other button closes the
// program after a crash and waits after a hang.
bool askReload(HWND owner, bool exited);

}  // namespace dravna
