/*
 * Keeps the sixteen motives of each person and moves them as time passes. The stored value is a
 * 16-bit word, with a float copy in motiveShadow that carries the fraction; syncedMotive and
 * setMotiveFloat keep the two in step. motiveStep runs over the people, lets settleMotives add
 * daily rates and work out the mood every 60 ticks, then applies the changes queued by
 * setMotiveChange. The mood is a mean weighted by curves, which are parsed from string tables and
 * cached.
 */
#include "vm/primitives/motives.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/environment.h"
#include "res/object_definition.h"
#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

namespace pd {
inline constexpr int Reset = 1;
inline constexpr int TickCounter = 27;
// 1 stops the daily rates and the mood, 2 or more also the queued changes.
inline constexpr int Freeze = 29;
inline constexpr int MoodMask = 118;
inline constexpr int MoodOffset = 163;
}  // namespace pd

// (motive, person data word) of the daily rates, in the order the periodic step adds them.
constexpr std::pair<int, int> kDailyRates[] = {{15, 101}, {8, 97}, {9, 95}, {14, 99}, {7, 93}, {5, 96}, {6, 94}};

int rateWordOf(int motive) {
    if (motive == 0) return 100;
    for (const auto& [m, word] : kDailyRates) {
        if (m == motive) return word;
    }
    return -1;
}

struct CurveSet {
    std::vector<std::string> texts;
    std::vector<MotiveCurve> curves;
};

std::map<std::pair<uint32_t, uint16_t>, CurveSet>& curveSets() {
    // Shared by all VMs in the process. Map nodes stay put, so references handed out by curvesOf
    // survive later insertions.
    static std::map<std::pair<uint32_t, uint16_t>, CurveSet> sets;
    return sets;
}

