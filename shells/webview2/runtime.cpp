#include "shells/webview2/runtime.h"

#include <charconv>

#include "platform/paths.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/call_log.h"
#include "shells/webview2/environment_options.h"

namespace dravna {

namespace {

// The channels' updater ids, stable first, as the vendor's loader tries them.
constexpr std::array<std::string_view, 4> kChannels = {
    "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",  // stable
    "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",  // beta
    "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",  // dev
    "{65C35B14-6C1D-4122-AC46-7148CC9D6497}",  // canary
};
// The updater is a 32-bit program: machine-wide keys live in the 32-bit view.
constexpr std::string_view kMachineUpdate = "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\";
constexpr std::string_view kUserUpdate = "Software\\Microsoft\\EdgeUpdate\\";

std::wstring variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return L"";
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring runtimeLibrary(const std::wstring& folder) { return folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"; }

// Documented, machine first and then user, like the vendor's loader; the
// first usable value counts.
std::string registryValue(Registry& registry, std::string_view folder, std::string_view channel, const char* name) {
    const std::pair<RegistryRoot, std::string_view> places[] = {{RegistryRoot::LocalMachine, kMachineUpdate},
                                                                {RegistryRoot::CurrentUser, kUserUpdate}};
    for (const auto& [root, base] : places) {
        const std::string key = std::string(base) + std::string(folder) + "\\" + std::string(channel);
        std::string value = registry.readStrings(root, key, {name}).front();
        if (std::string_view(name) == "pv" ? parseRuntimeVersion(value).has_value() : !value.empty()) return value;
    }
    return "";
}

// A channel counts when its updater records a version.
std::optional<RuntimeChoice> installedChannel(Registry& registry, std::string_view channel) {
    std::string version = registryValue(registry, "Clients", channel, "pv");
    if (version.empty()) return std::nullopt;
    const std::string folder = registryValue(registry, "ClientState", channel, "EBWebView");
    return RuntimeChoice{.library = folder.empty() ? L"" : runtimeLibrary(wideText(folder)),
                         .fixed = false,
                         .version = std::move(version)};
}

using CreateInternal = HRESULT(STDMETHODCALLTYPE*)(bool, int, PCWSTR, IUnknown*, EnvironmentHandler*);
using CreateWithOptions = HRESULT(STDMETHODCALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                      EnvironmentHandler*);

template <class F>
Result<F> exported(const std::wstring& library, const char* name) {
    // The runtime stays loaded for the whole process.
    HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return fail("не удалось загрузить " + utf8Text(library) + " (код ошибки Windows " +
                    std::to_string(GetLastError()) + ")");
    auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!f) return fail("в " + utf8Text(library) + " нет функции " + name + " — установите WebView2 заново");
    return f;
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
        if (error != std::errc() || next == at) return std::nullopt;
        at = next;
    }
    if (at != end || v == RuntimeVersion{}) return std::nullopt;
    return v;
}

std::optional<RuntimeChoice> chooseRuntime(Registry& registry, const std::wstring& programFolder) {
    // A fixed-version runtime: named by the variable, else in a WebView2 folder beside the program.
    std::wstring fixed = variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
    if (fixed.empty() && !programFolder.empty() && isFile(runtimeLibrary(programFolder + L"\\WebView2")))
        fixed = programFolder + L"\\WebView2";
    if (!fixed.empty()) return RuntimeChoice{.library = runtimeLibrary(fixed), .fixed = true, .version = ""};
    // 1 asks for the least stable channel first.
    const bool canaryFirst = variable(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE") == L"1";
    for (size_t i = 0; i < kChannels.size(); ++i)
        if (auto found = installedChannel(registry, kChannels[canaryFirst ? kChannels.size() - 1 - i : i]))
            return found;
    return std::nullopt;
}

RuntimeState runtimeState(Registry& registry, const std::wstring& programFolder) {
    const auto chosen = chooseRuntime(registry, programFolder);
    if (!chosen) return RuntimeState::Missing;
    // A fixed-version runtime is the one its program was shipped and tested with.
    if (chosen->fixed) return RuntimeState::Ready;
    return *parseRuntimeVersion(chosen->version) < *parseRuntimeVersion(kMinimumRuntime) ? RuntimeState::TooOld
                                                                                          : RuntimeState::Ready;
}

Result<void> createEnvironment(Registry& registry, const std::wstring& programFolder,
                               const std::wstring& userDataFolder, EnvironmentHandler* handler) {
    const auto options = environmentOptions();
    const std::wstring chosenData = variable(L"WEBVIEW2_USER_DATA_FOLDER");
    const std::wstring& data = chosenData.empty() ? userDataFolder : chosenData;
    // The escape hatch: the vendor's own loader, when someone put it beside us; it reads the variables itself.
    const std::wstring loader = programFolder + L"\\WebView2Loader.dll";
    if (isFile(loader)) {
        auto create = exported<CreateWithOptions>(loader, "CreateCoreWebView2EnvironmentWithOptions");
        if (!create) return std::unexpected(create.error());
        return checked((*create)(nullptr, data.c_str(), options.get(), handler),
                       "CreateCoreWebView2EnvironmentWithOptions");
    }
    const auto chosen = chooseRuntime(registry, programFolder);
    if (!chosen || chosen->library.empty()) return fail("не найдена папка WebView2 — установите WebView2 заново");
    auto create = exported<CreateInternal>(chosen->library, "CreateWebViewEnvironmentWithOptionsInternal");
    if (!create) return std::unexpected(create.error());
    // 0: an installed (evergreen) runtime, 1: a fixed version. A first failure is tried once more.
    const int type = chosen->fixed ? 1 : 0;
    auto created = checked((*create)(true, type, data.c_str(), options.get(), handler),
                           "CreateWebViewEnvironmentWithOptionsInternal");
    if (created) return created;
    return checked((*create)(true, type, data.c_str(), options.get(), handler),
                   "CreateWebViewEnvironmentWithOptionsInternal");
}

}  // namespace dravna
