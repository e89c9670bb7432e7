#include "bepinex/log_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/utf8.h"
#include "bepinex/config_file.h"
#include "platform/native_file.h"
#include "platform/paths.h"

namespace dravna {

namespace {

namespace fs = std::filesystem;
using std::string_view;

constexpr size_t kLineLimit = 1000;     // bytes of one line kept in the report
constexpr size_t kProblemLines = 12;    // log lines kept per problem

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool seekTo(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

std::string readAt(std::FILE* f, uint64_t offset, size_t count) {
    std::string out(count, '\0');
    if (!seekTo(f, offset)) return {};
    out.resize(std::fread(out.data(), 1, count, f));
    return out;
}

// Lines split at CRLF, LF or a lone CR; no empty last line after a final break.
std::vector<string_view> splitLines(string_view text) {
    std::vector<string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The text after its first line break; "" when there is none.
string_view afterFirstBreak(string_view text) {
    const size_t at = text.find_first_of("\r\n");
    if (at == string_view::npos) return {};
    return text.substr(at + (text.compare(at, 2, "\r\n") == 0 ? 2 : 1));
}

// The text up to its last line break.
string_view beforeLastBreak(string_view text) {
    const size_t at = text.find_last_of("\r\n");
    return at == string_view::npos ? string_view() : text.substr(0, at + 1);
}

string_view trim(string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool take(string_view& s, string_view prefix) {
    if (!s.starts_with(prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// The text before sep, which is taken off s with it.
std::optional<string_view> upTo(string_view& s, string_view sep) {
    const size_t at = s.find(sep);
    if (at == string_view::npos) return std::nullopt;
    const string_view before = s.substr(0, at);
    s.remove_prefix(at + sep.size());
    return before;
}

// What a report keeps of a line: valid UTF-8, at most kLineLimit bytes.
std::string shown(string_view line) {
    if (line.size() <= kLineLimit) return repairUtf8(line);
    return repairUtf8(line.substr(0, kLineLimit)) + "…";
}

// One record: "[Level  :    Source] message" and the lines that continue it.
struct Record {
    string_view level, source, message;
    std::vector<string_view> lines;  // the first line too
};

constexpr std::array<string_view, 6> kLevels{"Fatal", "Error", "Warning", "Message", "Info", "Debug"};

std::optional<Record> recordStart(string_view line) {
    if (!line.starts_with('[')) return std::nullopt;
    const size_t colon = line.find(':');
    if (colon == string_view::npos || colon > 9) return std::nullopt;
    const string_view level = trim(line.substr(1, colon - 1));
    if (std::find(kLevels.begin(), kLevels.end(), level) == kLevels.end()) return std::nullopt;
    const size_t close = line.find(']', colon);
    if (close == string_view::npos) return std::nullopt;
    string_view message = line.substr(close + 1);
    if (message.starts_with(' ')) message.remove_prefix(1);
    return Record{level, trim(line.substr(colon + 1, close - colon - 1)), message, {line}};
}

std::vector<Record> records(const std::vector<string_view>& lines) {
    std::vector<Record> out;
    for (const string_view line : lines) {
        if (auto r = recordStart(line)) out.push_back(std::move(*r));
        else if (!out.empty()) out.back().lines.push_back(line);
    }
    return out;
}

// "Name 1.2.3" as BepInEx prints a plugin: name and version.
std::pair<std::string, std::string> plugin(string_view text) {
    const size_t space = text.rfind(' ');
    if (space == string_view::npos) return {std::string(text), ""};
    return {std::string(text.substr(0, space)), std::string(text.substr(space + 1))};
}

// A list "a (x, y), b" split at the commas outside parentheses.
std::vector<string_view> listItems(string_view list) {
    std::vector<string_view> items;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || (list[i] == ',' && depth == 0)) {
            if (const string_view item = trim(list.substr(start, i - start)); !item.empty()) items.push_back(item);
            start = i + 1;
        } else if (list[i] == '(') {
            ++depth;
        } else if (list[i] == ')' && depth > 0) {
            --depth;
        }
    }
    return items;
}

// The list without BepInEx 6's advice after it (". Install the listed ...").
string_view withoutAdvice(string_view list, string_view advice) {
    const size_t at = list.find(advice);
    list = at == string_view::npos ? list : list.substr(0, at);
    while (list.ends_with('.')) list.remove_suffix(1);
    return trim(list);
}

// "guid (v2.0.0 or newer)" (BepInEx 5) or "guid (>=2.0.0)" (BepInEx 6): the
// GUID and the version needed, a plain ">=" range read as "this or newer".
std::pair<std::string, std::string> dependency(string_view item) {
    const size_t open = item.find(" (");
    if (open == string_view::npos || !item.ends_with(')')) return {shown(item), ""};
    string_view need = item.substr(open + 2, item.size() - open - 3);
    if (need.starts_with('v') && need.ends_with(" or newer")) need = need.substr(1, need.size() - 10);
    else if (need.starts_with(">=") && need.find(' ') == string_view::npos) need.remove_prefix(2);
    return {shown(item.substr(0, open)), shown(trim(need))};
}

// The first line of an error message, which may start on the next line.
std::string firstLine(string_view message, const Record& r) {
    if (!trim(message).empty()) return shown(trim(message));
    for (size_t i = 1; i < r.lines.size(); ++i)
        if (!trim(r.lines[i]).empty()) return shown(trim(r.lines[i]));
    return {};
}

// "NullReferenceException: ..." or "System.IO.FileNotFoundException: ...".
bool isException(string_view firstLine) {
    const string_view type = firstLine.substr(0, firstLine.find(':'));
    return type.ends_with("Exception") && type.find(' ') == string_view::npos;
}

bool fromBepInEx(const Record& r) {
    return r.source == "BepInEx" || r.source == "Preloader" || r.source == "AssemblyPatcher";
}

// Walks the records of the last run and collects what they say.
class Reader {
public:
    ParsedLog out;

    void read(const Record& r) {
        if (r.source == "Unity Log") return unityLine(r);
        if (!fromBepInEx(r)) return;
        string_view m = r.message;
        if (m == "Chainloader ready" || m == "Chainloader started" || m == "Chainloader initialized") {
            out.report.Started = true;
        } else if (m == "Chainloader startup complete") {
            loading.clear();
            complete = true;
        } else if (take(m, "Loading [")) {
            if (auto p = upTo(m, "]")) loaded(*p);
        } else if (take(m, "Could not load [")) {
            if (auto p = upTo(m, "] because ")) notLoaded(r, *p, m);
        } else if (take(m, "Skipping [")) {
            if (auto p = upTo(m, "] because ")) skipped(r, *p, m);
        } else if (take(m, "Error loading [")) {
            if (auto p = upTo(m, "]")) {
                take(m, " ");
                take(m, ":");
                const auto [name, version] = plugin(*p);
                out.loaded.erase(name);
                add(r, "exception", *p).Detail = firstLine(m, r);
            }
        } else {
            patcherLine(r, m);
        }
    }

    void finish() {
        out.report.Loaded = static_cast<int64_t>(out.loaded.size());
        out.report.Problems.present = true;
    }

private:
    std::string loading;  // the plugin whose start-up runs now
    bool complete = false;

    LogProblem& add(const Record& r, std::string kind, string_view pluginText) {
        LogProblem p;
        p.Kind = std::move(kind);
        std::tie(p.Plugin, p.Version) = plugin(pluginText);
        p.Plugin = shown(p.Plugin);
        p.Version = shown(p.Version);
        for (size_t i = 0; i < r.lines.size() && i < kProblemLines; ++i) p.Lines.add(shown(r.lines[i]));
        out.report.Problems.add(std::move(p));
        return out.report.Problems.back();
    }

    void loaded(string_view pluginText) {
        loading = std::string(pluginText);
        auto [name, version] = plugin(pluginText);
        out.loaded[name] = version;
    }

    void notLoaded(const Record& r, string_view pluginText, string_view rest) {
        if (take(rest, "it has missing dependencies: ")) {
            for (const auto item : listItems(withoutAdvice(rest, ". Install the listed"))) {
                auto& p = add(r, "missing-dependency", pluginText);
                std::tie(p.Need, p.NeedVersion) = dependency(item);
            }
        } else if (take(rest, "the following dependencies are installed with an incompatible version: ")) {
            for (const auto item : listItems(withoutAdvice(rest, ". Update the listed"))) {
                auto& p = add(r, "incompatible", pluginText);
                // "guid (found 1.8.3, requires >=2.0.0)"
                auto [guid, versions] = dependency(item);
                p.Need = guid;
                string_view v = versions;
                if (take(v, "found ")) {
                    p.Found = shown(upTo(v, ", requires ").value_or(v));
                    take(v, ">=");
                    p.NeedVersion = shown(trim(v));
                }
            }
        } else if (take(rest, "it is incompatible with: ")) {
            string_view list = trim(rest);
            if (list.starts_with('{') && list.ends_with('}')) list = list.substr(1, list.size() - 2);
            for (const auto guid : listItems(list)) add(r, "incompatible", pluginText).Need = shown(guid);
        }
    }

    void skipped(const Record& r, string_view pluginText, string_view rest) {
        if (rest.starts_with("it has a dependency that was not loaded")) {
            add(r, "missing-dependency", pluginText);
        } else if (take(rest, "a newer version exists (")) {
            add(r, "duplicate", pluginText).Detail = shown(rest.substr(0, rest.rfind(')')));
        } else if (take(rest, "a plugin with a similar GUID ([")) {
            // BepInEx 6 names the skipped copy by its GUID and the loaded one in full.
            const string_view kept = upTo(rest, "])").value_or(rest);
            auto& p = add(r, "duplicate", kept);
            p.Guid = shown(pluginText);
            p.Detail = shown(kept);
        }
    }

    void patcherLine(const Record& r, string_view m) {
        std::optional<string_view> type;
        if (take(m, "Failed to load patcher [")) type = upTo(m, "]: ");
        else if (take(m, "Failed to run Initializer of ") || take(m, "Failed to run Finalizer of ")) type = upTo(m, ": ");
        else if (take(m, "Failed to run [")) {
            type = upTo(m, "] when patching [");
            if (type) m = m.substr(std::min(m.size(), m.find("Error: ") + 7));
        }
        if (!type) return;
        auto& p = add(r, "patcher", *type);
        p.Plugin = shown(*type);  // a type name has no version
        p.Version.clear();
        p.Detail = firstLine(m, r);
    }

    // An exception Unity caught while a plugin started: BepInEx never sees it,
    // only its place after "Loading [...]" tells whose it is.
    void unityLine(const Record& r) {
        if (loading.empty() || complete || (r.level != "Error" && r.level != "Fatal")) return;
        const std::string first = firstLine(r.message, r);
        if (!isException(first)) return;
        const auto name = plugin(loading).first;
        for (const auto& p : out.report.Problems)
            if (p.Kind == "exception" && p.Plugin == name) return;
        add(r, "exception", loading).Detail = first;
    }
};

// The record that starts the last run, "BepInEx 5.4.23.2 - Game (...)", and
// the version it names; nothing when the file holds no such line.
std::optional<std::pair<size_t, std::string>> lastRunStart(const std::vector<Record>& all) {
    for (size_t i = all.size(); i-- > 0;) {
        string_view m = all[i].message;
        if (!fromBepInEx(all[i]) || !take(m, "BepInEx ")) continue;
        if (const size_t dash = m.find(" - "); dash != string_view::npos && dash > 0)
            return std::pair{i, shown(m.substr(0, dash))};
    }
    return std::nullopt;
}

// Letters and digits in lower case, so "Lantern Plus", "LanternPlus" and
// "lantern_plus" meet; other bytes of a non-ASCII name are kept.
std::string nameKey(string_view s) {
    std::string key;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || u >= 0x80) key += lowerAscii(c);
    }
    return key;
}

// The keys a package's file or name may carry for this problem.
std::vector<std::string> problemKeys(const LogProblem& p) {
    std::vector<std::string> keys;
    const auto addKey = [&](string_view s) {
        if (std::string k = nameKey(s); k.size() >= 3 && std::find(keys.begin(), keys.end(), k) == keys.end())
            keys.push_back(std::move(k));
    };
    addKey(p.Plugin);
    addKey(p.Guid);
    if (const size_t dot = p.Guid.rfind('.'); dot != std::string::npos) addKey(string_view(p.Guid).substr(dot + 1));
    // A patcher's type: its namespace names the assembly.
    if (p.Kind == "patcher") addKey(string_view(p.Plugin).substr(0, p.Plugin.find('.')));
    return keys;
}

std::string fileStem(string_view path) {
    const size_t slash = path.find_last_of("/\\");
    string_view name = slash == string_view::npos ? path : path.substr(slash + 1);
    // A config file is named after the GUID, whose dots belong to it.
    if (name.ends_with(".cfg")) return nameKey(name.substr(0, name.size() - 4));
    return nameKey(name.substr(0, name.find('.')));
}

std::string packageOf(const LogProblem& p, const Manifest& manifest) {
    const auto keys = problemKeys(p);
    const auto matches = [&](const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    for (const auto& [name, pkg] : manifest.Packages)
        for (const auto& file : pkg.Files)
            if (matches(fileStem(file))) return name;
    for (const auto& [name, pkg] : manifest.Packages)
        if (const size_t dash = name.find('-'); dash != std::string::npos && matches(nameKey(name.substr(dash + 1))))
            return name;
    return {};
}

}  // namespace

std::optional<LogWindow> readLogWindow(const std::string& path, size_t limit, size_t headPart) {
    std::error_code ec;
    if (fs::is_directory(fsPath(path), ec)) return std::nullopt;
    const std::unique_ptr<std::FILE, FileCloser> f(openForReading(fsPath(path)));
    if (!f) return std::nullopt;
    const uint64_t size = fs::file_size(fsPath(path), ec);
    LogWindow w;
    if (ec || size <= limit) {
        w.head = readAt(f.get(), 0, static_cast<size_t>(std::min<uint64_t>(ec ? limit : size, limit)));
        return w;
    }
    w.head = readAt(f.get(), 0, headPart);
    w.tail = readAt(f.get(), size - (limit - headPart), limit - headPart);
    w.gap = true;
    return w;
}

ParsedLog parseLog(const LogWindow& window) {
    string_view head = window.head;
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);  // BepInEx before 5.4.11
    std::vector<string_view> lines;
    if (window.gap) {
        // Both cut ends lie inside lines whose middle was skipped.
        lines = splitLines(beforeLastBreak(head));
        for (const auto line : splitLines(afterFirstBreak(window.tail))) lines.push_back(line);
    } else {
        lines = splitLines(head);
    }
    const auto all = records(lines);
    Reader reader;
    // A log kept across runs (AppendLog) holds earlier runs before the last.
    size_t start = 0;
    if (const auto run = lastRunStart(all)) std::tie(start, reader.out.report.Version) = *run;
    for (size_t i = start; i < all.size(); ++i) reader.read(all[i]);
    reader.finish();
    auto& tail = reader.out.report.Tail;
    tail.present = true;
    for (size_t i = lines.size() > kLogTailLines ? lines.size() - kLogTailLines : 0; i < lines.size(); ++i)
        tail.add(shown(lines[i]));
    return std::move(reader.out);
}

void attachPackages(ParsedLog& log, const PackageHints& hints) {
    for (auto& p : log.report.Problems) {
        if (p.Guid.empty())
            if (const auto it = hints.guidOf.find(p.Plugin); it != hints.guidOf.end()) p.Guid = it->second;
        // BepInEx 5 calls a dependency that loaded at too old a version "missing".
        if (p.Kind == "missing-dependency" && !p.NeedVersion.empty())
            for (const auto& [name, guid] : hints.guidOf)
                if (lowerAscii(guid) == lowerAscii(p.Need) && log.loaded.contains(name)) {
                    p.Kind = "incompatible";
                    p.Found = log.loaded.at(name);
                }
        p.Package = packageOf(p, hints.manifest);
    }
}

std::map<std::string, std::string> pluginGuids(const std::string& gameFolder) {
    constexpr size_t kHeaderBytes = 1024;
    constexpr size_t kMaxFiles = 4000;
    std::map<std::string, std::string> guids;
    std::error_code ec;
    size_t seen = 0;
    fs::recursive_directory_iterator it(fsPath(nativeJoin({gameFolder, "BepInEx", "config"})), ec), end;
    for (; !ec && it != end && seen < kMaxFiles; it.increment(ec), ++seen) {
        if (it->path().extension() != ".cfg" || !it->is_regular_file(ec)) continue;
        const std::unique_ptr<std::FILE, FileCloser> f(openForReading(it->path()));
        if (!f) continue;
        const std::string top = readAt(f.get(), 0, kHeaderBytes);
        const auto lines = splitLines(top);
        if (lines.size() < 2) continue;
        string_view created = lines[0], guid = lines[1];
        if (created.starts_with("\xEF\xBB\xBF")) created.remove_prefix(3);
        if (!take(created, "## Settings file was created by plugin ") || !take(guid, "## Plugin GUID: ")) continue;
        const size_t v = created.rfind(" v");
        if (v == string_view::npos) continue;
        guids[std::string(created.substr(0, v))] = std::string(trim(guid));
    }
    return guids;
}

// Whether exceptions in plugins reach the log: [Logging.Disk] WriteUnityLog,
// read by the same rules as the config editor reads every value.
bool writesUnityLog(const std::string& gameFolder) {
    const auto text = readFile(nativeJoin({gameFolder, "BepInEx", "config", "BepInEx.cfg"}));
    if (!text) return false;
    const auto value = cfgValue(*text, "Logging.Disk", "WriteUnityLog");
    return value && lowerAscii(*value) == "true";
}

}  // namespace dravna
