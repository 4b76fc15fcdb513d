// Threads with a stack of a given size: a job runs on one and is joined without a limit.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace qvt::platform {

class Thread {
public:
    // Starts `run` on a new thread with that stack; std::runtime_error
    // "BackgroundJob: pthread_create failed" when the system refuses.
    Thread(size_t stackBytes, std::function<void()> run);
    // Joins a thread that was not joined.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void join();
    bool joinable() const { return joinable_; }

private:
    struct Start;
    unsigned long handle_ = 0;
    bool joinable_ = false;
};

}  // namespace qvt::platform
