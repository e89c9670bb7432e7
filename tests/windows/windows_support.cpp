/*
 * Test helpers that detect Wine through an ntdll export and a scratch prefix through an
 * environment variable, make build paths absolute, swap a process variable for a scope, poll for a
 * condition, and split text into lines.
 */
#include "windows/windows_support.h"

#include <sstream>
#include <thread>

#include "base/files.h"

namespace dravna::test {

bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool scratchMachine() { return underWine() && GetEnvironmentVariableW(L"DRAVNA_WINE_SCRATCH", nullptr, 0) > 0; }

std::filesystem::path builtProgram(const char* path) {
    return std::filesystem::absolute(fsPath(path)).make_preferred();
}

ScopedVariable::ScopedVariable(const std::wstring& name, const std::wstring& value) : name_(name) {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // A variable that is set but empty returns 0 without the not-found error, so it still counts
    // as present and is restored.
    had_ = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    old_ = buffer.substr(0, n);
    // An empty value removes the variable rather than setting it empty.
    SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
}

ScopedVariable::~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The condition is checked before the deadline, so a zero limit still polls once.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        // Drops the carriage return of CRLF output, so "a\r\nb" gives "a" and "b".
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

}  // namespace dravna::test
