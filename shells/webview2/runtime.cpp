/*
 * Finds the installed WebView2 runtime through its updater's registry keys and starts creating its
 * environment. registryValue reads one value under the stable client key, first in the machine's
 * 32-bit view and then in the user's hive. runtimeState compares the "pv" version found there with
 * kMinimumRuntime. createEnvironment prefers a WebView2Loader.dll in the program folder. Otherwise
 * it reads the folder recorded under ClientState and calls the internal creation export of
 * EmbeddedBrowserWebView.dll directly. Both paths load their library through exported, which turns
 * a missing file or export into a readable error.
 */
#include "shells/webview2/runtime.h"

#include <charconv>

#include "platform/paths.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"

namespace dravna {

namespace {

constexpr std::string_view kStableClient = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// The updater is a 32-bit program: machine-wide keys live in the 32-bit view.
constexpr std::string_view kMachineUpdate = "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\";
constexpr std::string_view kUserUpdate = "Software\\Microsoft\\EdgeUpdate\\";

// Documented, machine first and then user, like the vendor's loader.
std::string registryValue(Registry& registry, std::string_view folder, const char* name) {
    // Order matters: a machine-wide install wins over a per-user one.
    const std::pair<RegistryRoot, std::string_view> places[] = {{RegistryRoot::LocalMachine, kMachineUpdate},
                                                                {RegistryRoot::CurrentUser, kUserUpdate}};
    for (const auto& [root, base] : places) {
        // The key is the base path, then the folder ("Clients" or "ClientState"), a backslash and
        // the stable client id.
        const std::string key = std::string(base) + std::string(folder) + "\\" + std::string(kStableClient);
        // readStrings is asked for a single name, so front() is that name's value.
        std::string value = registry.readStrings(root, key, {name}).front();
        if (std::string_view(name) == "pv" ? parseRuntimeVersion(value).has_value() : !value.empty()) return value;
    }
    // Empty when neither place has a usable value; both callers treat that as not installed.
    return "";
}

using CreateInternal = HRESULT(STDMETHODCALLTYPE*)(bool, int, PCWSTR, IUnknown*, EnvironmentHandler*);
using CreateWithOptions = HRESULT(STDMETHODCALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                      EnvironmentHandler*);

// Loads the library by full path with LOAD_WITH_ALTERED_SEARCH_PATH, so its dependencies are
// searched for from its own folder. The export is cast to F through void*.
template <class F>
Result<F> exported(const std::wstring& library, const char* name) {
    // The runtime stays loaded for the whole process.
    HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return fail("не удалось загрузить " + utf8Text(library) + " (код ошибки Windows " +
                    std::to_string(GetLastError()) + ")");
    auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    // A library that loads but lacks the export points to a broken install, hence the reinstall
    // hint.
    if (!f) return fail("в " + utf8Text(library) + " нет функции " + name + " — установите WebView2 заново");
    return f;
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path and a directory both answer false.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::optional<RuntimeVersion> parseRuntimeVersion(std::string_view text) {
    RuntimeVersion v{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != '.') return std::nullopt;
            ++at;
        }
        auto [next, error] = std::from_chars(at, end, v[i]);
        // An empty field, a sign, or a number too large for unsigned makes from_chars report an
        // error here.
        if (error != std::errc() || next == at) return std::nullopt;
        at = next;
    }
    // Leftover characters and the all-zero version are both rejected.
    if (at != end || v == RuntimeVersion{}) return std::nullopt;
    return v;
}

RuntimeState runtimeState(Registry& registry) {
    const auto installed = parseRuntimeVersion(registryValue(registry, "Clients", "pv"));
    if (!installed) return RuntimeState::Missing;
    return *installed < *parseRuntimeVersion(kMinimumRuntime) ? RuntimeState::TooOld : RuntimeState::Ready;
}

Result<void> createEnvironment(Registry& registry, const std::wstring& programFolder,
                               const std::wstring& userDataFolder, EnvironmentHandler* handler) {
    // The escape hatch: the vendor's own loader, when someone put it beside us.
    const std::wstring loader = programFolder + L"\\WebView2Loader.dll";
    // When the file exists but cannot be loaded, or lacks the export, its error is returned rather
    // than falling back to the installed runtime.
    if (isFile(loader)) {
        auto create = exported<CreateWithOptions>(loader, "CreateCoreWebView2EnvironmentWithOptions");
        if (!create) return std::unexpected(create.error());
        // A null browser folder lets the loader pick the installed runtime itself. Success here
        // means only that creation started; the outcome reaches handler later.
        return checked((*create)(nullptr, userDataFolder.c_str(), nullptr, handler),
                       "CreateCoreWebView2EnvironmentWithOptions");
    }
    // The joined path below is folder\EBWebView\x64\EmbeddedBrowserWebView.dll.
    const std::string folder = registryValue(registry, "ClientState", "EBWebView");
    if (folder.empty()) return fail("не найдена папка WebView2 — установите WebView2 заново");
    const std::wstring library = wideText(windowsJoin({folder, "EBWebView", "x64", "EmbeddedBrowserWebView.dll"}));
    auto create = exported<CreateInternal>(library, "CreateWebViewEnvironmentWithOptionsInternal");
    if (!create) return std::unexpected(create.error());
    // 0: the installed (evergreen) runtime. A first failure is tried once more.
    auto created = checked((*create)(true, 0, userDataFolder.c_str(), nullptr, handler),
                           "CreateWebViewEnvironmentWithOptionsInternal");
    // When both calls fail, only the second call's error is returned.
    if (created) return created;
    return checked((*create)(true, 0, userDataFolder.c_str(), nullptr, handler),
                   "CreateWebViewEnvironmentWithOptionsInternal");
}

}  // namespace dravna
