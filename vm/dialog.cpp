/*
 * Times the VM's open dialogs and notifications by the caller's clock and tells whether a dialog
 * holds the game clock. A result below 0 marks a dialog as unanswered in both methods, so the
 * time-out that writes result also ends that dialog's hold.
 */
#include "vm/dialog.h"

#include "vm/vm.h"

namespace qvt::vm {

int VM::expireTimedDialogs(double now) {
    if (!timedDialogs) return 0;
    int answered = 0;
    for (auto& [key, dialog] : dialogs.open) {
        if (!dialog.blocking || dialog.result >= 0 || dialog.timeoutMs <= 0 || dialog.buttons.empty()) continue;
        // The first pass only stamps the start. Now is in seconds and timeoutMs in milliseconds:
        // 5000 answers at the first pass 5 seconds or more after the stamp.
        if (dialog.shownAt < 0) {
            dialog.shownAt = now;
        } else if ((now - dialog.shownAt) * 1000.0 >= dialog.timeoutMs) {
            // The last button is taken; the check for empty buttons above keeps this from being
            // -1, which means unanswered.
            dialog.result = static_cast<int>(dialog.buttons.size()) - 1;
            ++answered;
        }
    }
    std::erase_if(dialogs.notifications, [&](Dialog& notice) {
        if (notice.shownAt < 0) {
            notice.shownAt = now;
            return false;
        }
        return notice.duration > 0 && now - notice.shownAt >= notice.duration;
    });
    return answered;
}

bool VM::dialogHoldsClock() const {
    if (tutorial.holdFirst && tutorial.holdSecond) return true;
    for (const auto& [key, dialog] : dialogs.open) {
        if (dialog.blocking && dialog.result < 0 && !dialog.keepsClockRunning) return true;
    }
    return false;
}

}  // namespace qvt::vm