// A float from the front of text as the C library reads it; none when nothing is read,
// on overflow or underflow, or for NaN and infinities.
std::optional<float> finiteFloat(const std::string& text, size_t& used) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(start, &end);
    used = static_cast<size_t>(end - start);
    if (end == start || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

int32_t roundToInt(double value) {
    // Written as a negated range so that NaN, too, gives 0. Halves round away from zero: 2.5 gives
    // 3 and -2.5 gives -3.
    if (!(value > -2147483648.5 && value < 2147483647.5)) return 0;
    return static_cast<int32_t>(std::round(value));
}

// --- MotiveCurve -----------------------------------------------------------------------

void MotiveCurve::addPoint(float x, float y) {
    // A negative limit means none. The first point at an x wins; a second would make the width
    // between neighbors zero and its reciprocal infinite.
    if (limit_ >= 0 && points_.size() >= static_cast<size_t>(limit_)) return;
    for (const auto& point : points_) {
        if (point.first == x) return;
    }
    const auto at = std::find_if(points_.begin(), points_.end(), [x](const auto& p) { return p.first > x; });
    points_.insert(at, {x, y});
    slopes_.clear();
    for (size_t i = 0; i + 1 < points_.size(); ++i) slopes_.push_back(1.0f / (points_[i + 1].first - points_[i].first));
}

float MotiveCurve::valueAt(float x) const {
    if (points_.empty()) return 0;
    if (x >= points_.back().first) return points_.back().second;
    // Below the first point, and NaN, which compares with nothing: a one-point curve never
    // gets past here.
    if (!(x >= points_.front().first)) return points_.front().second;
    // The last point lies above x here, so the scan moves down at least once and i + 1 stays in
    // range. With (0;0) and (10;100), x = 4 gives 0 + 4 * 0.1 * 100 = 40.
    size_t i = points_.size() - 1;
    while (i > 0 && !(points_[i].first < x)) --i;
    return points_[i].second + (x - points_[i].first) * slopes_[i] * (points_[i + 1].second - points_[i].second);
}

// Reads "(0;1) (50;0.5)" as two points. A group that does not parse, such as "(a;1)", is skipped
// and the search goes on behind its bracket.
MotiveCurve MotiveCurve::parse(std::string_view text, int32_t pointLimit) {
    MotiveCurve curve(pointLimit);
    size_t at = 0;
    while (true) {
        const size_t open = text.find('(', at);
        if (open == std::string_view::npos) break;
        const size_t close = text.find(')', open);
        if (close == std::string_view::npos) break;
        // "(%f;%f)": each number may be preceded by white space; the ")" need not follow.
        const std::string group(text.substr(open + 1, close - open - 1));
        size_t used = 0;
        const std::optional<float> x = finiteFloat(group, used);
        if (x && used < group.size() && group[used] == ';') {
            size_t second = 0;
            if (const std::optional<float> y = finiteFloat(group.substr(used + 1), second)) curve.addPoint(*x, *y);
        }
        at = close + 1;
    }
    return curve;
}

// Order matters, as each test relies on the ones before it: 60 gives 0, 19 gives 1, 16 gives 2, 3
// gives 3, 2 gives 4, 1 gives 5. Negative codes share index 1 with 19 to 50.
int lifeStageIndex(int code) {
    if (code > 50) return 0;
    if (code > 18) return 1;
    if (code > 15) return 2;
    if (code > 2) return 3;
    if (code == 2) return 4;
    if (code < 0) return 1;
    return 5;
}

namespace {

// The sixteen curves of a string table (a constant 1 for each missing one), rebuilt when
// one of its texts changed.
const std::vector<MotiveCurve>& curvesOf(VM& vm, uint32_t group, uint16_t instance) {
    const StringTable* table = vm.library.stringTable(group, instance);
    std::vector<std::string> texts;
    if (table) {
        const size_t count = std::min<size_t>(16, table->countForLanguage(1));
        for (size_t i = 0; i < count; ++i) texts.push_back(table->get(i, 1));
    }
    CurveSet& set = curveSets()[{group, instance}];
    // Texts are compared on each call, so a changed table takes effect at the next use. The test
    // for empty curves covers the first call with a missing table, where both text lists are
    // empty.
    if (set.curves.empty() || set.texts != texts) {
        set.texts = texts;
        set.curves.clear();
        for (size_t i = 0; i < 16; ++i) {
            if (i < texts.size()) {
                set.curves.push_back(MotiveCurve::parse(texts[i], 32));
            } else {
                MotiveCurve constant(32);
                // One point is enough: valueAt returns its 1 for any x.
                constant.addPoint(0, 1);
                set.curves.push_back(constant);
            }
        }
    }
    return set.curves;
}

}  // namespace

const std::vector<MotiveCurve>& moodCurves(VM& vm, int lifeStage) {
    return curvesOf(vm, kGlobalGroup, static_cast<uint16_t>(550 + lifeStageIndex(lifeStage)));
}

// An object whose definition has a nonzero word 49 uses that table from its own group; others use
// the global tables 650 to 655, picked by life stage, 651 for an object without a person.
const std::vector<MotiveCurve>& motiveCurves(VM& vm, const Object& object) {
    if (const Objd* objd = object.definition; objd && objd->words.size() >= 50 && objd->word(49) != 0) {
        return curvesOf(vm, object.group, objd->word(49));
    }
    const int lifeStage = object.person ? object.person->data[58] : 19;
    return curvesOf(vm, kGlobalGroup, static_cast<uint16_t>(650 + lifeStageIndex(lifeStage)));
}

// Offset plus weighted mean, each weight read from the motive's own curve: 50 with weight 1 and
// -10 with weight 3 give (50 - 30) / 4 = 5. Motives 0 to 2, 10 to 12 and those with a mask bit are
// left out, and a weight sum of zero leaves the offset alone.
float moodOf(VM& vm, Object& person) {
    std::array<float, 16> values{};
    for (int i = 0; i < 16; ++i) values[static_cast<size_t>(i)] = person.syncedMotive(i);
    const PersonRecord& record = person.personData();
    const std::vector<MotiveCurve>& curves = moodCurves(vm, person.person ? record.data[58] : 19);
    const auto mask = static_cast<uint16_t>(record.data[pd::MoodMask]);
    float sum = 0;
    float total = 0;
    for (int i = 0; i < 16; ++i) {
        if (i <= 2 || (i >= 10 && i <= 12) || (mask >> i & 1)) continue;
        const float w = curves[static_cast<size_t>(i)].valueAt(values[static_cast<size_t>(i)]);
        sum += w;
        total = std::fma(values[static_cast<size_t>(i)], w, total);
    }
    return static_cast<float>(record.data[pd::MoodOffset]) + (sum != 0 ? total / sum : 0.0f);
}

void resetCurveCachesForTesting() { curveSets().clear(); }

// --- Object ------------------------------------------------------------------------------

float Object::motiveAsFloat(int i) const {
    const PersonRecord& record = personData();
    const auto index = static_cast<size_t>(i);
    const MotiveShadow& shadow = record.motiveShadow;
    if (shadow.workingValid && shadow.synced.at(index) == record.motives.at(index)) return shadow.working[index];
    return static_cast<float>(record.motives.at(index));
}

// Fills the shadow on first use and takes over a word that was written directly: at a working
// value of 41.6 the word is 42, and once something sets it to 10 the working value becomes 10.
float Object::syncedMotive(int i) {
    PersonRecord& record = personData();
    MotiveShadow& shadow = record.motiveShadow;
    const auto index = static_cast<size_t>(i);
    if (!shadow.workingValid) {
        for (size_t m = 0; m < 16; ++m) {
            shadow.synced[m] = record.motives[m];
            shadow.working[m] = static_cast<float>(record.motives[m]);
        }
        shadow.workingValid = true;
    }
    if (!shadow.settledValid) {
        shadow.settled = shadow.working;
        shadow.settledValid = true;
    }
    if (shadow.synced.at(index) != record.motives.at(index)) {
        shadow.synced[index] = record.motives[index];
        shadow.working[index] = static_cast<float>(record.motives[index]);
    }
    return shadow.working[index];
}

void Object::setMotiveFloat(int i, float x) {
    // Must come first: it marks the shadow as filled. Otherwise the next sync would reload it from
    // the rounded words and lose the fraction in x.
    syncedMotive(i);
    PersonRecord& record = personData();
    const auto index = static_cast<size_t>(i);
    record.motiveShadow.working[index] = x;
    const auto word = static_cast<int16_t>(roundToInt(x));
    record.motiveShadow.synced[index] = word;
    record.motives[index] = word;
}

// --- Primitives ----------------------------------------------------------------------------

Exit setMotiveChange(Context& context) {
    Object& object = context.threadObject();
    if (!object.person) throw VMError("Set Motive Change: object " + std::to_string(object.id) + " is not a person");
    PersonRecord& record = *object.person;
    const uint8_t flags = context.operandByte(3);
    if (flags & 0x01) {
        record.motiveShadow.changes.clear();
        return Exit::True;
    }
    const int motive = context.operandByte(2);
    static constexpr int kAccepted[] = {0, 1, 5, 6, 7, 8, 9, 14, 15};
    if (std::find(std::begin(kAccepted), std::end(kAccepted), motive) == std::end(kAccepted)) {
        throw VMError("Set Motive Change: Motive number out of range or not an acceptable value (" +
                      std::to_string(motive) + ")");
    }
    const auto delta = static_cast<int16_t>(context.evaluate(context.operandByte(0), context.operandU16(4)));
    const auto limit = static_cast<int16_t>(context.evaluate(context.operandByte(1), context.operandU16(6)));
    // The delta is an amount per 60 clock minutes: at 30 ticks a minute, 60 becomes 1/30 a tick.
    const float perTick = static_cast<float>(delta) / 60.0f / static_cast<float>(context.vm.clock.ticksPerMinute);
    if (flags & 0x02) {
        // Clears the motive's daily rate, so settleMotives adds nothing on top of the queued
        // change.
        if (const int word = rateWordOf(motive); word >= 0) object.person->data[static_cast<size_t>(word)] = 0;
    }
    object.person->motiveShadow.changes.push_back({motive, perTick, static_cast<float>(limit)});
    return Exit::True;
}

Exit findFiveWorstMotives(Context& context) {
    const uint16_t type = context.operandU16(6);
    if (type > 2) throw VMError("Find 5 Worst Motives: Search type is invalid (" + std::to_string(type) + ")");
    Object& object = context.operandU16(4) == 0 ? context.threadObject() : context.stackObject();
    if (!object.person) throw VMError("Find 5 Worst Motives: object " + std::to_string(object.id) + " is not a person");
    std::array<int, 8> candidates = {5, 6, 7, 8, 9, 13, 14, 15};
    const auto& motives = object.person->motives;
    // Stable, so equal motives keep the order of the list: with 5 and 7 tied lowest, 5 goes to
    // temp 0.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return motives[static_cast<size_t>(a)] < motives[static_cast<size_t>(b)]; });
    for (size_t i = 0; i < 5; ++i) context.thread.temps[i] = static_cast<int16_t>(candidates[i]);
    return Exit::True;
}

void installMotivePrimitives(VM& vm) {
    vm.registerPrimitive(29, setMotiveChange);
    vm.registerPrimitive(33, findFiveWorstMotives);
}

// --- The tick step -------------------------------------------------------------------------

void motiveStep(VM& vm) {
    std::optional<std::map<int32_t, EnvironmentCell>> cells;
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        Object* object = vm.objectTable[i];
        if (!object || !object->person) continue;
        PersonRecord& record = *object->person;
        MotiveShadow& shadow = record.motiveShadow;
        // The 60 ticks are counted per person. A frozen person's tick still moves on, so no missed
        // rates are made up later.
        if (vm.clock.tickCount >= shadow.lastUpdateTick + 60) {
            shadow.lastUpdateTick = vm.clock.tickCount;
            if (record.data[pd::Freeze] == 0) {
                std::optional<float> environment;
                if (vm.rooms.environmentReady) {
                    if (!cells) cells = vm.environmentCells();
                    environment = vm.environmentScore(*object, *cells);
                }
                vm.settleMotives(*object, environment);
            }
        }
        // The periodic step may run trees no more than the rest of the vm.tick: re-read.
        object = vm.objectTable[i];
        if (!object || !object->person) continue;
        PersonRecord& person = *object->person;
        ++person.data[pd::TickCounter];
        if (person.data[pd::Freeze] < 2) {
            for (const MotiveChange& change : person.motiveShadow.changes) {
                if (change.motive < 0 || change.motive > 15) continue;
                const float c = object->syncedMotive(change.motive);
                const float f = c + change.delta;
                float next = c;
                // A change does not carry a motive past its limit: 99.5 plus 1 with limit 100
                // stops at 100. A motive already beyond the limit, 80 with limit 50, is left where
                // it is.
                if (change.delta >= 0) {
                    if (change.limit > c) next = std::min(change.limit, f);
                } else if (change.limit < c) {
                    next = std::max(change.limit, f);
                }
                if (next != c) object->setMotiveFloat(change.motive, next);
            }
        }
        if (person.data[pd::Reset] != 0) person.data[pd::Reset] = 0;
    }
}

