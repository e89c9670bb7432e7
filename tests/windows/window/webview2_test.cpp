// Every declared WebView2 method sits in the vtable slot the published
// interface table gives it, and every interface has its published IID. A wrong
// slot would call the wrong method on a real runtime and crash there only, so
// this table is copied from the published facts, not from our header.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shells/webview2/webview2.h"

namespace {

// mingw-w64 uses the Itanium C++ ABI: a pointer to a virtual member function
// holds 1 + the byte offset of its vtable entry, and an adjustment of 0 for
// single inheritance.
template <class F>
std::ptrdiff_t slotOf(F method) {
    // The Itanium representation is two pointer-sized words: a function field and a
    // this-adjustment. Any other size for F stops the build here, before the memcpy below could
    // read the wrong bytes.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    // Copying the bytes out is the portable way to see the representation, because a member
    // function pointer cannot be cast to an integer.
    std::memcpy(raw, &method, sizeof raw);
    // A clear low bit means the field is a plain code address of a non-virtual function. A
    // non-zero adjustment means this must be shifted before the call. Neither case names a single
    // slot, so -1 is returned, and -1 can never equal a published slot.
    if (raw[1] != 0 || (raw[0] & 1) == 0) return -1;
    // This strips the marker bit and turns bytes into entries. On a 64-bit build slot 3 is stored
    // as 1 + 3 * 8 = 25, and (25 - 1) / 8 gives 3 back. On 32-bit the same slot is stored as 13,
    // and (13 - 1) / 4 is also 3.
    return (raw[0] - 1) / std::ptrdiff_t(sizeof(void*));
}

// One checked method: its name for failure messages, the index the published table gives, and the
// index slotOf read from the header's declaration. That last index is -1 when the method was not a
// plain virtual.
struct Slot {
    const char* method;
    std::ptrdiff_t expected;
    std::ptrdiff_t actual;
};

// One interface row: the name used in messages, and the published IID written in the braced
// upper-case form that StringFromGUID2 produces. It also holds the GUID the header attaches to the
// type and the methods in slot order.
struct Interface {
    const char* name;
    const char* iid;
    // Filled by __uuidof, so it is whatever GUID the header associates with the type. The test
    // turns it back into text to compare with iid.
    GUID declared;
    std::vector<Slot> slots;
};

// Stringizes M for the failure message and takes &I::M. A method the header lacks or misspells
// therefore stops the build instead of failing at run time. The slot is computed when the table is
// built.
#define SLOT(I, n, M) Slot{#M, n, slotOf(&I::M)}

// Renders a GUID as text in the table's form, so a mismatch prints readably next to the expected
// string.
std::string text(const GUID& id) {
    wchar_t buffer[64];
    // StringFromGUID2 writes the braced 38-character form plus a terminating null and returns the
    // count including that null. A valid GUID therefore gives n = 39, and the function returns 0
    // if the buffer is too small.
    const int n = StringFromGUID2(id, buffer, 64);
    // n - 1 drops the null. Each wide character narrows to char unchanged because the form holds
    // only hex digits, hyphens and braces. On failure the result is empty, which never equals a
    // table entry.
    return n > 0 ? std::string(buffer, buffer + n - 1) : "";
}

// Walks every row, comparing each IID and each method's slot. It then checks the row and method
// totals, so a row or method deleted from the table is caught as well.
TEST(WebView2Declarations, EverySlotAndIidMatchThePublishedTable) {
    // Slots 0 to 2 of each interface belong to IUnknown, so a base interface's own methods start
    // at 3. An extended interface continues after its base's last slot instead of restarting.
    // ICoreWebView2Controller2 starts at 26 after the controller's 25, and ICoreWebView2Settings2
    // starts at 21 after the base settings' 20.
    const std::vector<Interface> table = {
    {"ICoreWebView2Environment", "{B96D755E-0319-4E92-A296-23436F46A1FC}", __uuidof(ICoreWebView2Environment),
     {
        SLOT(ICoreWebView2Environment, 3, CreateCoreWebView2Controller),
        SLOT(ICoreWebView2Environment, 4, CreateWebResourceResponse),
        SLOT(ICoreWebView2Environment, 5, get_BrowserVersionString),
        SLOT(ICoreWebView2Environment, 6, add_NewBrowserVersionAvailable),
        SLOT(ICoreWebView2Environment, 7, remove_NewBrowserVersionAvailable),
     }},
    {"ICoreWebView2Controller", "{4D00C0D1-9434-4EB6-8078-8697A560334F}", __uuidof(ICoreWebView2Controller),
     {
        SLOT(ICoreWebView2Controller, 3, get_IsVisible),
        SLOT(ICoreWebView2Controller, 4, put_IsVisible),
        SLOT(ICoreWebView2Controller, 5, get_Bounds),
        SLOT(ICoreWebView2Controller, 6, put_Bounds),
        SLOT(ICoreWebView2Controller, 7, get_ZoomFactor),
        SLOT(ICoreWebView2Controller, 8, put_ZoomFactor),
        SLOT(ICoreWebView2Controller, 9, add_ZoomFactorChanged),
        SLOT(ICoreWebView2Controller, 10, remove_ZoomFactorChanged),
        SLOT(ICoreWebView2Controller, 11, SetBoundsAndZoomFactor),
        SLOT(ICoreWebView2Controller, 12, MoveFocus),
        SLOT(ICoreWebView2Controller, 13, add_MoveFocusRequested),
        SLOT(ICoreWebView2Controller, 14, remove_MoveFocusRequested),
        SLOT(ICoreWebView2Controller, 15, add_GotFocus),
        SLOT(ICoreWebView2Controller, 16, remove_GotFocus),
        SLOT(ICoreWebView2Controller, 17, add_LostFocus),
        SLOT(ICoreWebView2Controller, 18, remove_LostFocus),
        SLOT(ICoreWebView2Controller, 19, add_AcceleratorKeyPressed),
        SLOT(ICoreWebView2Controller, 20, remove_AcceleratorKeyPressed),
        SLOT(ICoreWebView2Controller, 21, get_ParentWindow),
        SLOT(ICoreWebView2Controller, 22, put_ParentWindow),
        SLOT(ICoreWebView2Controller, 23, NotifyParentWindowPositionChanged),
        SLOT(ICoreWebView2Controller, 24, Close),
        SLOT(ICoreWebView2Controller, 25, get_CoreWebView2),
     }},
    {"ICoreWebView2Controller2", "{C979903E-D4CA-4228-92EB-47EE3FA96EAB}", __uuidof(ICoreWebView2Controller2),
     {
        SLOT(ICoreWebView2Controller2, 26, get_DefaultBackgroundColor),
        SLOT(ICoreWebView2Controller2, 27, put_DefaultBackgroundColor),
     }},
    {"ICoreWebView2", "{76ECEACB-0462-4D94-AC83-423A6793775E}", __uuidof(ICoreWebView2),
     {
        SLOT(ICoreWebView2, 3, get_Settings),
        SLOT(ICoreWebView2, 4, get_Source),
        SLOT(ICoreWebView2, 5, Navigate),
        SLOT(ICoreWebView2, 6, NavigateToString),
        SLOT(ICoreWebView2, 7, add_NavigationStarting),
        SLOT(ICoreWebView2, 8, remove_NavigationStarting),
        SLOT(ICoreWebView2, 9, add_ContentLoading),
        SLOT(ICoreWebView2, 10, remove_ContentLoading),
        SLOT(ICoreWebView2, 11, add_SourceChanged),
        SLOT(ICoreWebView2, 12, remove_SourceChanged),
        SLOT(ICoreWebView2, 13, add_HistoryChanged),
        SLOT(ICoreWebView2, 14, remove_HistoryChanged),
        SLOT(ICoreWebView2, 15, add_NavigationCompleted),
        SLOT(ICoreWebView2, 16, remove_NavigationCompleted),
        SLOT(ICoreWebView2, 17, add_FrameNavigationStarting),
        SLOT(ICoreWebView2, 18, remove_FrameNavigationStarting),
        SLOT(ICoreWebView2, 19, add_FrameNavigationCompleted),
        SLOT(ICoreWebView2, 20, remove_FrameNavigationCompleted),
        SLOT(ICoreWebView2, 21, add_ScriptDialogOpening),
        SLOT(ICoreWebView2, 22, remove_ScriptDialogOpening),
        SLOT(ICoreWebView2, 23, add_PermissionRequested),
        SLOT(ICoreWebView2, 24, remove_PermissionRequested),
        SLOT(ICoreWebView2, 25, add_ProcessFailed),
        SLOT(ICoreWebView2, 26, remove_ProcessFailed),
        SLOT(ICoreWebView2, 27, AddScriptToExecuteOnDocumentCreated),
        SLOT(ICoreWebView2, 28, RemoveScriptToExecuteOnDocumentCreated),
        SLOT(ICoreWebView2, 29, ExecuteScript),
        SLOT(ICoreWebView2, 30, CapturePreview),
        SLOT(ICoreWebView2, 31, Reload),
        SLOT(ICoreWebView2, 32, PostWebMessageAsJson),
        SLOT(ICoreWebView2, 33, PostWebMessageAsString),
        SLOT(ICoreWebView2, 34, add_WebMessageReceived),
        SLOT(ICoreWebView2, 35, remove_WebMessageReceived),
        SLOT(ICoreWebView2, 36, CallDevToolsProtocolMethod),
        SLOT(ICoreWebView2, 37, get_BrowserProcessId),
        SLOT(ICoreWebView2, 38, get_CanGoBack),
        SLOT(ICoreWebView2, 39, get_CanGoForward),
        SLOT(ICoreWebView2, 40, GoBack),
        SLOT(ICoreWebView2, 41, GoForward),
        SLOT(ICoreWebView2, 42, GetDevToolsProtocolEventReceiver),
        SLOT(ICoreWebView2, 43, Stop),
        SLOT(ICoreWebView2, 44, add_NewWindowRequested),
        SLOT(ICoreWebView2, 45, remove_NewWindowRequested),
        SLOT(ICoreWebView2, 46, add_DocumentTitleChanged),
        SLOT(ICoreWebView2, 47, remove_DocumentTitleChanged),
        SLOT(ICoreWebView2, 48, get_DocumentTitle),
        SLOT(ICoreWebView2, 49, AddHostObjectToScript),
        SLOT(ICoreWebView2, 50, RemoveHostObjectFromScript),
        SLOT(ICoreWebView2, 51, OpenDevToolsWindow),
        SLOT(ICoreWebView2, 52, add_ContainsFullScreenElementChanged),
        SLOT(ICoreWebView2, 53, remove_ContainsFullScreenElementChanged),
        SLOT(ICoreWebView2, 54, get_ContainsFullScreenElement),
        SLOT(ICoreWebView2, 55, add_WebResourceRequested),
        SLOT(ICoreWebView2, 56, remove_WebResourceRequested),
        SLOT(ICoreWebView2, 57, AddWebResourceRequestedFilter),
        SLOT(ICoreWebView2, 58, RemoveWebResourceRequestedFilter),
        SLOT(ICoreWebView2, 59, add_WindowCloseRequested),
        SLOT(ICoreWebView2, 60, remove_WindowCloseRequested),
     }},
    {"ICoreWebView2Settings", "{E562E4F0-D7FA-43AC-8D71-C05150499F00}", __uuidof(ICoreWebView2Settings),
     {
        SLOT(ICoreWebView2Settings, 3, get_IsScriptEnabled),
        SLOT(ICoreWebView2Settings, 4, put_IsScriptEnabled),
        SLOT(ICoreWebView2Settings, 5, get_IsWebMessageEnabled),
        SLOT(ICoreWebView2Settings, 6, put_IsWebMessageEnabled),
        SLOT(ICoreWebView2Settings, 7, get_AreDefaultScriptDialogsEnabled),
        SLOT(ICoreWebView2Settings, 8, put_AreDefaultScriptDialogsEnabled),
        SLOT(ICoreWebView2Settings, 9, get_IsStatusBarEnabled),
        SLOT(ICoreWebView2Settings, 10, put_IsStatusBarEnabled),
        SLOT(ICoreWebView2Settings, 11, get_AreDevToolsEnabled),
        SLOT(ICoreWebView2Settings, 12, put_AreDevToolsEnabled),
        SLOT(ICoreWebView2Settings, 13, get_AreDefaultContextMenusEnabled),
        SLOT(ICoreWebView2Settings, 14, put_AreDefaultContextMenusEnabled),
        SLOT(ICoreWebView2Settings, 15, get_AreHostObjectsAllowed),
        SLOT(ICoreWebView2Settings, 16, put_AreHostObjectsAllowed),
        SLOT(ICoreWebView2Settings, 17, get_IsZoomControlEnabled),
        SLOT(ICoreWebView2Settings, 18, put_IsZoomControlEnabled),
        SLOT(ICoreWebView2Settings, 19, get_IsBuiltInErrorPageEnabled),
        SLOT(ICoreWebView2Settings, 20, put_IsBuiltInErrorPageEnabled),
     }},
    {"ICoreWebView2Settings2", "{EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A}", __uuidof(ICoreWebView2Settings2),
     {
        SLOT(ICoreWebView2Settings2, 21, get_UserAgent),
        SLOT(ICoreWebView2Settings2, 22, put_UserAgent),
     }},
    {"ICoreWebView2Settings3", "{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}", __uuidof(ICoreWebView2Settings3),
     {
        SLOT(ICoreWebView2Settings3, 23, get_AreBrowserAcceleratorKeysEnabled),
        SLOT(ICoreWebView2Settings3, 24, put_AreBrowserAcceleratorKeysEnabled),
     }},
    {"ICoreWebView2Settings4", "{CB56846C-4168-4D53-B04F-03B6D6796FF2}", __uuidof(ICoreWebView2Settings4),
     {
        SLOT(ICoreWebView2Settings4, 25, get_IsPasswordAutosaveEnabled),
        SLOT(ICoreWebView2Settings4, 26, put_IsPasswordAutosaveEnabled),
        SLOT(ICoreWebView2Settings4, 27, get_IsGeneralAutofillEnabled),
        SLOT(ICoreWebView2Settings4, 28, put_IsGeneralAutofillEnabled),
     }},
    {"ICoreWebView2Settings5", "{183E7052-1D03-43A0-AB99-98E043B66B39}", __uuidof(ICoreWebView2Settings5),
     {
        SLOT(ICoreWebView2Settings5, 29, get_IsPinchZoomEnabled),
        SLOT(ICoreWebView2Settings5, 30, put_IsPinchZoomEnabled),
     }},
    {"ICoreWebView2Settings6", "{11CB3ACD-9BC8-43B8-83BF-F40753714F87}", __uuidof(ICoreWebView2Settings6),
     {
        SLOT(ICoreWebView2Settings6, 31, get_IsSwipeNavigationEnabled),
        SLOT(ICoreWebView2Settings6, 32, put_IsSwipeNavigationEnabled),
     }},
    {"ICoreWebView2NavigationStartingEventArgs", "{5B495469-E119-438A-9B18-7604F25F2E49}", __uuidof(ICoreWebView2NavigationStartingEventArgs),
     {
        SLOT(ICoreWebView2NavigationStartingEventArgs, 3, get_Uri),
        SLOT(ICoreWebView2NavigationStartingEventArgs, 4, get_IsUserInitiated),
        SLOT(ICoreWebView2NavigationStartingEventArgs, 5, get_IsRedirected),
        SLOT(ICoreWebView2NavigationStartingEventArgs, 6, get_RequestHeaders),
        SLOT(ICoreWebView2NavigationStartingEventArgs, 7, get_Cancel),
        SLOT(ICoreWebView2NavigationStartingEventArgs, 8, put_Cancel),
        SLOT(ICoreWebView2NavigationStartingEventArgs, 9, get_NavigationId),
     }},
    {"ICoreWebView2NavigationCompletedEventArgs", "{30D68B7D-20D9-4752-A9CA-EC8448FBB5C1}", __uuidof(ICoreWebView2NavigationCompletedEventArgs),
     {
        SLOT(ICoreWebView2NavigationCompletedEventArgs, 3, get_IsSuccess),
        SLOT(ICoreWebView2NavigationCompletedEventArgs, 4, get_WebErrorStatus),
        SLOT(ICoreWebView2NavigationCompletedEventArgs, 5, get_NavigationId),
     }},
    {"ICoreWebView2WebMessageReceivedEventArgs", "{0F99A40C-E962-4207-9E92-E3D542EFF849}", __uuidof(ICoreWebView2WebMessageReceivedEventArgs),
     {
        SLOT(ICoreWebView2WebMessageReceivedEventArgs, 3, get_Source),
        SLOT(ICoreWebView2WebMessageReceivedEventArgs, 4, get_WebMessageAsJson),
        SLOT(ICoreWebView2WebMessageReceivedEventArgs, 5, TryGetWebMessageAsString),
     }},
    {"ICoreWebView2NewWindowRequestedEventArgs", "{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}", __uuidof(ICoreWebView2NewWindowRequestedEventArgs),
     {
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 3, get_Uri),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 4, put_NewWindow),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 5, get_NewWindow),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 6, put_Handled),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 7, get_Handled),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 8, get_IsUserInitiated),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 9, GetDeferral),
        SLOT(ICoreWebView2NewWindowRequestedEventArgs, 10, get_WindowFeatures),
     }},
    {"ICoreWebView2ProcessFailedEventArgs", "{8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}", __uuidof(ICoreWebView2ProcessFailedEventArgs),
     {
        SLOT(ICoreWebView2ProcessFailedEventArgs, 3, get_ProcessFailedKind),
     }},
    {"ICoreWebView2WebResourceRequestedEventArgs", "{453E667F-12C7-49D4-BE6D-DDBE7956F57A}", __uuidof(ICoreWebView2WebResourceRequestedEventArgs),
     {
        SLOT(ICoreWebView2WebResourceRequestedEventArgs, 3, get_Request),
        SLOT(ICoreWebView2WebResourceRequestedEventArgs, 4, get_Response),
        SLOT(ICoreWebView2WebResourceRequestedEventArgs, 5, put_Response),
        SLOT(ICoreWebView2WebResourceRequestedEventArgs, 6, GetDeferral),
        SLOT(ICoreWebView2WebResourceRequestedEventArgs, 7, get_ResourceContext),
     }},
    {"ICoreWebView2WebResourceRequest", "{97055CD4-512C-4264-8B5F-E3F446CEA6A5}", __uuidof(ICoreWebView2WebResourceRequest),
     {
        SLOT(ICoreWebView2WebResourceRequest, 3, get_Uri),
        SLOT(ICoreWebView2WebResourceRequest, 4, put_Uri),
        SLOT(ICoreWebView2WebResourceRequest, 5, get_Method),
        SLOT(ICoreWebView2WebResourceRequest, 6, put_Method),
        SLOT(ICoreWebView2WebResourceRequest, 7, get_Content),
        SLOT(ICoreWebView2WebResourceRequest, 8, put_Content),
        SLOT(ICoreWebView2WebResourceRequest, 9, get_Headers),
     }},
    {"ICoreWebView2WebResourceResponse", "{AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}", __uuidof(ICoreWebView2WebResourceResponse),
     {
        SLOT(ICoreWebView2WebResourceResponse, 3, get_Content),
        SLOT(ICoreWebView2WebResourceResponse, 4, put_Content),
        SLOT(ICoreWebView2WebResourceResponse, 5, get_Headers),
        SLOT(ICoreWebView2WebResourceResponse, 6, get_StatusCode),
        SLOT(ICoreWebView2WebResourceResponse, 7, put_StatusCode),
        SLOT(ICoreWebView2WebResourceResponse, 8, get_ReasonPhrase),
        SLOT(ICoreWebView2WebResourceResponse, 9, put_ReasonPhrase),
     }},
    {"ICoreWebView2Deferral", "{C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0}", __uuidof(ICoreWebView2Deferral),
     {
        SLOT(ICoreWebView2Deferral, 3, Complete),
     }},
    {"ICoreWebView2EnvironmentOptions", "{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}", __uuidof(ICoreWebView2EnvironmentOptions),
     {
        SLOT(ICoreWebView2EnvironmentOptions, 3, get_AdditionalBrowserArguments),
        SLOT(ICoreWebView2EnvironmentOptions, 4, put_AdditionalBrowserArguments),
        SLOT(ICoreWebView2EnvironmentOptions, 5, get_Language),
        SLOT(ICoreWebView2EnvironmentOptions, 6, put_Language),
        SLOT(ICoreWebView2EnvironmentOptions, 7, get_TargetCompatibleBrowserVersion),
        SLOT(ICoreWebView2EnvironmentOptions, 8, put_TargetCompatibleBrowserVersion),
        SLOT(ICoreWebView2EnvironmentOptions, 9, get_AllowSingleSignOnUsingOSPrimaryAccount),
        SLOT(ICoreWebView2EnvironmentOptions, 10, put_AllowSingleSignOnUsingOSPrimaryAccount),
     }},
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler", "{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}", __uuidof(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler),
     {
        SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, 3, Invoke),
     }},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler", "{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}", __uuidof(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler),
     {
        SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, 3, Invoke),
     }},
    {"ICoreWebView2NavigationStartingEventHandler", "{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}", __uuidof(ICoreWebView2NavigationStartingEventHandler),
     {
        SLOT(ICoreWebView2NavigationStartingEventHandler, 3, Invoke),
     }},
    {"ICoreWebView2NavigationCompletedEventHandler", "{D33A35BF-1C49-4F98-93AB-006E0533FE1C}", __uuidof(ICoreWebView2NavigationCompletedEventHandler),
     {
        SLOT(ICoreWebView2NavigationCompletedEventHandler, 3, Invoke),
     }},
    {"ICoreWebView2WebMessageReceivedEventHandler", "{57213F19-00E6-49FA-8E07-898EA01ECBD2}", __uuidof(ICoreWebView2WebMessageReceivedEventHandler),
     {
        SLOT(ICoreWebView2WebMessageReceivedEventHandler, 3, Invoke),
     }},
    {"ICoreWebView2NewWindowRequestedEventHandler", "{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}", __uuidof(ICoreWebView2NewWindowRequestedEventHandler),
     {
        SLOT(ICoreWebView2NewWindowRequestedEventHandler, 3, Invoke),
     }},
    {"ICoreWebView2ProcessFailedEventHandler", "{79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}", __uuidof(ICoreWebView2ProcessFailedEventHandler),
     {
        SLOT(ICoreWebView2ProcessFailedEventHandler, 3, Invoke),
     }},
    {"ICoreWebView2WebResourceRequestedEventHandler", "{AB00B74C-15F1-4646-80E8-E76341D25D71}", __uuidof(ICoreWebView2WebResourceRequestedEventHandler),
     {
        SLOT(ICoreWebView2WebResourceRequestedEventHandler, 3, Invoke),
     }},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler", "{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}", __uuidof(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler),
     {
        SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, 3, Invoke),
     }},
    {"ICoreWebView2ExecuteScriptCompletedHandler", "{49511172-CC67-4BCA-9923-137112F4C4CC}", __uuidof(ICoreWebView2ExecuteScriptCompletedHandler),
     {
        SLOT(ICoreWebView2ExecuteScriptCompletedHandler, 3, Invoke),
     }},
    };
    // Counts every checked method across all rows, for the total compared below.
    size_t methods = 0;
    for (const auto& i : table) {
        // The streamed name tells which interface failed. EXPECT rather than ASSERT keeps the loop
        // going, so one run reports every mismatch at once.
        EXPECT_EQ(text(i.declared), i.iid) << i.name;
        for (const auto& s : i.slots) {
            // An actual of -1 shows the declaration is not a plain virtual with zero adjustment.
            // Any other wrong number means the header's methods before that slot are missing,
            // extra or out of order.
            EXPECT_EQ(s.actual, s.expected) << i.name << "::" << s.method;
            ++methods;
        }
    }
    // Pins the row count at 30. Removing a whole interface from the table fails here, even though
    // every remaining row would still pass.
    EXPECT_EQ(table.size(), 30u);
    // The rows hold 178 methods in all: 58 on ICoreWebView2, 23 on the controller, 18 on the base
    // settings, and the rest spread over the other rows. A method dropped from any row changes
    // this sum.
    EXPECT_EQ(methods, 178u);
}

// Checks two things the big table relies on but never tests: the IUnknown entries ahead of slot 3,
// and the byte order of the colour struct.
TEST(WebView2Declarations, KeepIUnknownFirstAndTheColourAlphaFirst) {
    // AddRef at 1 leaves slot 0 for QueryInterface. That is why each interface's own methods begin
    // at 3.
    EXPECT_EQ(slotOf(&ICoreWebView2::AddRef), 1);
    // Checked on the last interface of the settings chain, so every extension above the base still
    // leaves IUnknown at the front of the vtable.
    EXPECT_EQ(slotOf(&ICoreWebView2Settings6::Release), 2);
    // Brace initialisation fills members in declaration order. The 255 therefore lands in
    // whichever member comes first, and the offset check below requires that member to be A.
    const COREWEBVIEW2_COLOR colour{255, 20, 20, 21};
    // Four bytes in all with no padding. A larger size would shift every channel when the value is
    // passed to the runtime.
    static_assert(sizeof colour == 4);
    // A at offset 0 and B at offset 3 pin the order: A first, then the two members between, then B
    // last.
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, A), 0u);
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, B), 3u);
}

}  // namespace
