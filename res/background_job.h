// BackgroundJob: one function run on a worker thread with a 64 MiB stack; joining it hands
// back the exception it threw, if any.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace qvt {

namespace platform {
class Thread;
}

class BackgroundJob {
public:
    struct State {
        std::function<void()> run;
        std::exception_ptr error;
        std::atomic<bool> done{false};
        std::unique_ptr<platform::Thread> thread;
        ~State();
    };

    BackgroundJob() = default;
    // Joins a job still running and drops its exception.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // std::logic_error "BackgroundJob: a job is still active" while one is held.
    void start(std::function<void()> run);
    // Waits for the job; its exception, or none (also without a job).
    std::exception_ptr join();
    bool active() const { return state_ != nullptr; }
    bool done() const { return state_ && state_->done.load(); }

private:
    std::shared_ptr<State> state_;
};

}  // namespace qvt