void VM::settleMotives(Object& person, std::optional<float> environment) {
    static const bool debug = env::isSet("QVT_DEBUG_ENV");
    if (environment && debug) printEnvironmentLine(person, *environment);
    PersonRecord& record = person.personData();
    // The rates go straight into the working floats, so directly written words must be taken over
    // first.
    for (int i = 0; i < 16; ++i) person.syncedMotive(i);
    MotiveShadow& shadow = record.motiveShadow;
    for (const auto& [motive, word] : kDailyRates) {
        // Divided by 24 and 30: a rate of 720 adds 1 a call.
        shadow.working[static_cast<size_t>(motive)] +=
            static_cast<float>(record.data[static_cast<size_t>(word)]) / 24.0f / 30.0f;
    }
    if (environment) shadow.working[13] = *environment;
    for (size_t m = 0; m < 16; ++m) {
        shadow.working[m] = std::clamp(shadow.working[m], -100.0f, 100.0f);
        shadow.settled[m] = shadow.working[m];
        const auto word = static_cast<int16_t>(roundToInt(shadow.working[m]));
        shadow.synced[m] = word;
        record.motives[m] = word;
    }
    // Mood is worked out from the values clamped above, and motive 4 copies it afterwards, so this
    // order has to stay.
    person.setMotiveFloat(3, moodOf(*this, person));
    compactRecordList(person, false);
    person.setMotiveFloat(4, person.syncedMotive(3));
}

}  // namespace qvt::vm
