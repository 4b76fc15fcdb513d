/*
 * Multiplies named context values and curves into levels, then turns those levels into library
 * voices. For a score, update works out a loop level and a one-shot level, records the larger in
 * levels_ and acts on both through the score's ScoreState, which carries loop voice, table row and
 * beat clock from call to call. dt has to be in seconds, since a beat lasts 60 / tempo.
 */
#include "media/audio/ambience.h"

#include <algorithm>
#include <random>

#include "media/audio/sound_library.h"

namespace qvt {

AmbienceScorer::~AmbienceScorer() {
    for (const auto& [name, state] : states_)
        if (state.loopVoice != 0) library_->stopVoiceNow(state.loopVoice);
}

float AmbienceScorer::value(const std::string& name, const AmbienceContext& c) {
    if (name == "inlot") return static_cast<float>(c.inLot);
    if (name == "isneighborhood") return c.inLot == 0 ? 1.0f : 0.0f;
    if (name == "lightofday" || name == "timeofday") return c.timeOfDay;
    if (name == "outsideness") return c.outsideness;
    if (name == "zoom") return c.zoom;
    if (name == "isinside") return c.isInside;
    if (name == "isoutside") return c.isInside == 0 ? 1.0f : 0.0f;
    if (name == "islivemode") return 1.0f;
    if (name == "ispaused") return c.isPaused;
    // Names not handled above come from the flags, where a missing one reads as 0, so an unknown
    // name in andPartition silences the score instead of failing.
    const auto it = c.flags.find(name);
    return it != c.flags.end() && it->second != 0 ? 1.0f : 0.0f;
}

// A plain value waits in pending until the next entry shows whether a curve takes it as input.
// With outsideness 0.6, the list "outsideness, c" and a curve c of (0, 0), (1, 0.5) give 0.3;
// without c the list gives 0.6. An empty list gives 1.
float AmbienceScorer::evaluate(const std::vector<std::string>& list, const AmbienceScore& score,
                               const AmbienceContext& context) {
    float result = 1;
    bool hasPending = false;
    float pending = 0;
    for (const std::string& entry : list) {
        if (const auto curve = score.curves.find(entry); curve != score.curves.end()) {
            result *= evaluateCurve(curve->second, hasPending ? pending : 1.0f);
            hasPending = false;
            continue;
        }
        if (hasPending) {
            result *= pending;
            hasPending = false;
        }
        const float v = value(entry, context);
        // These conditions multiply at once and never feed a curve; a curve that follows one reads
        // 1.
        if (entry.size() >= 2 && entry.starts_with("is")) {
            result *= v;
        } else {
            pending = v;
            hasPending = true;
        }
    }
    if (hasPending) result *= pending;
    return result;
}

uint64_t AmbienceScorer::randomStart(const FreshnessScore& table) {
    if (table.startRows.empty()) return 0;
    std::uniform_int_distribution<size_t> pick(0, table.startRows.size() - 1);
    return table.startRows[pick(library_->random())];
}

void AmbienceScorer::update(const AmbienceContext& context, double dt) {
    for (const AmbienceScore& score : library_->scores()) {
        float base = evaluate(score.enabled, score, context);
        for (const std::string& entry : score.andPartition) base *= value(entry, context);
        for (const std::string& entry : score.notPartition) {
            // Here isinside is judged by outsideness having reached 0, not by the context's
            // isInside, so a partly open spot does not silence the score.
            const bool holds = entry == "isinside" ? context.outsideness <= 0 : value(entry, context) > 0;
            if (holds) base = 0;
        }
        ScoreState& state = states_[score.name];
        const float loopLevel = evaluate(score.loopVolume, score, context) * base;
        const float freshLevel = evaluate(score.freshnessVolume, score, context) * base;
        levels_[score.name] = std::max(score.freshnessScoreName.empty() ? 0.0f : freshLevel,
                                       score.ambientLoopName.empty() ? 0.0f : loopLevel);

        if (!score.ambientLoopName.empty()) {
            // The loop starts mute, and a lastLoopVolume of -1 makes the difference test below
            // pass, so the real level is set in the same call.
            if (loopLevel > 0.001f && state.loopVoice == 0) {
                PlayParams params;
                params.loop = 1;
                params.volume = 0;
                params.channel = SoundChannel::Ambience;
                params.channelGiven = 1;
                state.loopVoice = library_->play(score.ambientLoopName, params);
                state.lastLoopVolume = -1;
            }
            if (state.loopVoice != 0) {
                if (std::abs(loopLevel - state.lastLoopVolume) > 0.005f) {
                    library_->setVoiceVolume(state.loopVoice, loopLevel, 1.0);
                    state.lastLoopVolume = loopLevel;
                }
                if (loopLevel <= 0.001f && state.lastLoopVolume <= 0.001f && !library_->mixer().isPlaying(state.loopVoice))
                    state.loopVoice = 0;
            }
        }

        // A silent or paused score loses its partial beat but keeps its row and beatsLeft, so it
        // resumes where it stopped.
        if (score.freshnessScoreName.empty() || !(freshLevel > 0.001f) || context.isPaused != 0) {
            state.beatClock = 0;
            continue;
        }
        state.table = library_->freshnessTable(score.freshnessScoreName);
        if (!state.table) continue;
        const FreshnessScore& table = *state.table;
        if (!state.started) {
            state.nextRow = randomStart(table);
            state.started = state.jumped = true;
        }
        const double beat = 60.0 / table.tempo;
        state.beatClock += dt;
        // A long frame catches up beat by beat: at tempo 120 a beat is 0.5 s, so a dt of 1.2 runs
        // two beats and carries 0.2 over.
        while (state.beatClock >= beat) {
            state.beatClock -= beat;
            if (state.beatsLeft <= 0) {
                // Running into a start row ends a sequence and draws a new start; jumped keeps the
                // very first row, drawn above, from being drawn twice.
                if (state.nextRow >= table.steps.size() || (table.steps[state.nextRow].isStart && !state.jumped)) {
                    state.nextRow = randomStart(table);
                    state.jumped = true;
                }
                state.jumped = false;
                const FreshnessStep& step = table.steps[state.nextRow++];
                if (!step.sample.empty() && step.sample != "NONE" &&
                    (step.chance <= 0 || static_cast<int>(library_->random()() >> 28) < step.chance)) {
                    PlayParams params;
                    // Step volume 512, table volume 1024 and freshLevel 0.5 give 0.25. The pan
                    // maps 0..1024 to -1..1, so 768 gives 0.5.
                    params.volume = step.volume / 1024.0f * table.volume / 1024.0f * freshLevel;
                    params.pan = static_cast<float>(step.pan) / 512.0f - 1.0f;
                    params.channel = SoundChannel::Ambience;
                    params.channelGiven = 1;
                    if (library_->play(step.sample, params) != 0) ++freshSoundsStarted_;
                }
                state.beatsLeft = step.beats;
            }
            --state.beatsLeft;
        }
    }
}

}  // namespace qvt
