/*
 * Compares two VMs held in memory and describes each difference found as one line of text; an
 * empty result means that nothing compared here differs. compareVmStates pairs objects by id and
 * hands each pair to compareObject, which calls a helper for threads, routes, animations and
 * overlays, then it goes on to globals, relationships and the clock. A single Lines collector is
 * passed through all of these and limits how much is kept. The first VM is the reference: an
 * object whose main thread had already failed there is compared less strictly, and its error text
 * travels in failedMains until finish appends it.
 */
#include "vm/state/vm_compare.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "platform/environment.h"
#include "res/hex_string.h"
#include "vm/animation/animation.h"
#include "vm/routing/route_state.h"

namespace qvt {
namespace {

using vm::Object;
using vm::VM;

// Keeps the first differences up to the limit and only counts the rest. With a limit of 3 and five
// differences, finish gives three lines and then "... and 2 more".
class Lines {
public:
    explicit Lines(size_t limit) : limit_(limit) {}
    void add(std::string line) {
        if (lines_.size() < limit_) {
            lines_.push_back(std::move(line));
        } else {
            ++overflow_;
        }
    }
    bool any() const { return !lines_.empty() || overflow_ != 0; }
    // Call this once, after the last add, because it moves the stored lines out. Its own closing
    // notes are not held to the limit, so the result can be up to two lines longer than it.
    std::vector<std::string> finish(const std::string& failedMains, size_t failedCount) {
        if (overflow_ != 0) lines_.push_back("... and " + std::to_string(overflow_) + " more");
        // The note about failed Mains only accompanies real differences. Failed Mains alone leave
        // the result empty, so a caller can still read empty as equal.
        if (failedCount != 0 && !lines_.empty()) {
            lines_.push_back("(" + std::to_string(failedCount) +
                             " Mains had failed before the save: their threads and queues were not compared:" +
                             failedMains + ")");
        }
        return std::move(lines_);
    }

private:
    size_t limit_;
    size_t overflow_ = 0;
    std::vector<std::string> lines_;
};

// Works on containers of integers of different types; an empty one gives an empty string.
template <typename Words>
std::string wordList(const Words& words) {
    std::string out;
    for (const auto w : words) {
        if (!out.empty()) out += ' ';
        out += std::to_string(w);
    }
    return out;
}

// Without a line break find returns npos, and substr then keeps the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Null both when the object has no main thread and when that thread ended in the error state, so
// callers that need the error text must ask mainThread instead.
const vm::Thread* runningMain(VM& vm, int16_t id) {
    const vm::Thread* thread = vm.mainThread(id);
    return thread && thread->state != vm::ThreadState::Error ? thread : nullptr;
}

// An object without a route is "none" whatever routeActive says; the flag only matters once a
// route exists.
const char* routeState(const Object& object) {
    if (!object.route) return "none";
    return object.routeActive ? "walking" : "waiting";
}

// Lists compared with missing entries as 0.
bool sameWords(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    // Runs to the longer length, so {5} equals {5, 0, 0} but not {5, 1}. Parameter and local lists
    // that differ only in trailing zeros therefore match.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if ((i < a.size() ? a[i] : 0) != (i < b.size() ? b[i] : 0)) return false;
    }
    return true;
}

// The remaining time counts too, so two otherwise equal timers that are one unit apart are
// different.
bool sameTimer(const vm::ObjectTimer& a, const vm::ObjectTimer& b) {
    return a.id == b.id && a.tree == b.tree && a.remaining == b.remaining && a.interval == b.interval &&
           a.mode == b.mode && a.creator == b.creator && a.args == b.args;
}

// Frames are paired by index from the start of the list, and each differing frame gives one line
// that names all its differing parts.
void compareThreads(Lines& lines, const std::string& p, const vm::Thread& a, const vm::Thread& b) {
    if (a.temps != b.temps) lines.add(p + "temps");
    if (a.frames.size() != b.frames.size()) {
        lines.add(p + "stack depth " + std::to_string(a.frames.size()) + " vs " + std::to_string(b.frames.size()));
        // With unequal depths an index no longer pairs corresponding frames, so only the depth is
        // reported.
        return;
    }
    for (size_t k = 0; k < a.frames.size(); ++k) {
        const vm::Frame& f = a.frames[k];
        const vm::Frame& g = b.frames[k];
        std::vector<std::string> labels;
        if (f.treeId != g.treeId || f.instructionIndex != g.instructionIndex) labels.push_back("tree/node");
        if (f.codeOwner != g.codeOwner) labels.push_back("code owner");
        if (f.stackObject != g.stackObject) labels.push_back("stack object");
        if (!sameWords(f.params, g.params)) labels.push_back("params");
        if (!sameWords(f.locals, g.locals)) labels.push_back("locals");
        if (f.interactionEnd != g.interactionEnd || f.interactionContinues != g.interactionContinues) {
            labels.push_back("interaction");
        }
        if (labels.empty()) continue;
        std::string joined;
        for (const std::string& label : labels) joined += (joined.empty() ? "" : ", ") + label;
        lines.add(p + "frame " + std::to_string(k) + " (tree " + hexString(f.treeId) + " node " +
                  std::to_string(f.instructionIndex) + " vs tree " + hexString(g.treeId) + " node " +
                  std::to_string(g.instructionIndex) + "): " + joined);
    }
}

// The route of each side as the environment switch asks, on standard error.
void printRouteDebug(const Object& object) {
    // Builds the whole text first and writes it with one call. Each piece goes through a buffer of
    // 160 bytes, and snprintf cuts off what does not fit instead of overrunning it.
    std::string text = "route of " + std::to_string(object.id) + ":";
    char buffer[160];
    if (object.route) {
        const vm::Route& route = *object.route;
        for (const vm::RouteGoalPoint& goal : route.goalPoints) {
            std::snprintf(buffer, sizeof buffer, " goal(%.3f,%.3f,%.1f)", goal.x, goal.y,
                          static_cast<double>(object.level));
            text += buffer;
        }
        for (const vm::RouteStep& step : route.steps) {
            std::snprintf(buffer, sizeof buffer, " (%.3f,%.3f)", step.x, step.y);
            text += buffer;
        }
        const vm::routing_internal::LocoStep& loco = route.loco;
        std::snprintf(buffer, sizeof buffer, " loco k%d %s ser%d t%d/%d lead%.6f f(%.6f,%.6f) h%.6f seg%llu",
                      static_cast<int>(loco.kind), loco.animation.c_str(), loco.clipSerial, loco.tick, loco.ticks,
                      loco.lead, loco.x, loco.y, loco.heading, static_cast<unsigned long long>(loco.segment));
        text += buffer;
    }
    std::snprintf(buffer, sizeof buffer, " pos (%.4f,%.4f)\n", double(object.x), double(object.y));
    text += buffer;
    std::fputs(text.c_str(), stderr);
}

// The index of the first differing byte; the shorter length when one is a prefix of the
// other; 0 unless both are present and the first is not empty.
size_t firstDifference(const std::optional<std::vector<uint8_t>>& a, const std::optional<std::vector<uint8_t>>& b) {
    if (!a || !b || a->empty()) return 0;
    const size_t n = std::min(a->size(), b->size());
    // This form of mismatch takes an end for the first range only, so stopping at the shorter
    // length n keeps it inside b. {1, 2, 3} against {1, 2, 4, 5} gives 2, and so does {1, 2}
    // against {1, 2, 3}.
    return static_cast<size_t>(std::mismatch(a->begin(), a->begin() + static_cast<std::ptrdiff_t>(n), b->begin()).first -
                               a->begin());
}

// Each object is encoded with its own VM and the results are compared as bytes. Two objects that
// both yield no encoding are equal; one that yields none against one that does is a difference,
// shown with 0 bytes for the missing side.
void compareRouteBytes(Lines& lines, const std::string& p, VM& first, VM& second, const Object& a, const Object& b) {
    const std::optional<std::vector<uint8_t>> ea = vm::encodeRouteState(first, a);
    const std::optional<std::vector<uint8_t>> eb = vm::encodeRouteState(second, b);
    if (ea == eb) return;
    if (env::isSet("QVT_DEBUG_ROUTE_DIFF")) {
        printRouteDebug(a);
        printRouteDebug(b);
    }
    lines.add(p + "routing state (frames or route; " + std::to_string(ea ? ea->size() : 0) + " vs " +
              std::to_string(eb ? eb->size() : 0) + " bytes, from byte " + std::to_string(firstDifference(ea, eb)) +
              ")");
}

// Six decimals, so times closer than that can print alike: 1.0 and 1.0000001 both give "1.000000".
// The largest float needs 47 characters, which fits the buffer.
std::string printed(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

// Gives the name, token, time and number of events. The events themselves are not shown, so a
// reported pair can read the same on both sides when only their contents or a tiny part of the
// time differ.
std::string animationText(const vm::MainAnimation& main) {
    if (main.name.empty()) return "none";
    return main.name + " " + std::to_string(main.token) + " " + printed(main.time) + "/" +
           std::to_string(main.events.size());
}

// Names must always match. Token, time and events are compared only while the first side's
// animation is playing, and the time must then be exactly equal.
void compareAnimations(Lines& lines, const std::string& p, const Object& a, const Object& b) {
    const vm::MainAnimation& ma = a.animation.main;
    const vm::MainAnimation& mb = b.animation.main;
    bool differ = ma.name.empty() != mb.name.empty() || ma.name != mb.name;
    // Only a playing animation's progress counts.
    if (!differ && !ma.name.empty() && ma.playing()) {
        differ = ma.token != mb.token || !(ma.time == mb.time) || ma.events != mb.events;
    }
    if (differ) lines.add(p + "animation " + animationText(ma) + " vs " + animationText(mb));
}

// Compares the texts of describeOverlays, not the fields, so what that function leaves out or
// rounds never counts as a difference here.
void compareOverlays(Lines& lines, const std::string& p, VM& first, VM& second, const Object& a, const Object& b) {
    const std::string ta = describeOverlays(a, first);
    const std::string tb = describeOverlays(b, second);
    if (ta == tb) return;
    const vm::ObjectAnimation& sa = a.animation;
    // A single slot with loops left above 0, or with a partner flag, is enough to make the
    // difference count.
    const bool settled = std::all_of(sa.slots.begin(), sa.slots.end(), [](const vm::AnimSlot& slot) {
        return slot.loops <= 0 && slot.partnerFlag == 0;
    });
    // A plain object's overlays are not saved: those that loop on their own pass.
    if (!a.isPerson() && b.animation.slots.empty() && sa.watchers.empty() && settled) return;
    // Each overlay text begins with its own space, so none is added here; a side without overlays
    // simply leaves its place empty.
    lines.add(p + "overlays" + ta + " vs" + tb);
}

// Expects a from the first VM and b from the second under the same id. When a's main thread had
// failed, some person data, the queue and the threads are left out, and the failure is added to
// failedMains and failedCount instead.
void compareObject(Lines& lines, VM& first, VM& second, const Object& a, const Object& b, std::string& failedMains,
                   size_t& failedCount) {
    const std::string p = "object " + std::to_string(a.id) + ": ";
    const vm::Thread* mainA = first.mainThread(a.id);
    const bool failedFirst = mainA && mainA->state == vm::ThreadState::Error;
    if (a.guid() != b.guid()) lines.add(p + "GUID " + hexString(a.guid()) + " vs " + hexString(b.guid()));
    if (!(a.x == b.x) || !(a.y == b.y) || a.level != b.level) lines.add(p + "position");
    if (a.attributes != b.attributes) {
        lines.add(p + "attributes " + wordList(a.attributes) + " vs " + wordList(b.attributes));
    }
    if (a.semiAttributes != b.semiAttributes) lines.add(p + "semi-attributes");
    for (size_t j = 0; j < a.data.size(); ++j) {
        if (a.data[j] != b.data[j]) {
            lines.add(p + "object data " + std::to_string(j) + " " + std::to_string(a.data[j]) + " vs " +
                      std::to_string(b.data[j]));
        }
    }
    if (a.isPerson() != b.isPerson()) {
        lines.add(p + "person");
    } else if (a.isPerson()) {
        // Person data indices that may differ once the first side's main thread has failed. A
        // difference at 33 is skipped for such a person but reported for one whose thread is
        // sound; one at 34 is reported for both.
        static constexpr std::array<size_t, 8> kSkippedAfterFailure{21, 33, 45, 71, 79, 80, 102, 166};
        for (size_t k = 0; k < a.person->data.size(); ++k) {
            if (a.person->data[k] == b.person->data[k]) continue;
            if (failedFirst &&
                std::find(kSkippedAfterFailure.begin(), kSkippedAfterFailure.end(), k) != kSkippedAfterFailure.end()) {
                continue;
            }
            lines.add(p + "person data " + std::to_string(k));
        }
        if (a.person->motives != b.person->motives) {
            lines.add(p + "motives " + wordList(a.person->motives) + " vs " + wordList(b.person->motives));
        }
    }
    // The string_view makes this compare the characters; two plain const char pointers would be
    // compared by address.
    if (routeState(a) != std::string_view(routeState(b))) {
        lines.add(p + "route " + routeState(a) + " vs " + routeState(b));
    }
    compareRouteBytes(lines, p, first, second, a, b);
    compareAnimations(lines, p, a, b);
    compareOverlays(lines, p, first, second, a, b);
    if (a.arrays.size() != b.arrays.size()) {
        lines.add(p + "array count");
    } else {
        for (size_t k = 0; k < a.arrays.size(); ++k) {
            if (a.arrays[k].words != b.arrays[k].words || a.arrays[k].iterator != b.arrays[k].iterator) {
                lines.add(p + "array " + std::to_string(k));
            }
        }
    }
    if (a.token.propertyIndex != b.token.propertyIndex || a.token.properties != b.token.properties ||
        a.token.word3 != b.token.word3 || a.token.words != b.token.words) {
        lines.add(p + "temporary token");
    }
    if (a.timers.size() != b.timers.size()) {
        lines.add(p + "timer count");
    } else {
        for (size_t k = 0; k < a.timers.size(); ++k) {
            if (!sameTimer(a.timers[k], b.timers[k])) lines.add(p + "timer " + std::to_string(k));
        }
    }
    // The person check on both sides must stay, since a mismatch was only reported above and did
    // not end the comparison.
    if (!failedFirst && a.isPerson() && b.isPerson()) {
        const auto& qa = a.person->queue;
        const auto& qb = b.person->queue;
        if (qa.size() == qb.size()) {
            for (size_t k = 0; k < qa.size(); ++k) {
                if (qa[k].targetId != qb[k].targetId || qa[k].ttaIndex != qb[k].ttaIndex ||
                    qa[k].priority != qb[k].priority || qa[k].idBytes != qb[k].idBytes) {
                    lines.add(p + "queue entry " + std::to_string(k));
                }
            }
            // activeIndex is compared only for queues of equal length; otherwise the length line
            // stands for the whole queue.
            if (a.person->activeIndex != b.person->activeIndex) lines.add(p + "running interaction");
        } else {
            lines.add(p + "queue of " + std::to_string(qa.size()) + " vs " + std::to_string(qb.size()));
        }
    }
    if (failedFirst) {
        ++failedCount;
        failedMains += " " + std::to_string(a.id) + ": " +
                       (env::isSet("DMPKG_ERRORS") ? mainA->errorText : firstLine(mainA->errorText)) + ";";
        // Returns before the thread comparison, because a failed thread would otherwise be
        // reported as running in the second VM only.
        return;
    }
    const vm::Thread* runA = runningMain(first, a.id);
    const vm::Thread* runB = runningMain(second, b.id);
    // True when exactly one side has a running main thread. The first side's failures have already
    // returned, so an error text found here comes from the second VM.
    if (!runA != !runB) {
        const vm::Thread* other = runA ? second.mainThread(b.id) : first.mainThread(a.id);
        std::string why;
        if (other && other->state == vm::ThreadState::Error) why = " (" + firstLine(other->errorText) + ")";
        lines.add(p + "Main thread running in " + (runA ? "the first" : "the second") + " only" + why);
    } else if (runA && runB) {
        compareThreads(lines, p, *runA, *runB);
    }
}

// The suffix "n" marks a second party whose kind is not 0, so ids 12 and 34 read "12 -> 34" or "12
// -> 34n", and two keys that share both ids stay distinguishable.
std::string relationshipText(const vm::RelationshipPair& key) {
    return "relationship " + std::to_string(key.first.id) + " -> " + std::to_string(key.second.id) +
           (key.second.kind != 0 ? "n" : "");
}

}  // namespace

// Keeps only the pairs whose first party has kind 0; the others are never compared. The result is
// a copy, so later changes to the VM do not reach it.
std::map<vm::RelationshipPair, std::vector<int16_t>> relationshipsOf(const VM& vm) {
    std::map<vm::RelationshipPair, std::vector<int16_t>> out;
    for (const auto& [key, values] : vm.relationships) {
        if (key.first.kind == 0) out.emplace(key, values);
    }
    return out;
}

// Falls back to the decimal id when the VM has no such object, so an owner present in one VM and
// gone from the other gives different texts.
std::string objectText(const VM& vm, int id) {
    if (const Object* object = vm.objectById(id)) return hexString(object->guid());
    return std::to_string(id);
}

// Both a display text and the basis of compareOverlays, so changing its format or leaving out a
// field changes what counts as equal. Slots and watchers are written in list order, which makes
// their order matter.
std::string describeOverlays(const Object& object, const VM& vm) {
    std::string text;
    for (const vm::AnimSlot& slot : object.animation.slots) {
        text += " " + slot.name + "@" + printed(slot.time) + "x" + std::to_string(slot.loops) + "/" +
                std::to_string(slot.loops < 1 ? 0 : slot.events.size());
        if (slot.blendOutNoticeSent) text += "b";
        if (slot.loopForever) text += "f";
        // The owner and stack object are written only with a partner flag; without one, differing
        // values there are ignored.
        if (slot.partnerFlag != 0) {
            text += ":" + std::to_string(slot.objectId) + "," + objectText(vm, slot.codeOwner) + "," +
                    std::to_string(slot.stackObject) + "," + std::to_string(slot.partnerFlag);
        }
    }
    for (const vm::AnimEventWatcher& w : object.animation.watchers) {
        text += " events " + w.name + "@" + printed(w.time) + "/" + std::to_string(w.events.size()) + ":" +
                std::to_string(w.eventTree) + "," + objectText(vm, w.objectId) + "," + std::to_string(w.codeOwner) +
                "," + std::to_string(w.stackObject);
    }
    return text;
}

std::vector<std::string> compareVmStates(VM& first, VM& second, size_t limit) {
    Lines lines(limit);
    std::string failedMains;
    size_t failedCount = 0;
    // Ids in the second VM's global set are left out of both passes below, so a global object that
    // only the second VM holds is not reported as missing from the first.
    const vm::ObjectIdSet& skipped = second.globalObjects;
    for (const auto& [id, owned] : first.objects) {
        if (skipped.contains(id)) continue;
        const Object& a = *owned;
        const Object* b = second.objectById(id);
        if (!b) {
            const bool outside = a.x < 0 || a.y < 0;
            lines.add("object " + std::to_string(id) + ": missing from the second (" +
                      (a.definition ? a.name() : std::string("?")) + (outside ? ", out of the world" : "") + ")");
            continue;
        }
        compareObject(lines, first, second, a, *b, failedMains, failedCount);
    }
    // Looks only for ids the first VM lacks; shared objects were already compared in the loop
    // above.
    for (const auto& [id, owned] : second.objects) {
        if (first.objectById(id) || skipped.contains(id)) continue;
        lines.add("object " + std::to_string(id) + (owned->definition ? " (" + owned->name() + ")" : std::string()) +
                  ": missing from the first");
    }
    for (int i = 0; i < vm::kGlobalCount; ++i) {
        const auto g = static_cast<size_t>(i);
        if (first.globals[g] != second.globals[g]) {
            lines.add("global " + std::to_string(i) + " " + std::to_string(first.globals[g]) + " vs " +
                      std::to_string(second.globals[g]));
        }
    }
    const auto ra = relationshipsOf(first);
    const auto rb = relationshipsOf(second);
    for (const auto& [key, values] : ra) {
        const auto it = rb.find(key);
        if (it != rb.end() && it->second == values) continue;
        // Covers both unequal values and a pair the second VM lacks, which shows as "none". The
        // loop after this one adds the pairs found only in the second.
        lines.add(relationshipText(key) + ": " + wordList(values) + " vs " + (it != rb.end() ? wordList(it->second) : "none"));
    }
    for (const auto& [key, values] : rb) {
        if (!ra.count(key)) lines.add(relationshipText(key) + ": " + wordList(values) + " only in the second");
    }
    const vm::Clock& ca = first.clock;
    const vm::Clock& cb = second.clock;
    // However many of these five fields differ, the result is one line, without the values.
    if (ca.minute != cb.minute || ca.hour != cb.hour || ca.day != cb.day || ca.month != cb.month || ca.year != cb.year) {
        lines.add("clock");
    }
    return lines.finish(failedMains, failedCount);
}

}  // namespace qvt
