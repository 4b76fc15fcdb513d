// AmbienceScorer: evaluates every ambience score of the library once a frame against the
// context: keeps each score's loop voice at its level and fires the one-shots of its
// freshness table on the beat.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/audio/ambience_score.h"

namespace qvt {

class SoundLibrary;

class AmbienceScorer {
public:
    explicit AmbienceScorer(SoundLibrary& library) : library_(&library) {}
    // Stops every loop voice at once.
    ~AmbienceScorer();
    AmbienceScorer(const AmbienceScorer&) = delete;
    AmbienceScorer& operator=(const AmbienceScorer&) = delete;

    void update(const AmbienceContext& context, double dt);

    // A score's current level, by name; a score appears once evaluated.
    const std::map<std::string, float>& levels() const { return levels_; }
    uint64_t freshSoundsStarted() const { return freshSoundsStarted_; }

    // The value of one condition name.
    static float value(const std::string& name, const AmbienceContext& context);
    // The product a condition list stands for, curves applied to the value before them.
    static float evaluate(const std::vector<std::string>& list, const AmbienceScore& score,
                          const AmbienceContext& context);

    struct ScoreState {
        int loopVoice = 0;
        float lastLoopVolume = -1;
        const FreshnessScore* table = nullptr;
        uint64_t nextRow = 0;
        int beatsLeft = 0;
        double beatClock = 0;
        bool started = false;
        bool jumped = false;
    };
    const std::map<std::string, ScoreState>& states() const { return states_; }

private:
    uint64_t randomStart(const FreshnessScore& table);

    SoundLibrary* library_;
    std::map<std::string, ScoreState> states_;
    std::map<std::string, float> levels_;
    uint64_t freshSoundsStarted_ = 0;
};

}  // namespace qvt
