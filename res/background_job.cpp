/*
 * Runs one function on a worker thread and keeps its exception for whoever joins. The worker holds
 * only a raw pointer to the state, which stays valid because join frees the state after the thread
 * has ended.
 */
#include "res/background_job.h"

#include <stdexcept>

#include "platform/thread.h"

namespace qvt {

constexpr size_t kStackBytes = 64 * 1024 * 1024;

// Defined here because deleting the thread needs its complete type, which the header only
// declares.
BackgroundJob::State::~State() = default;

BackgroundJob::~BackgroundJob() { join(); }

void BackgroundJob::start(std::function<void()> run) {
    if (state_) throw std::logic_error("BackgroundJob: a job is still active");
    auto state = std::make_shared<State>();
    state->run = std::move(run);
    State* raw = state.get();
    state->thread = std::make_unique<platform::Thread>(kStackBytes, [raw] {
        try {
            raw->run();
        } catch (...) {
            raw->error = std::current_exception();
        }
        // Destroys the function's captures on the worker, before done is set; an exception from
        // the run itself takes precedence.
        try {
            raw->run = nullptr;
        } catch (...) {
            if (!raw->error) raw->error = std::current_exception();
        }
        // Set last, so a caller that sees done() true finds the error already stored.
        raw->done.store(true);
    });
    state_ = std::move(state);
}

std::exception_ptr BackgroundJob::join() {
    if (!state_) return nullptr;
    state_->thread->join();
    std::exception_ptr error = state_->error;
    state_.reset();
    return error;
}

}  // namespace qvt
