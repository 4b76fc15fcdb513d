/*
 * Runs a function on a pthread with the stack size asked for; the callable travels in a heap
 * block, and the thread is joined at most once.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <stdexcept>

namespace qvt::platform {

struct Thread::Start {
    std::function<void()> run;
    static void* entry(void* self) {
        std::unique_ptr<Start> start(static_cast<Start*>(self));
        start->run();
        return nullptr;
    }
};

Thread::Thread(size_t stackBytes, std::function<void()> run) {
    auto start = std::make_unique<Start>(Start{std::move(run)});
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) throw std::runtime_error("BackgroundJob: pthread_create failed");
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, &Start::entry, start.get());
    pthread_attr_destroy(&attributes);
    if (result != 0) throw std::runtime_error("BackgroundJob: pthread_create failed");
    // From here the new thread owns the block and frees it; until pthread_create succeeds the
    // unique_ptr does, so a failed start frees it too.
    start.release();
    handle_ = static_cast<unsigned long>(thread);
    joinable_ = true;
}

Thread::~Thread() { join(); }

void Thread::join() {
    if (!joinable_) return;
    pthread_join(static_cast<pthread_t>(handle_), nullptr);
    joinable_ = false;
}

}  // namespace qvt::platform
