#include "platform/windows/system/windows_system.h"

namespace dravna {

// Backslashes are literal except before a quote, so a run of them is doubled
// when a quote (escaped or the closing one) follows.
std::wstring quoteArgument(std::wstring_view arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& args) {
    std::wstring line = quoteArgument(program);
    for (const auto& a : args) line += L" " + quoteArgument(a);
    return line;
}

}  // namespace dravna
