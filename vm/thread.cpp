/*
 * Keeps a thread's frames in separate heap blocks, with size_ dividing the live ones from the
 * spares. Popping and clearing only move that boundary, and pushing takes the next spare before it
 * allocates. Every change of size_ must also update top_, which back() dereferences unchecked.
 */
#include "vm/thread.h"

#include <utility>

namespace qvt::vm {

FrameStack& FrameStack::operator=(const FrameStack& other) {
    if (this == &other) return *this;
    clear();
    for (const Frame& frame : other) emplace_back() = frame;
    return *this;
}

FrameStack& FrameStack::operator=(FrameStack&& other) noexcept {
    if (this == &other) return *this;
    frames_ = std::move(other.frames_);
    size_ = std::exchange(other.size_, 0);
    top_ = std::exchange(other.top_, nullptr);
    // The moved-from stack ends with no spares either, matching its size of 0. The taken top_
    // stays valid because the frames themselves did not move.
    other.frames_.clear();
    return *this;
}

Frame& FrameStack::emplace_back() {
    if (size_ == frames_.size()) {
        frames_.push_back(std::make_unique<Frame>());
    } else {
        // A spare frame: back to its initial state, keeping what its vectors hold in reserve.
        Frame& spare = *frames_[size_];
        std::vector<int16_t> params = std::move(spare.params);
        std::vector<int16_t> locals = std::move(spare.locals);
        params.clear();
        locals.clear();
        spare = Frame{};
        spare.params = std::move(params);
        spare.locals = std::move(locals);
    }
    top_ = frames_[size_++].get();
    return *top_;
}

void FrameStack::pop_back() {
    --size_;
    top_ = size_ != 0 ? frames_[size_ - 1].get() : nullptr;
}

void FrameStack::clear() {
    size_ = 0;
    top_ = nullptr;
}

void FrameStack::resize(size_t n) {
    while (size_ > n) pop_back();
    while (size_ < n) emplace_back();
}

}  // namespace qvt::vm
