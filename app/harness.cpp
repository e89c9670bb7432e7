// dravna-call: the App and its method table without a window. Reads one JSON
// request per line on stdin and prints answers, events and what the program
// asked of the desktop, one JSON object per line on stdout.

#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "application/api.h"
#include "application/app.h"
#include "offer/signature.h"
#include "platform/environment.h"
#include "platform/processes.h"

namespace dravna {
namespace {

// Writes each line whole under one mutex, so lines from call threads, the shell and the read loop
// never interleave; the flush after each line lets a reader on the pipe see every answer at once.
class Output {
public:
    void line(const std::string& text) {
        std::lock_guard lock(mu_);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    std::mutex mu_;
};

// Encodes a string as a quoted JSON string, used wherever text is spliced into the hand-built
// objects below.
std::string text(const std::string& s) { return encodeJson(s); }

// Records what the program asks of the window instead of doing it.
class RecordingShell : public Shell {
public:
    explicit RecordingShell(Output& out) : out_(out) {}

    void emit(const std::string& event, const std::string& json) override {
        // The event's data is already JSON and is inserted verbatim.
        out_.line("{\"event\":" + text(event) + ",\"data\":" + json + "}");
    }
    // Folder and file pickers take the queued answers in turn.
    Result<std::string> chooseFile(const FileChoice& choice) override { return chooseFolder(choice.title); }
    // Answers are taken in FIFO order from those queued by "shell" requests; with none queued the
    // picker answers "" at once rather than waiting, and the file picker's choice is ignored like
    // the title.
    Result<std::string> chooseFolder(const std::string&) override {
        std::lock_guard lock(mu_);
        if (answers_.empty()) return std::string();
        auto next = std::move(answers_.front());
        answers_.pop_front();
        return next;
    }
    void minimise() override { window("minimise"); }
    void toggleMaximise() override { window("toggle-maximise"); }
    void unminimise() override { window("unminimise"); }
    void show() override { window("show"); }
    void quit() override { window("quit"); }
    void openAddress(const std::string& address) override { out_.line("{\"opened\":" + text(address) + "}"); }

    // An answer may also be a failure, queued by a "folder-error" request.
    void queueAnswer(Result<std::string> answer) {
        std::lock_guard lock(mu_);
        answers_.push_back(std::move(answer));
    }

private:
    // Each window request prints one object naming the operation.
    void window(const char* what) { out_.line(std::string("{\"window\":\"") + what + "\"}"); }

    Output& out_;
    std::mutex mu_;
    std::deque<Result<std::string>> answers_;
};

// The machine's processes, except that programs started without waiting are
// only recorded; DRAVNA_FAKE_SIGNATURE stands in for the signature checker.
class RecordingProcesses : public Processes {
public:
    RecordingProcesses(Processes& real, Environment& env, Output& out) : real_(real), env_(env), out_(out) {}

