/*
 * Helpers shared by the tests: scratch folders and file I/O, recording fakes for the machine's
 * registry, processes, environment and shell, a loopback HTTP server, and a runner for the
 * dravna-call program. The fakes keep no logic beyond queues and lists: each override appends what
 * it was asked to a public vector and answers from fields the test filled in beforehand.
 * LoopbackServer must have its routes added before start(), which binds a free port and returns
 * only once the listener runs. runHarness feeds dravna-call its whole input from a file, then
 * splits its output file into lines.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include <httplib.h>

#include "base/files.h"
#include "offer/signature.h"
#include "platform/paths.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dravna::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // Names are random, and create_directory answers false for a folder that already exists, so a
    // collision just draws another name until a new folder is made.
    std::random_device rd;
    for (;;) {
        auto p = fs::temp_directory_path() / ("dravna-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = utf8Path(p);
            return;
        }
    }
}

std::string TempDir::operator/(const std::string& rel) const { return nativeJoin({path_, rel}); }

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(fsPath(path_), ec);
}

void writeText(const std::string& path, const std::string& text) {
    // Parent folders are made first, so a test can write deep paths under a fresh TempDir in one
    // call.
    fs::create_directories(fsPath(path).parent_path());
    std::ofstream(fsPath(path), std::ios::binary) << text;
}

void setWriteTime(const fs::path& path, fs::file_time_type time) {
#ifdef _WIN32
    // libstdc++ opens a folder as a file to set its time, which Windows
    // refuses: a file's time, set the usual way, is copied onto the folder.
    if (fs::is_directory(path)) {
        // The probe sits next to the folder, not inside it, so it adds no entry to the folder and
        // the folder's own time is not touched by writing it.
        const fs::path probe = path.native() + L".time";
        writeText(probe.string(), "");
        fs::last_write_time(probe, time);
        using Handle = std::unique_ptr<void, decltype(&CloseHandle)>;
        FILETIME written{};
        {
            // The probe is read back as a FILETIME, the form SetFileTime takes, so the folder gets
            // exactly the time the standard library stored for the file.
            Handle file(CreateFileW(probe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
                        &CloseHandle);
            GetFileTime(file.get(), nullptr, nullptr, &written);
        }
        fs::remove(probe);
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and
        // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs.
        Handle folder(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                      &CloseHandle);
        SetFileTime(folder.get(), nullptr, nullptr, &written);
        return;
    }
#endif
    fs::last_write_time(path, time);
}

// DRAVNA_FIXTURES comes from the build as a compile definition.
std::string fixture(const std::string& name) { return std::string(DRAVNA_FIXTURES) + "/" + name; }

std::string fixtureText(const std::string& name) { return readText(fixture(name)); }

std::string callProgram() { return DRAVNA_CALL; }

std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // EXPECT_NE records the failure but lets the test go on; the text then comes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> out;
    // Folders are listed as well as files, since the recursive iterator yields both; sorting makes
    // the list independent of the order the file system reports.
    for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string readText(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string FakeEnvironment::get(std::string_view name) const {
    // An exact, case-sensitive lookup; any unset name gives "", the same as a variable set to
    // empty.
    auto it = vars.find(std::string(name));
    return it == vars.end() ? "" : it->second;
}

std::vector<std::string> FakeRegistry::readStrings(RegistryRoot root, const std::string& key,
                                                   const std::vector<std::string>& names) {
    // The App reads the registry from several threads at once, as the real one allows.
    static std::mutex recording;
    std::lock_guard lock(recording);
    // Every read is logged with an HKCU or HKLM prefix, even when none of its values exist.
    openedKeys.push_back((root == RegistryRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + key);
    std::vector<std::string> out;
    for (const auto& n : names) {
        auto it = values.find({root, key, n});
        // A missing value gives "" in its place, so the answer always lines up one for one with
        // names.
        out.push_back(it == values.end() ? "" : it->second);
    }
    return out;
}

Result<std::string> FakeProcesses::runOutput(const std::string& program, const std::vector<std::string>&,
                                             const RunOptions&) {
    // Arguments and options are ignored; only the signature program with a non-empty signature
    // succeeds, anything else fails.
    if (program == kSignatureProgram && !signature.empty()) return signature;
    return fail("не найдена программа " + program);
}

Result<void> FakeProcesses::start(const std::string& program, const std::string& arg) {
    started.push_back({program, arg});
    return {};
}

Result<std::string> FakeProcesses::processList() {
    // The hook runs before the failure check, so it fires even when listFails is set.
    if (beforeList) beforeList();
    if (listFails) return fail("нет списка процессов");
    return list;
}

// Recorded as a start of "file-manager", so tests find it in the same started list.
Result<void> FakeProcesses::openFolder(const std::string& folder) { return start("file-manager", folder); }

Result<void> FakeProcesses::startInstaller(const std::string& file) {
    // A one-element entry, which tells an installer start apart from start()'s program and
    // argument pair.
    started.push_back({file});
    return {};
}

void RecordingShell::emit(const std::string& event, const std::string& json) {
    std::lock_guard lock(mu);
    events.emplace_back(event, json);
}

Result<std::string> RecordingShell::chooseFolder(const std::string& title) {
    std::lock_guard lock(mu);
    folderTitles.push_back(title);
    // With the queue used up the dialog answers an empty string, and the title is still recorded;
    // answers are taken in the order queued.
    if (folderAnswers.empty()) return std::string();
    auto next = std::move(folderAnswers.front());
    folderAnswers.erase(folderAnswers.begin());
    return next;
}

Result<std::string> RecordingShell::chooseFile(const FileChoice& choice) {
    std::lock_guard lock(mu);
    fileChoices.push_back(choice);
    if (fileAnswers.empty()) return std::string();
    auto next = std::move(fileAnswers.front());
    fileAnswers.erase(fileAnswers.begin());
    return next;
}

void RecordingShell::openAddress(const std::string& address) {
    std::lock_guard lock(mu);
    opened.push_back(address);
}

void RecordingShell::record(const char* what) {
    std::lock_guard lock(mu);
    window.emplace_back(what);
}

// Without this pool, kept-open client connections could occupy every server thread and later
// requests would wait.
LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    // Clients keep their connections open for the next request, and each open
    // connection holds one of the server's threads: leave room for several.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
}

void LoopbackServer::start() {
    // bind_to_any_port picks a free port on loopback, so tests running at once never collide.
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Spinning until is_running means a request sent right after start() finds the server
    // listening.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Debian's cpp-httplib 0.11 has no wait_until_ready().
    while (!server_->is_running()) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    // stop() makes listen_after_bind return, so the join cannot hang.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void serveGames(LoopbackServer& catalogue, std::string gamesJson) {
    // The body moves into the handler, which lives as long as the server.
    catalogue.server().Get("/games.json", [body = std::move(gamesJson)](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json");
    });
    catalogue.start();
}

HarnessRun runHarness(const std::vector<std::string>& input, const std::map<std::string, std::string>& env) {
    TempDir io;
    const std::string in = io / "in.txt", out = io / "out.txt";
    std::string text;
    // Every line gets a newline, the last one too, so the program reads each as a whole line.
    for (const auto& l : input) text += l + "\n";
    writeText(in, text);
#ifdef _WIN32
    // cmd.exe runs the line, so the variables are put into this process for
    // the child to inherit and put back afterwards; the whole line is quoted
    // once more because cmd /c strips the outer quotes.
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    for (const auto& [k, v] : env) {
        const std::wstring name = fsPath(k).native();
        const wchar_t* old = _wgetenv(name.c_str());
        saved.emplace_back(name, old ? old : L"");
        _wputenv_s(name.c_str(), fsPath(v).c_str());
    }
    const std::wstring call = fs::absolute(fsPath(DRAVNA_CALL)).make_preferred().native();
    const std::wstring line = L"\"\"" + call + L"\" < \"" + fsPath(in).make_preferred().native() + L"\" > \"" +
                              fsPath(out).make_preferred().native() + L"\"\"";
    HarnessRun run;
    run.status = _wsystem(line.c_str());
    // Each variable goes back to its old value; one that was unset is put back as empty, which
    // _wputenv_s treats as removing it.
    for (const auto& [name, value] : saved) _wputenv_s(name.c_str(), value.c_str());
#else
    std::string command;
    // Each variable is passed as name='value' to env, so it reaches only the child.
    for (const auto& [k, v] : env) command += k + "='" + v + "' ";
    command += std::string("'") + DRAVNA_CALL + "' < '" + in + "' > '" + out + "'";
    const int raw = std::system(("env " + command).c_str());
    HarnessRun run;
    // A child killed by a signal gives -1 rather than an exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    std::istringstream lines(readText(out));
    // getline also keeps a last line that has no newline.
    for (std::string l; std::getline(lines, l);) run.lines.push_back(l);
    return run;
}

}  // namespace dravna::test
