#include "install/repository.h"

#include <re2/re2.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "base/text.h"
#include "base/url.h"

namespace dravna {

namespace {

// A dependency string ends in "-Major.Minor.Patch"; the version is not honoured.
const RE2 kVersionSuffix(R"(-\d+\.\d+\.\d+$)");

constexpr int kMaxDepth = 12;
// A package record is a few kilobytes; far more is not a record.
constexpr size_t kRecordLimit = size_t(1) << 20;
constexpr size_t kMaxInFlight = 8;

// Fetches package records on up to eight threads while the walk runs. Each
// record that arrives queues its dependencies, so the walk usually finds a
// record there by the time it reaches it. A record is fetched under the
// spelling the walk will most likely use: the first one seen for its name.
class Prefetch {
public:
    Prefetch(const HttpClient& client, const std::string& origin) : client_(client), origin_(origin) {
        client_.abort = &stopping_;
    }
    // Stops what is still in flight (the walk no longer needs it) and waits
    // for the threads.
    ~Prefetch() {
        {
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (auto& t : threads_) t.join();
    }
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

    // The record of exactly this name, for the walk at this depth.
    Result<tsPackage> take(const std::string& name, int depth) {
        std::unique_lock lock(mu_);
        known_.insert(lowerAscii(name));
        auto [it, fresh] = fetches_.try_emplace(name);
        Fetch& f = it->second;
        if (fresh) f.name = name;
        if (f.state == State::Queued) urgent_.push_back(&f);
        f.depth = depth;
        startWorker();
        changed_.notify_all();  // an idle thread takes it
        while (f.state != State::Done) {
            if (f.state == State::Queued && threads_.empty()) {
                run(f, lock);  // no thread could be started: fetch here
                continue;
            }
            changed_.wait(lock);
        }
        Result<tsPackage> result = std::move(*f.result);
        // The walk may reach a record at a smaller depth than the prefetch
        // guessed, so dependencies held back by the limit may now be fetched.
        if (result) queueDependencies(*result, depth);
        return result;
    }

private:
    enum class State { Queued, Running, Done };
    struct Fetch {
        std::string name;
        int depth = 0;
        State state = State::Queued;
        std::optional<Result<tsPackage>> result;
    };

    // Under mu_.
    void queueDependencies(const tsPackage& package, int depth) {
        if (depth + 1 > kMaxDepth) return;
        std::vector<Fetch*> queued;
        for (const std::string& dependency : package.Latest.Dependencies) {
            std::string name = withoutVersion(dependency);
            if (!known_.insert(lowerAscii(name)).second) continue;
            auto [it, fresh] = fetches_.try_emplace(name);
            if (!fresh) continue;
            it->second.name = std::move(name);
            it->second.depth = depth + 1;
            queued.push_back(&it->second);
        }
        next_.insert(next_.end(), queued.rbegin(), queued.rend());  // the first on top
        startWorker();
        changed_.notify_all();
    }

    // Under mu_: one more thread while work waits and none is idle.
    void startWorker() {
        if (idle_ > 0 || threads_.size() >= kMaxInFlight || (urgent_.empty() && next_.empty())) return;
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // The walk fetches by itself then.
        }
    }

    // Under mu_: the walk's own needs first, then the newest prefetch, which
    // lies closest to where the depth-first walk goes next.
    Fetch* pop() {
        while (!urgent_.empty() || !next_.empty()) {
            Fetch* f;
            if (!urgent_.empty()) {
                f = urgent_.front();
                urgent_.pop_front();
            } else {
                f = next_.back();
                next_.pop_back();
            }
            if (f->state == State::Queued) return f;
        }
        return nullptr;
    }

    void run(Fetch& f, std::unique_lock<std::mutex>& lock) {
        f.state = State::Running;
        lock.unlock();
        auto result = fetchPackage(client_, origin_, f.name);
        lock.lock();
        f.result = std::move(result);
        f.state = State::Done;
        if (*f.result && !stopping_) queueDependencies(**f.result, f.depth);
        changed_.notify_all();
    }

    void work() {
        std::unique_lock lock(mu_);
        for (;;) {
            Fetch* f = stopping_ ? nullptr : pop();
            if (f) {
                run(*f, lock);
                continue;
            }
            if (stopping_) return;
            ++idle_;
            changed_.wait(lock);
            --idle_;
        }
    }

    HttpClient client_;
    const std::string& origin_;
    std::atomic<bool> stopping_{false};
    std::mutex mu_;
    std::condition_variable changed_;
    std::map<std::string, Fetch> fetches_;  // by the exact spelling asked for
    std::set<std::string> known_;           // lower-cased names asked for or queued
    std::deque<Fetch*> urgent_;
    std::vector<Fetch*> next_;
    size_t idle_ = 0;
    std::vector<std::thread> threads_;
};

struct Resolution {
    Prefetch& records;
    const std::function<void(const std::string&)>& onCheck;
    std::set<std::string> visited;
    std::vector<tsPackage> order;

