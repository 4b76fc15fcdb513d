/*
 * Turns SIGINT and SIGTERM into one flag: the handler only sets it, and takeQuitSignal reads and
 * clears it later, in ordinary code.
 */
#include "platform/quit_signals.h"

#include <csignal>

namespace qvt::platform {
namespace {

volatile std::sig_atomic_t quitPending = 0;
struct sigaction previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void onQuitSignal(int) { quitPending = 1; }

}  // namespace

QuitSignals::QuitSignals() {
    // Cleared before the handlers go in, so a signal left unread by an earlier instance does not
    // count.
    quitPending = 0;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals() {
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

bool takeQuitSignal() {
    if (!quitPending) return false;
    quitPending = 0;
    return true;
}

}  // namespace qvt::platform
