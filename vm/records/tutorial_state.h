// The tutorial's queue of events and the UI Effect records, as the VM holds them for the
// tutorial controller (vm/animation/tutorial.h), and the step the tutorial shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qvt {
struct Behavior;
}

namespace qvt::vm {

inline constexpr size_t kTutorialQueueLimit = 256;
inline constexpr size_t kUiEffectRecordLimit = 256;
inline constexpr size_t kEpisodeRingSize = 64;

// The interface group whose events kind -2 clears at once: the tutorial's step panel, with
// its Next and Back buttons.
inline constexpr uint32_t kTutorialGroupEvent = 0x4d2b68a1;
inline constexpr uint32_t kTutorialHoldEvent = 0xa9000006;
inline constexpr uint32_t kTutorialNextEvent = kTutorialHoldEvent;
inline constexpr uint32_t kTutorialBackEvent = 0xa9000005;

// One request of the UI Effect primitive, for the tutorial controller.
struct TutorialEvent {
    int32_t kind = 0;
    uint32_t first = 0;
    uint32_t second = 0;
    uint16_t word1 = 0;
    uint16_t treeId = 0;  // kind 4: the tree to run
    int16_t objectId = 0;
    int32_t reservedWord = 0;
    int16_t reservedShort = 0;
    int64_t time = 0;  // the VM's tick
};

// The end of an episode that a tutorial tree announced (UI Effect kind 8).
struct EpisodeEvent {
    bool over = true;
    bool save = false;  // the lot is saved before it is left
};

// The step dialog (type 22) that waits for Next: the thread's object and where it waits.
struct TutorialStepWait {
    bool waiting = false;
    int16_t objectId = 0;
    size_t depth = 0;
    const Behavior* tree = nullptr;
    uint16_t node = 0;
};

// The VM's tutorial state.
struct TutorialState {
    std::deque<TutorialEvent> queue;  // oldest first, at most kTutorialQueueLimit
    // While both hold, the lot's clock stands: Next closes the shown panel (and raises
    // the revision); a type 22 step shows them both.
    bool nextClosesPanel = false;
    bool panelShown = false;
    // Raised whenever the step or the panel changes.
    int32_t revision = 0;
    // The step the panel shows: its texts, its picture (a UI image instance, 0 for none),
    // "step N of M".
    std::string stepTitle;
    std::string stepText;
    uint32_t stepPicture = 0;
    int32_t stepNumber = 0;
    int32_t stepCount = 0;
    TutorialStepWait stepWait;
    // The episode ends announced, the last kEpisodeRingSize of them; `episodeCount`
    // counts every one since it was last reset (the lot scene reads by that count and
    // resets it when a tutorial starts). The controller never drains it.
    std::deque<EpisodeEvent> episodes;
    size_t episodeCount = 0;

    // The episode end of that count, none when the ring no longer holds it.
    const EpisodeEvent* episode(size_t number) const {
        if (number >= episodeCount || episodeCount - number > episodes.size()) return nullptr;
        return &episodes[episodes.size() - (episodeCount - number)];
    }
    void addEpisode(EpisodeEvent event) {
        while (episodes.size() >= kEpisodeRingSize) episodes.pop_front();
        episodes.push_back(event);
        ++episodeCount;
    }
    void resetEpisodes() {
        episodes.clear();
        episodeCount = 0;
    }
};

}  // namespace qvt::vm
