/*
 * Compares two VM states and returns readable lines naming what differs; an empty result means
 * that nothing compared here differed. Objects are paired by id and each pair is checked field by
 * field, then globals, relationships and the clock follow. Every check writes to one shared
 * collector that stores lines up to a limit and merely counts the rest, so early differences can
 * use up the room for later ones. The two sides are not treated alike: a Main thread in the Error
 * state in the first VM relaxes the checks for its object, and the second VM decides which ids are
 * skipped.
 */
#include "vm/vm_compare.h"

#include <algorithm>
#include <array>

#include "platform/environment.h"
#include "res/hex_string.h"

namespace qvt {
namespace {

using vm::Object;
using vm::VM;

// Collects difference lines up to a limit and counts those that no longer fit. With a limit of 3
// and five calls to add, three lines are kept and finish appends "... and 2 more".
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
    // Call this once, last, because it moves the lines out. The two closing notes ignore the
    // limit, so the result can hold limit + 2 lines. Failed Mains are mentioned only beside real
    // differences; on their own they leave the result empty, so callers can still read empty as
    // equal.
    std::vector<std::string> finish(const std::string& failedMains, size_t failedCount) {
        if (overflow_ != 0) lines_.push_back("... and " + std::to_string(overflow_) + " more");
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

template <typename Words>
std::string wordList(const Words& words) {
    std::string out;
    for (const auto w : words) {
        if (!out.empty()) out += ' ';
        out += std::to_string(w);
    }
    return out;
}

// Without a newline, find returns npos and substr yields the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Treats a Main in the Error state like one that doesn't exist: both give null.
const vm::Thread* runningMain(VM& vm, int16_t id) {
    const vm::Thread* thread = vm.mainThread(id);
    return thread && thread->state != vm::ThreadState::Error ? thread : nullptr;
}

const char* routeState(const Object& object) {
    if (!object.route) return "none";
    return object.routeActive ? "walking" : "waiting";
}

// Lists compared with missing entries as 0.
bool sameWords(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    // {5} equals {5, 0, 0}, while {5} and {5, 1} differ at index 1, where 0 meets 1.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if ((i < a.size() ? a[i] : 0) != (i < b.size() ? b[i] : 0)) return false;
    }
    return true;
}

bool sameTimer(const vm::ObjectTimer& a, const vm::ObjectTimer& b) {
    return a.id == b.id && a.tree == b.tree && a.remaining == b.remaining && a.interval == b.interval &&
           a.mode == b.mode && a.creator == b.creator && a.args == b.args;
}

void compareThreads(Lines& lines, const std::string& p, const vm::Thread& a, const vm::Thread& b) {
    if (a.temps != b.temps) lines.add(p + "temps");
    // Frames are paired by index, so with unequal depths the pairs would mean little; the depth is
    // reported and the frames are left out.
    if (a.frames.size() != b.frames.size()) {
        lines.add(p + "stack depth " + std::to_string(a.frames.size()) + " vs " + std::to_string(b.frames.size()));
        return;
    }
    for (size_t k = 0; k < a.frames.size(); ++k) {
        const vm::Frame& f = a.frames[k];
        const vm::Frame& g = b.frames[k];
        // Gathers all differences of one frame into a single line, so a frame uses up at most one
        // line of the limit. Labels "params" and "locals" end up as "params, locals".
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

// Compares two objects with the same id. Plain state is checked first and is reported even if the
// first VM's Main failed; the queue and thread checks are then dropped and the failure is passed
// back through failedMains and failedCount.
void compareObject(Lines& lines, VM& first, VM& second, const Object& a, const Object& b, std::string& failedMains,
                   size_t& failedCount) {
    const std::string p = "object " + std::to_string(a.id) + ": ";
    const vm::Thread* mainA = first.mainThread(a.id);
    // Only the first VM is looked at here. A Main that failed in the second alone is reported as a
    // difference further down.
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
    // The person pointers are followed only once both sides are known to be persons.
    if (a.isPerson() != b.isPerson()) {
        lines.add(p + "person");
    } else if (a.isPerson()) {
        // Indices of person data that may differ without a report when the first VM's Main failed.
        // With a Main that has not failed they count like the others.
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
    // The string_view makes this a comparison of text; two const char* would be compared by
    // address.
    if (routeState(a) != std::string_view(routeState(b))) {
        lines.add(p + "route " + routeState(a) + " vs " + routeState(b));
    }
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
        // Timers are paired by position, so the same timers in another order show up as
        // differences.
        for (size_t k = 0; k < a.timers.size(); ++k) {
            if (!sameTimer(a.timers[k], b.timers[k])) lines.add(p + "timer " + std::to_string(k));
        }
    }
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
            if (a.person->activeIndex != b.person->activeIndex) lines.add(p + "running interaction");
        } else {
            lines.add(p + "queue of " + std::to_string(qa.size()) + " vs " + std::to_string(qb.size()));
        }
    }
    if (failedFirst) {
        ++failedCount;
        // Adds an entry such as " 12: text;" for object 12. The text is cut to its first line
        // unless DMPKG_ERRORS is set.
        failedMains += " " + std::to_string(a.id) + ": " +
                       (env::isSet("DMPKG_ERRORS") ? mainA->errorText : firstLine(mainA->errorText)) + ";";
        return;
    }
    const vm::Thread* runA = runningMain(first, a.id);
    const vm::Thread* runB = runningMain(second, b.id);
    // True when exactly one side has a running Main. A failed Main in the first VM has already
    // returned above, so a reason in brackets can only come from an error in the second.
    if (!runA != !runB) {
        const vm::Thread* other = runA ? second.mainThread(b.id) : first.mainThread(a.id);
        std::string why;
        if (other && other->state == vm::ThreadState::Error) why = " (" + firstLine(other->errorText) + ")";
        lines.add(p + "Main thread running in " + (runA ? "the first" : "the second") + " only" + why);
    } else if (runA && runB) {
        compareThreads(lines, p, *runA, *runB);
    }
}

// A second key with nonzero kind gets the suffix "n", as in "relationship 12 -> 40n", which keeps
// it apart from the kind 0 pair with the same ids.
std::string relationshipText(const vm::RelationshipPair& key) {
    return "relationship " + std::to_string(key.first.id) + " -> " + std::to_string(key.second.id) +
           (key.second.kind != 0 ? "n" : "");
}

}  // namespace

// Keeps only pairs whose first key has kind 0, which is why relationshipText needs no mark for the
// first id.
std::map<vm::RelationshipPair, std::vector<int16_t>> relationshipsOf(const VM& vm) {
    std::map<vm::RelationshipPair, std::vector<int16_t>> out;
    for (const auto& [key, values] : vm.relationships) {
        if (key.first.kind == 0) out.emplace(key, values);
    }
    return out;
}

// Gives the GUID in hex if the object exists, otherwise the id in decimal.
std::string objectText(const VM& vm, int id) {
    if (const Object* object = vm.objectById(id)) return hexString(object->guid());
    return std::to_string(id);
}

std::vector<std::string> compareVmStates(VM& first, VM& second, size_t limit) {
    Lines lines(limit);
    std::string failedMains;
    size_t failedCount = 0;
    // The second VM's set of global objects is applied to both directions, so these ids are
    // neither compared nor reported missing.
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
    // Objects present in both were handled by the loop above; this one only finds those the first
    // lacks.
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
        // Values must match exactly here, length included: {5} and {5, 0} differ, unlike in the
        // params and locals of a frame.
        if (it != rb.end() && it->second == values) continue;
        lines.add(relationshipText(key) + ": " + wordList(values) + " vs " + (it != rb.end() ? wordList(it->second) : "none"));
    }
    // Shared keys were settled in the first pass, so reporting them here would list a difference
    // twice.
    for (const auto& [key, values] : rb) {
        if (!ra.count(key)) lines.add(relationshipText(key) + ": " + wordList(values) + " only in the second");
    }
    const vm::Clock& ca = first.clock;
    const vm::Clock& cb = second.clock;
    if (ca.minute != cb.minute || ca.hour != cb.hour || ca.day != cb.day || ca.month != cb.month || ca.year != cb.year) {
        lines.add("clock");
    }
    return lines.finish(failedMains, failedCount);
}

}  // namespace qvt
