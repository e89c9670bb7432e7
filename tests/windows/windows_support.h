#pragma once

// Helpers of the Windows tests: the real machine's facilities, programs the
// tests start, and waiting for what a started program leaves behind.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dravna::test {

// Under Wine the tests run in a throwaway prefix that scripts/test-windows
// made (it sets DRAVNA_WINE_SCRATCH), so they may change the Steam keys and
// the Program Files folder; on a real Windows they must not.
bool scratchMachine();
bool underWine();

// A program path from the build (a POSIX path under Wine) made absolute.
std::filesystem::path builtProgram(const char* path);

// Sets a variable of this process for the scope, then puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const std::wstring& name, const std::wstring& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring name_, old_;
    bool had_ = false;
};

// Polls until the condition holds or the limit passes; answers the condition.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));

std::vector<std::string> lines(const std::string& text);

}  // namespace dravna::test
