/*
 * Counts file operations while armed, and makes the one whose number matches the target fail, end
 * the process, stop it or run a function first. The settings are process-wide; arm() disarms
 * before changing them and arms again as its last step, so an operation that sees armed set finds
 * them complete.
 */
#include "platform/file_faults.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <unistd.h>

namespace qvt::file_faults {
namespace {

std::atomic<bool> armed{false};
std::atomic<uint64_t> counted{0};
std::atomic<uint64_t> target{0};
std::atomic<Fault> kind{Fault::fail};
std::atomic<bool> meddles{false};
std::function<void()> meddler;  // set only while disarmed

}  // namespace

void arm(uint64_t n, Fault fault) {
    armed.store(false);
    // Clears the flag the other overload leaves; otherwise the old function would run in place of
    // the fault.
    meddles.store(false);
    counted.store(0);
    target.store(n);
    kind.store(fault);
    armed.store(true);
}

void arm(uint64_t n, std::function<void()> meddle) {
    armed.store(false);
    meddler = std::move(meddle);
    meddles.store(true);
    counted.store(0);
    target.store(n);
    armed.store(true);
}

void disarm() { armed.store(false); }

uint64_t operations() { return counted.load(); }

bool injectFault() {
    if (!armed.load(std::memory_order_relaxed)) return false;
    // fetch_add gives the count before the addition, so the first operation is number 1, and two
    // threads cannot both match the target.
    const uint64_t n = counted.fetch_add(1) + 1;
    if (meddles.load() && target.load() == 0) {
        meddler();
        return false;
    }
    if (n != target.load()) return false;
    if (meddles.load()) {
        meddler();
        return false;
    }
    if (kind.load() == Fault::kill) ::_exit(kKilledStatus);
    if (kind.load() == Fault::stop) {
        ::raise(SIGSTOP);
        return false;
    }
    errno = EIO;
    return true;
}

}  // namespace qvt::file_faults