    Result<void> visit(const std::string& name, int depth) {
        if (!visited.insert(lowerAscii(name)).second) return {};
        if (depth > kMaxDepth) return fail("слишком глубокая цепочка зависимостей у " + name);
        if (onCheck) onCheck("Проверяю " + name);
        DRAVNA_TRY_ASSIGN(auto package, records.take(name, depth));
        for (const std::string& dependency : package.Latest.Dependencies)
            DRAVNA_TRY(visit(withoutVersion(dependency), depth + 1));
        order.push_back(std::move(package));
        return {};
    }
};

}  // namespace

std::string withoutVersion(std::string dependency) {
    RE2::Replace(&dependency, kVersionSuffix, "");
    return dependency;
}

namespace {

// The record's address, or "" for a name that is not Namespace-Name.
std::string recordUrl(const std::string& origin, const std::string& fullName) {
    const size_t dash = fullName.find('-');
    if (dash == std::string::npos || dash == 0) return "";
    return origin + "/api/experimental/package/" + pathSegment(fullName.substr(0, dash)) + "/" +
           pathSegment(fullName.substr(dash + 1)) + "/";
}

// The record at url; with missingOk, none when the repository answers 404.
Result<std::optional<tsPackage>> fetchRecord(const HttpClient& client, const std::string& url,
                                             const std::string& fullName, bool missingOk) {
    auto reply = httpGetReply(client, url, kRecordLimit);
    if (!reply) return fail(Error::wrap("пакет " + fullName + ": ", std::move(reply).error()));
    const long status = reply->answer.status;
    if (missingOk && status == 404) return std::nullopt;
    // 404 is the repository's word for a name it does not know (never published, or deleted).
    if (status == 404) return fail(Error::wrap("пакет " + fullName + ": ", Error::msg("такого мода нет в репозитории")));
    if (status != 200)
        return fail(Error::wrap("пакет " + fullName + ": ", Error::msg("сервер ответил " + std::to_string(status))));
    tsPackage package;
    if (auto decoded = decodeJson(reply->body, package, true); !decoded)
        return fail(Error::wrap("пакет " + fullName + ": ", std::move(decoded).error()));
    return package;
}

}  // namespace

Result<tsPackage> fetchPackage(const HttpClient& client, const std::string& origin, const std::string& fullName) {
    const std::string url = recordUrl(origin, fullName);
    if (url.empty()) return fail("неверное имя пакета " + quoteText(fullName));
    auto package = fetchRecord(client, url, fullName, false);
    if (!package) return std::unexpected(std::move(package).error());
    // Not DRAVNA_TRY_ASSIGN: g++ 12 at -O2 then warns that the moved optional may be uninitialized.
    return std::move(**package);
}

Result<std::vector<std::optional<tsPackage>>> fetchPackages(const HttpClient& client, const std::string& origin,
                                                            const std::vector<std::string>& fullNames) {
    std::atomic<bool> stopping{false};
    HttpClient shared = client;
    shared.abort = &stopping;
    std::vector<std::optional<tsPackage>> records(fullNames.size());
    std::atomic<size_t> next{0};
    std::mutex mu;
    std::optional<Error> failure;  // the first one; later ones are the abort's echo

    auto work = [&] {
        for (size_t i = next++; i < fullNames.size() && !stopping; i = next++) {
            // A name that is not Namespace-Name is one the repository cannot know.
            const std::string url = recordUrl(origin, fullNames[i]);
            if (url.empty()) continue;
            auto record = fetchRecord(shared, url, fullNames[i], true);
            if (record) {
                records[i] = std::move(*record);
                continue;
            }
            std::lock_guard lock(mu);
            if (!failure) failure = std::move(record).error();
            stopping = true;
        }
    };
    // The calling thread is one of the eight.
    std::vector<std::jthread> helpers;
    for (size_t n = 1; n < std::min(kMaxInFlight, fullNames.size()); ++n) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads then; the work gets done all the same
        }
    }
    work();
    helpers.clear();  // joins
    if (failure) return std::unexpected(std::move(*failure));
    return records;
}

Result<std::vector<tsPackage>> resolve(const HttpClient& client, const std::string& origin, const std::string& fullName,
                                       const std::function<void(const std::string&)>& onCheck) {
    Prefetch records(client, origin);
    Resolution r{records, onCheck, {}, {}};
    DRAVNA_TRY(r.visit(fullName, 0));
    return std::move(r.order);
}

}  // namespace dravna
