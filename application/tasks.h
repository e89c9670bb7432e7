#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dravna {

// Threads that outlive the call that started them (the partner download);
// joined on wait() and at destruction so none is left running.
class BackgroundTasks {
public:
    BackgroundTasks() = default;
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;
    ~BackgroundTasks() { wait(); }

    void run(std::function<void()> task) {
        std::lock_guard lock(mu_);
        threads_.emplace_back(std::move(task));
    }

    void wait() {
        for (;;) {
            std::vector<std::thread> batch;
            {
                std::lock_guard lock(mu_);
                batch.swap(threads_);
            }
            if (batch.empty()) return;
            for (auto& t : batch) t.join();
        }
    }

private:
    std::mutex mu_;
    std::vector<std::thread> threads_;
};

}  // namespace dravna
