#pragma once

// The Windows facilities behind platform/*.h (the window shell is separate).
// Text crosses the Windows API as UTF-16 and is UTF-8 everywhere else.

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/registry.h"

namespace dravna {

std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);
// Names as Windows compares them (variables, files): ordinal, any letter case.
bool sameName(std::wstring_view a, std::wstring_view b);

// One argument quoted so that the usual Windows parsing (CommandLineToArgvW
// and the C runtime) gives it back unchanged.
std::wstring quoteArgument(std::wstring_view arg);
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& args);

class WindowsEnvironment : public Environment {
public:
    std::string get(std::string_view name) const override;
    std::string dataBase() const override;
    std::string tempDir() const override;
    std::string homeDir() const override;
    // The current user's Internet settings, as WinHTTP reads them: a proxy
    // auto-config script (named or found) first, then the fixed proxy.
    std::string proxyFor(const std::string& url) const override;
};

class WindowsRegistry : public Registry {
public:
    std::vector<std::string> readStrings(RegistryRoot root, const std::string& key,
                                         const std::vector<std::string>& names) override;
};

class WindowsProcesses : public Processes {
public:
    Result<std::string> runOutput(const std::string& program, const std::vector<std::string>& args,
                                  const RunOptions& options) override;
    Result<void> start(const std::string& program, const std::string& arg) override;
    Result<std::string> processList() override;
    Result<void> openFolder(const std::string& folder) override;
    Result<void> startInstaller(const std::string& file) override;
};

}  // namespace dravna
