// The VM-wide state of the interaction system: the re-entrancy mark of immediate runs, the
// restriction word, the recent-failure rule, the thread data check trees of a person start
// with, and the observer of autonomous decisions with the record it is handed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvt::vm {

// One autonomous choice as Find Best Interaction made it.
struct AutonomyDecision {
    struct Considered {
        int16_t objectId = 0;
        std::string text;
        float baseScore = 0;
        float finalScore = 0;
        uint8_t tested = 0;
        uint8_t passed = 0;
    };
    struct Alternative {
        int16_t objectId = 0;
        uint16_t ttaIndex = 0;
        std::string text;
        float score = 0;
        float distance = 0;
    };
    int16_t chooser = 0;
    uint16_t mask = 0;
    std::vector<Considered> considered;
    std::vector<Alternative> ranked;  // from the chosen one on
    uint8_t success = 0;
};

using DecisionHook = std::function<void(const AutonomyDecision&)>;

struct InteractionState {
    bool immediateRunning = false;
    int16_t restriction = 0;  // non-zero: interactions flagged 0x20000 are unavailable
    bool recentFailureRule = false;
    // Person id -> the temps every check-tree thread of that person starts with.
    std::map<int16_t, std::array<int16_t, 8>> threadData;
    DecisionHook decisionHook;
};

}  // namespace qvt::vm