    Result<std::string> runOutput(const std::string& program, const std::vector<std::string>& args,
                                  const RunOptions& options) override {
        // Only the signature program is faked, and only when the variable is non-empty; every
        // other run goes to the real processes.
        if (std::string fake = env_.get("DRAVNA_FAKE_SIGNATURE"); !fake.empty() && program == kSignatureProgram)
            return fake;
        return real_.runOutput(program, args, options);
    }
    Result<void> start(const std::string& program, const std::string& arg) override {
        // Nothing is started; the program and argument are printed and success is reported, and
        // openFolder goes through here too.
        out_.line("{\"started\":[" + text(program) + "," + text(arg) + "]}");
        return {};
    }
    Result<std::string> processList() override { return real_.processList(); }
    Result<void> openFolder(const std::string& folder) override {
#ifdef _WIN32
        return start("explorer", folder);
#else
        return start("xdg-open", folder);
#endif
    }
    Result<void> startInstaller(const std::string& file) override {
        // A one-element array tells an installer apart from start's two-element program and
        // argument.
        out_.line("{\"started\":[" + text(file) + "]}");
        return {};
    }

private:
    Processes& real_;
    Environment& env_;
    Output& out_;
};

// A member that must be a text when present; absent gives "".
Result<std::string> textMember(const json::Value& request, std::string_view name) {
    // Absent gives "", while a present non-string is refused, so callers can tell a missing member
    // from a mistyped one.
    const json::Value* v = request.find(name);
    if (!v) return std::string();
    if (!v->isString()) return fail("неверный запрос: поле " + std::string(name) + " должно быть текстом");
    return v->text;
}

// Handles one request line; answers what must be printed at once, if anything.
std::optional<std::string> serveLine(App& app, RecordingShell& shell, Output& out, std::vector<std::thread>& calls,
                                     const std::string& line) {
    // An unparsable line or a non-object gets an error without id, since none can be read.
    auto request = json::parse(line);
    if (!request || !request->isObject())
        return "{\"error\":" + text(request ? "запрос должен быть объектом" : request.error().message()) + "}";
    const json::Value* id = request->find("id");
    // The id is echoed as its own JSON encoding, whatever its type, and null when absent.
    const std::string idText = id ? encodeJson(*id) : "null";
    const auto refuse = [&](const Error& e) { return "{\"id\":" + idText + ",\"error\":" + text(e.message()) + "}"; };
    // A "shell" member wins over "call". Example: {"shell":"folder","answer":"/g"} queues "/g";
    // "folder-error" reads "message" and queues a failure; any other kind queues nothing. None of
    // these prints a reply.
    if (request->find("shell")) {
        auto kind = textMember(*request, "shell");
        if (!kind) return refuse(kind.error());
        const char* field = *kind == "folder-error" ? "message" : "answer";
        auto value = textMember(*request, field);
        if (!value) return refuse(value.error());
        if (*kind == "folder") shell.queueAnswer(*value);
        else if (*kind == "folder-error") shell.queueAnswer(fail(*value));
        return std::nullopt;
    }
    auto method = textMember(*request, "call");
    if (!method) return refuse(method.error());
    const json::Value* given = request->find("args");
    // Missing args become an empty array, so zero-parameter operations need no args member.
    json::Value args = given ? *given : json::Value::of(json::Value::Type::Array);
    // Each call gets its own thread, so a call waiting on a picker answer never blocks reading the
    // line that queues it; id, method and args are captured by value because the line buffer is
    // reused, and app and out outlive the threads because serve joins them.
    calls.emplace_back([&app, &out, idText, method = *method, args = std::move(args)] {
        auto r = invoke(app, method, args);
        if (r) out.line("{\"id\":" + idText + ",\"result\":" + *r + "}");
        else out.line("{\"id\":" + idText + ",\"error\":" + text(r.error().message()) + "}");
    });
    return std::nullopt;
}

void serve(App& app, RecordingShell& shell, Output& out) {
    std::vector<std::thread> calls;
    std::string line;
    while (std::getline(std::cin, line)) {
        // Blank or whitespace-only lines are skipped without any reply.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (auto answer = serveLine(app, shell, out, calls, line)) out.line(*answer);
    }
    // At end of input every call thread is joined first, then the App's background tasks are
    // awaited, so no output follows the process exit.
    for (auto& t : calls) t.join();
    app.waitForBackgroundTasks();
}

}  // namespace
}  // namespace dravna

int main() {
    using namespace dravna;
#ifdef _WIN32
    // Lines end in "\n" alone, as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Output out;
    Platform platform = nativePlatform();
    // The recorder wraps the real processes and replaces the pointer before App is constructed
    // from the platform, so App sees only the recorder.
    RecordingProcesses processes(*platform.processes, *platform.environment, out);
    platform.processes = &processes;
    RecordingShell shell(out);
    // Default options leave prefetch off.
    App app(platform);
    app.startup(&shell);
    serve(app, shell, out);
    return 0;
}
