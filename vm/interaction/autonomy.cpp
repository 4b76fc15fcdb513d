/*
 * Ranks the interactions that objects advertise to a person and starts the one chosen. A search
 * collects usable objects, turns their table entries into candidates, scores these with AdScorer
 * and weighted, sorts them, and confirms the leader through runCheckTree. It leaves its choice in
 * the person's found-target and found-entry words, found arguments and found text, which
 * gosubFoundAction later reads to call the action tree and rewrite the queue.
 * VM::noteAutonomyResult reads the same two words to remember how the action ended, and a later
 * search can skip entries that failed recently. Check trees run VM code that may remove objects,
 * so objects are looked up again by id after each run.
 */
#include "vm/interaction/autonomy.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "platform/environment.h"
#include "res/string_table.h"
#include "vm/interaction/bsd_qsort.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/interaction/interaction_table.h"
#include "vm/primitives/motives.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr int kFoundTarget = 53;  // person data
constexpr int kFoundTta = 20;     // object data
constexpr int kMotivation = 36;   // person data: at least an entry's autonomy threshold
constexpr int kCheckCleared = 50; // object data of the chooser, 0 after each check tree
// Upper limit on runThread calls for one check tree, each given the VM's instruction budget; a
// tree still running after them counts as failed.
constexpr int kCheckRounds = 100;

namespace option {
inline constexpr uint8_t SameRoom = 0x02;
// Lifts the inWorld filter, so contained objects and those at negative coordinates are considered
// too.
inline constexpr uint8_t OffLot = 0x04;
inline constexpr uint8_t Refuse = 0x08;
inline constexpr uint8_t ActiveTarget = 0x10;
// Measures distances from the object named by temp 1 instead of from the chooser.
inline constexpr uint8_t FromTemp = 0x20;
}  // namespace option

// The person-data word of a personality selector (1 to 22).
int personalityWord(int k) { return k <= 12 ? 2 + (k - 1) / 2 : 9 + (k - 13); }

struct Candidate {
    int16_t objectId = 0;
    // Points into the entry list of an interaction table, so that list must stay in place until
    // the search ends.
    const TtabEntry* entry = nullptr;
    std::string text;
    float baseScore = 0;
    float distance = 0;
    float multiplier = 1;
};

struct Ranked {
    // An index into the candidates list; `considered` is likewise an index into the decision's
    // considered list. Indexes stay valid when those lists grow.
    size_t candidate = 0;
    float score = 0;
    // True when the check tree has already run for this score, so the final walk accepts it
    // without running the tree again.
    bool tested = false;
    size_t considered = 0;
    std::string text;  // empty for the plain interaction
    std::array<int16_t, 4> args{};
};

// The value of one advertisement (base z, weight w, personality selector k).
float advertised(const Object& person, int z, int w, int k) {
    // Selector 0 ignores personality: the full weight is added, and the sum wraps to 16 bits.
    if (k == 0) return static_cast<int16_t>(z + w);
    if (k > 22) return 0;
    float p = person.person ? person.person->data[static_cast<size_t>(personalityWord(k))] : 0;
    // Selectors 1 to 12 come in pairs that share one person-data word; the even one of a pair
    // reads the trait from its other end. With a word of 300, selector 1 uses 300 and selector 2
    // uses 700.
    if (k % 2 == 0 && k < 13) p = 1000 - p;
    // The trait scales the weight in thousandths. Base 10, weight 50 and a trait of 300 give 10 +
    // 0.3 * 50 = 25; the paired even selector gives 10 + 0.7 * 50 = 45.
    return static_cast<float>(z) + 0.001f * p * static_cast<float>(w);
}

// Scores advertisement blocks for one person: the motives and their curve values at the
// motives as they stand are read once for a whole search.
class AdScorer {
public:
    AdScorer(VM& vm, const Object& person) : person_(person), curves_(motiveCurves(vm, person)) {
        for (size_t i = 0; i < std::size(kScoredMotives); ++i) {
            // Two indexings meet here: curves_ is indexed by motive number, motives_ by position
            // in kScoredMotives.
            const int m = kScoredMotives[i];
            motives_[i] = person.person ? person.motiveAsFloat(m) : 0;
            now_ += curves_[static_cast<size_t>(m)].valueAt(motives_[i]);
        }
    }
    float score(const Ads& ads) const {
        float with = 0;
        for (size_t i = 0; i < std::size(kScoredMotives); ++i) {
            const auto m = static_cast<size_t>(kScoredMotives[i]);
            // The selector is stored signed; as uint16_t a negative one becomes larger than 22,
            // for which advertised answers 0.
            const float value = advertised(person_, ads.base[m], ads.weight[m], static_cast<uint16_t>(ads.selector[m]));
            // Advertised values count in thousandths of a motive unit, so a value of 25 looks up
            // the curve 0.025 above the present motive.
            with += curves_[m].valueAt(motives_[i] + 0.001f * value);
        }
        // A tenth of the gain in summed curve values. Advertisements that are all zero repeat the
        // sum made in the constructor and score 0, which is below kMinimumScore.
        return 0.1f * with - 0.1f * now_;
    }
    // The same for an entry's list of an age group, as stored (missing triples read 0).
    float score(const std::vector<TtabMotive>* list) const {
        float with = 0;
        for (size_t i = 0; i < std::size(kScoredMotives); ++i) {
            const auto m = static_cast<size_t>(kScoredMotives[i]);
            const TtabMotive ad = list && m < list->size() ? (*list)[m] : TtabMotive{};
            const float value = advertised(person_, static_cast<int16_t>(ad.z), static_cast<int16_t>(ad.w), ad.k);
            with += curves_[m].valueAt(motives_[i] + 0.001f * value);
        }
        return 0.1f * with - 0.1f * now_;
    }

private:
    // Personality is read through this reference at each score, while the motives are the
    // constructor's copies. The person must therefore outlive the scorer, and motive changes made
    // by a check tree do not affect later scores of the same search.
    const Object& person_;
    // An entry of the process-wide curve cache, whose entries stay where they are.
    const std::vector<MotiveCurve>& curves_;
    std::array<float, std::size(kScoredMotives)> motives_{};
    float now_ = 0;
};

float weighted(const Candidate& c, float score) {
    // The + 1 leaves the score whole at distance 0 or attenuation 0. A score of 0.2 at distance 10
    // with attenuation 0.1 becomes 0.2 / 2 = 0.1.
    return score / (attenuationOf(*c.entry) * c.distance + 1) * c.multiplier;
}

// The trace of one check run, when QVT_FBA_TRACE names a text the candidate's contains.
class Trace {
public:
    // `wanted`: QVT_FBA_TRACE, read once for a whole search.
    Trace(VM& vm, const std::optional<std::string>& wanted, const std::string& text, int16_t objectId) : vm_(vm) {
        if (!wanted || text.find(*wanted) == std::string::npos) return;
        active_ = true;
        std::fprintf(stderr, "check tree of \"%s\" on #%d:\n", text.c_str(), objectId);
        // The observer in place is set aside, not called, while this trace is active; the
        // destructor puts it back. Traces must end in reverse order of their start, which their
        // use as local variables ensures.
        previous_ = vm.instructionObserver;
        vm.instructionObserver = [&vm](Thread& thread, Frame& frame, const Behavior::Instruction& in) {
            // Skips the objects' main threads, so that just the separately made threads, such as
            // those of check trees, are printed.
            if (vm.mainThread(thread.objectId) == &thread) return;
            line(vm, thread, frame, in);
        };
    }
    ~Trace() {
        if (active_) vm_.instructionObserver = std::move(previous_);
    }
    void result(bool finished, bool value) const {
        if (active_) std::fprintf(stderr, "  -> %s %d\n", finished ? "finished" : "not finished", value ? 1 : 0);
    }

private:
    static std::string operandText(Context& c, uint8_t scope, uint16_t index) {
        // Evaluating an operand can throw; the exception stops here so that tracing does not
        // change how the check tree ends.
        try {
            return std::to_string(static_cast<int16_t>(c.evaluate(scope, index)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quolvet: trace: operand %u:%d unreadable: %s\n", scope, index, e.what());
            return "?";
        }
    }
    static void line(VM& vm, Thread& thread, Frame& frame, const Behavior::Instruction& in) {
        char description[96];
        // Opcode 2 is shown as a comparison or assignment of two operands: words 0 and 2 are the
        // indexes, bytes 6 and 7 their scopes and byte 5 the operator. Others are shown as raw
        // bytes.
        if (in.opcode == 2) {
            Context c{vm, thread, frame, in};
            const uint16_t left = c.operandU16(0);
            const uint16_t right = c.operandU16(2);
            const std::string lv = operandText(c, in.operand[6], left);
            const std::string rv = operandText(c, in.operand[7], right);
            std::snprintf(description, sizeof description, "[%02X:%d=%s op%d %02X:%d=%s]", in.operand[6], left, lv.c_str(),
                          in.operand[5], in.operand[7], right, rv.c_str());
        } else {
            std::snprintf(description, sizeof description, "%02X %02X %02X %02X %02X %02X %02X %02X", in.operand[0],
                          in.operand[1], in.operand[2], in.operand[3], in.operand[4], in.operand[5], in.operand[6],
                          in.operand[7]);
        }
        const std::string name = in.opcode >= 256 ? "call " + hexString(in.opcode) : primitiveName(in.opcode);
        // The star width indents two spaces for each frame above the thread's first, so nested
        // calls stand out.
        std::fprintf(stderr, "  %*s%04X #%-3u %-28s %-40s %s\n", static_cast<int>(2 * (thread.frames.size() - 1)), "",
                     frame.treeId, frame.instructionIndex, name.c_str(), description,
                     frame.tree ? frame.tree->name.c_str() : "");
    }

    VM& vm_;
    bool active_ = false;
    InstructionObserver previous_;
};

// What one search keeps beside its lists: the trace switch, read once, and the first
// lines of its check trees' failures.
struct Search {
    std::optional<std::string> trace;  // QVT_FBA_TRACE
    std::vector<std::string> messages;
};

// Runs the candidate's check tree for the chooser with the advertisements in its area.
// True when it returned true and added no action strings (then `ads` takes what the tree
// left); with `strings` given, the tree may add action strings, which move there.

bool runCheckTree(VM& vm, int16_t chooser, const Candidate& candidate, Ads& ads, Search& search,
                  std::vector<ActionString>* strings) {
    const uint16_t tree = candidate.entry->checkTree;
    // An entry without a check tree passes, and its advertisements stay as they are.
    if (tree == 0) return true;
    const Trace trace(vm, search.trace, candidate.text, candidate.objectId);
    const int16_t arg[] = {1};
    Thread thread = vm.makeThread(chooser, tree, arg, candidate.objectId, candidate.objectId);
    // The tree sees the advertisements through its thread and may rewrite them; they are copied
    // back below when it returns true.
    thread.setAds(ads);
    if (const auto it = vm.interactions.threadData.find(chooser); it != vm.interactions.threadData.end()) {
        thread.temps = it->second;
    }
    // Only a run that collects action strings gives the tree a list to add them to.
    if (strings) thread.actionStrings.emplace();
    // The tree is run to its end here, within the chooser's current instruction, instead of being
    // spread over ticks. The loop stops as soon as the thread is no longer Running.
    for (int round = 0; round < kCheckRounds && thread.state == ThreadState::Running; ++round) {
        vm.runThread(thread, vm.instructionBudget);
    }
    // Comes before the early returns below, so that a failed or unfinished tree gives up its uses
    // as well.
    vm.releaseThreadUses(thread);
    // The chooser is looked up afresh because the tree may have removed it.
    if (Object* person = vm.objectById(chooser)) person->data[kCheckCleared] = 0;
    trace.result(thread.state == ThreadState::Finished, thread.finalResult != 0);
    switch (thread.state) {
        case ThreadState::Finished: break;
        case ThreadState::Running: search.messages.push_back(candidate.text + ": still running"); return false;
        default: search.messages.push_back(thread.errorText.substr(0, thread.errorText.find('\n'))); return false;
    }
    // Action strings replace the plain interaction: the result is false even if the tree returned
    // true, and the caller scores the strings instead. The list exists just when `strings` was
    // given, so the pointer is not null here.
    if (thread.actionStrings && !thread.actionStrings->empty()) {
        *strings = std::move(*thread.actionStrings);
        return false;
    }
    if (thread.finalResult) ads = thread.ads();
    return thread.finalResult != 0;
}

// The entry's advertisements of the age group, or null.
const std::vector<TtabMotive>* adList(const TtabEntry& e, int group) {
    // The range test comes first, so a negative group or one past the stored lists gives null,
    // which AdScorer scores as all zeros.
    return group >= 0 && static_cast<size_t>(group) < e.motives.size() ? &e.motives[static_cast<size_t>(group)] : nullptr;
}

// The motives (bits 0-15) whose base value or weight for the age group is not zero.
uint16_t advertisedMotives(const TtabEntry& e, int group) {
    if (group < 0 || static_cast<size_t>(group) >= e.motives.size()) return 0;
    const std::vector<TtabMotive>& list = e.motives[static_cast<size_t>(group)];
    uint16_t bits = 0;
    for (size_t m = 0; m < list.size() && m < 16; ++m) {
        // The selector alone does not count as advertising. A base at motive 5 and a weight at
        // motive 7 give 0x00A0.
        if (list[m].z != 0 || list[m].w != 0) bits = static_cast<uint16_t>(bits | 1u << m);
    }
    return bits;
}

bool recentlyFailed(const VM& vm, const PersonRecord& r, int16_t objectId, uint16_t tta) {
    for (const RecentAction& a : r.recent) {
        // A failure counts while fewer than kRecentFailureTicks have passed: one at tick 5000
        // blocks the entry through tick 14999 and no longer at 15000.
        if (a.failed && a.objectId == objectId && a.ttaIndex == tta && vm.clock.tickCount - a.tick < kRecentFailureTicks) {
            return true;
        }
    }
    return false;
}

void report(VM& vm, const AutonomyDecision& decision) {
    if (vm.interactions.decisionHook) vm.interactions.decisionHook(decision);
}

// An object held in a container or with a negative coordinate is not standing in the world.
bool inWorld(const Object& o) { return o.data[data::Container] == 0 && o.x >= 0 && o.y >= 0; }

// An object as the part of its multi-tile group that carries the table.
struct Collected {
    int16_t id;
    InteractionTableRef table;
    float distance;
};

// An entry to become a candidate, and the lowest motive of the mask it advertises.
struct Pending {
    int motive;
    size_t object;
    size_t entry;
};

// What one search builds. The lists of a search over a lot reach hundreds of kilobytes, so
// they keep their storage from search to search; a search that runs inside a check tree
// of another takes a scratch of its own.
struct Scratch {
    AutonomyDecision decision;
    std::vector<Collected> collected;
    std::vector<bool> seen;
    std::vector<Pending> pending;
    std::vector<Candidate> candidates;
    std::vector<Ranked> ranked;
    std::vector<Ranked> offered;
    std::vector<uint32_t> order;
    // The side effects of check trees asked for in this search, by (groups, tree).
    std::vector<std::pair<std::tuple<uint32_t, uint32_t, uint16_t>, uint8_t>> sideEffects;
    // The base scores of the advertisement lists scored in this search.
    std::vector<std::pair<const std::vector<TtabMotive>*, float>> scored;
};

class ScratchLease {
public:
    ScratchLease() {
        // The free list is empty on a thread's first search and whenever the searches under way
        // hold all its scratches, so the pool grows to the deepest nesting reached.
        if (free_.empty()) {
            scratch_ = std::make_unique<Scratch>();
        } else {
            scratch_ = std::move(free_.back());
            free_.pop_back();
        }
        // Clearing happens on taking, and clear() keeps the capacity. `seen` and the decision's
        // chooser and mask are missing here because the search assigns them itself; a new Scratch
        // member needs one or the other, or the last search's contents show through.
        Scratch& s = *scratch_;
        s.decision.considered.clear();
        s.decision.ranked.clear();
        s.decision.success = 0;
        s.collected.clear();
        s.pending.clear();
        s.candidates.clear();
        s.ranked.clear();
        s.offered.clear();
        s.order.clear();
        s.sideEffects.clear();
        s.scored.clear();
    }
    ~ScratchLease() { free_.push_back(std::move(scratch_)); }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    Scratch& operator*() { return *scratch_; }

private:
    std::unique_ptr<Scratch> scratch_;
    // One list per thread, so taking and returning a scratch needs no lock.
    static thread_local std::vector<std::unique_ptr<Scratch>> free_;
};

thread_local std::vector<std::unique_ptr<Scratch>> ScratchLease::free_;

// VM::cachedTreeTest, asked once per search for each object group and tree.
uint8_t sideEffectsOf(VM& vm, Scratch& s, const Object& object, uint16_t tree) {
    const std::tuple<uint32_t, uint32_t, uint16_t> key{object.group, object.semiGlobalGroup, tree};
    for (const auto& [k, flags] : s.sideEffects) {
        if (k == key) return flags;
    }
    const uint8_t flags = vm.cachedTreeTest(object, tree);
    // The cap keeps the linear scan short; past 64 keys the VM is simply asked again.
    if (s.sideEffects.size() < 64) s.sideEffects.push_back({key, flags});
    return flags;
}

// Works in stages: collect objects, select entries, score them, run the check trees that must
// precede ranking, sort, then confirm from the best down. Returns True with the found words and
// stack object set, or False with them untouched.
Exit findBestInteraction(Context& c) {
    VM& vm = c.vm;
    const int16_t chooserId = c.thread.objectId;
    Object* chooser = vm.objectById(chooserId);
    if (!chooser || !chooser->isPerson()) {
        throw VMError("Find Best Interaction: object " + std::to_string(chooserId) + " is not a person");
    }
    // The default mask leaves out motive 3, though AdScorer sums it: an entry that advertises
    // motive 3 alone is no candidate under a zero operand, yet motive 3 still counts in the score
    // of others.
    const uint16_t mask = c.operandU16(0) != 0 ? c.operandU16(0) : kDefaultMotiveMask;
    const uint8_t options = c.operandByte(3);
    ScratchLease lease;
    Scratch& s = *lease;
    AutonomyDecision& decision = s.decision;
    decision.chooser = chooserId;
    decision.mask = mask;
    if (options & option::Refuse) {
        report(vm, decision);
        return Exit::False;
    }
    const Object* from = chooser;
    if (options & option::FromTemp) {
        // If temp 1 names no object, distances stay measured from the chooser.
        if (const Object* o = vm.objectById(c.thread.temps[1])) from = o;
    }
    std::vector<Collected>& collected = s.collected;
    std::vector<bool>& seen = s.seen;
    seen.assign(vm.objectTable.size(), false);
    const std::vector<int16_t> inUse = groupUseCounts(vm);
    for (size_t index = 1; index < vm.objectTable.size(); ++index) {
        const Object* object = vm.objectTable[index];
        const auto id = static_cast<int16_t>(index);
        if (!object || (!(options & option::OffLot) && !inWorld(*object))) continue;
        // Tiles of a multi-tile object lead to the same part, and `seen` lets that part through
        // once. It is marked before the filters below, so a rejected part is not tried again from
        // its other tiles.
        const auto partId = static_cast<int16_t>(vm.multiTilePart(id));
        const Object* part = vm.objectById(partId);
        if (!part || seen[static_cast<size_t>(partId)]) continue;
        seen[static_cast<size_t>(partId)] = true;
        if ((options & option::SameRoom) && part->data[data::RoomNumber] != c.thread.temps[0]) continue;
        if ((options & option::ActiveTarget) && partId != chooser->person->data[queue_word::ActiveTarget]) continue;
        // An object whose group already has a user is left out.
        if (inUse[static_cast<size_t>(partId)] >= 1) continue;
        const std::optional<InteractionTableRef> table = vm.interactionTable(*part);
        if (!table) continue;
        collected.push_back({partId, *table, autonomyDistance(*from, *part)});
    }
    const int group = ageGroupOf(chooser->person->data[person::LifeStage]);
    const AdScorer scorer(vm, *chooser);
    // Each entry is taken once, at the lowest motive of the mask it advertises: the order is
    // by that motive, then object, then entry from the last.
    std::vector<Pending>& pending = s.pending;
    for (size_t o = 0; o < collected.size(); ++o) {
        const Collected& object = collected[o];
        const std::vector<TtabEntry>& entries = object.table.table->entries;
        // Tests n and then lowers it, which walks the unsigned index from the last entry to 0
        // without wrapping inside the loop.
        for (size_t n = entries.size(); n-- > 0;) {
            const TtabEntry& e = entries[n];
            const uint16_t advertised = advertisedMotives(e, group) & mask;
            if (!advertised) continue;
            const uint32_t flags = ttaFlags(e);
            // Both sides are widened to int64_t, so a negative motivation word compares as
            // negative whatever the threshold's type.
            if ((flags & tta_flag::Never) || int64_t{chooser->person->data[kMotivation]} < int64_t{ttaAutonomyThreshold(e)}) continue;
            if (!vm.mayUseInteraction(*chooser, object.table, e)) continue;
            // A person's own entries are candidates just when flagged for use on oneself.
            if (object.id == chooserId && !(flags & tta_flag::OwnObject)) continue;
            // The lowest set bit is the motive: 0x00A0 gives 5.
            pending.push_back({std::countr_zero(advertised), o, n});
        }
    }
    // Must be stable: it keeps object order and last-to-first entry order within a motive, and
    // that order feeds the ranking of equal scores.
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.motive < b.motive; });
    std::vector<Candidate>& candidates = s.candidates;
    // Objects of one kind share their table: each list of advertisements is scored once.
    // No tree runs in this loop, so the chooser stands as it did for the first score.
    std::vector<std::pair<const std::vector<TtabMotive>*, float>>& scored = s.scored;
    auto baseScoreOf = [&](const std::vector<TtabMotive>* list) {
        // The key is the list's address, so null (no list for the age group) is remembered like
        // any other.
        for (const auto& [known, score] : scored) {
            if (known == list) return score;
        }
        const float score = scorer.score(list);
        if (scored.size() < 64) scored.emplace_back(list, score);
        return score;
    };
    for (const Pending& p : pending) {
        const Collected& object = collected[p.object];
        const TtabEntry& e = object.table.table->entries[p.entry];
        if (vm.interactions.recentFailureRule && recentlyFailed(vm, *chooser->person, object.id, ttaNumber(e))) continue;
        Candidate candidate;
        candidate.objectId = object.id;
        candidate.entry = &e;
        candidate.text = object.table.strings ? object.table.strings->get(ttaTextIndex(e), 35) : std::string();
        candidate.distance = object.distance;
        // Entry and distance must be set by now, as weighted reads both.
        candidate.baseScore = weighted(candidate, baseScoreOf(adList(e, group)));
        candidates.push_back(std::move(candidate));
    }
    std::vector<Ranked>& plain = s.ranked;
    std::vector<Ranked>& offered = s.offered;
    Search search{env::value("QVT_FBA_TRACE"), {}};
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& cand = candidates[i];
        // A check tree run for an earlier candidate may have removed this object or the chooser.
        Object* object = vm.objectById(cand.objectId);
        chooser = vm.objectById(chooserId);
        if (!object || !chooser) continue;
        // Kept as an index because the push_back calls below may move the records.
        const size_t record = decision.considered.size();
        decision.considered.push_back({cand.objectId, cand.text, cand.baseScore, cand.baseScore, 0, 0});
        const uint16_t check = cand.entry->checkTree;
        // Trees with either of these flags run before the ranking, since advertisements they
        // rewrite or strings they add decide the scores. Other trees wait until after the sort and
        // run just as far as needed.
        if (check != 0 && (sideEffectsOf(vm, s, *object, check) & 0x6)) {
            Ads ads = advertisements(*cand.entry, group);
            std::vector<ActionString> strings;
            const bool passed = runCheckTree(vm, chooserId, cand, ads, search, &strings);
            chooser = vm.objectById(chooserId);
            if (!chooser) return Exit::False;
            for (ActionString& offer : strings) {
                // Each offered string is scored by its own advertisements but keeps the
                // candidate's distance and attenuation.
                const float score = weighted(cand, scorer.score(offer.ads));
                // Copies the text; the push_back below moves it away, so this has to come first.
                decision.considered.push_back({cand.objectId, offer.text, cand.baseScore, score, 1, 1});
                if (score >= kMinimumScore) {
                    offered.push_back({i, score, true, decision.considered.size() - 1, std::move(offer.text), offer.args});
                }
            }
            if (passed) {
                const float score = weighted(cand, scorer.score(ads));
                decision.considered[record].finalScore = score;
                decision.considered[record].tested = 1;
                decision.considered[record].passed = 1;
                if (score >= kMinimumScore) plain.push_back({i, score, true, record, {}, {}});
            }
        } else if (cand.baseScore >= kMinimumScore) {
            plain.push_back({i, cand.baseScore, false, record, {}, {}});
        }
    }
    std::vector<Ranked>& ranked = plain;
    // Offered strings follow the plain interactions, which fixes the order the sort starts from.
    ranked.insert(ranked.end(), std::make_move_iterator(offered.begin()), std::make_move_iterator(offered.end()));
    std::vector<uint32_t>& order = s.order;
    order.resize(ranked.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes, highest score first. Closeness is not transitive: 0 equals 0.8e-7 and that
    // equals 1.6e-7, but 0 and 1.6e-7 differ. That breaks the ordering std::sort requires, and the
    // outcome depends on the algorithm, so replacing bsdQsort could change choices.
    bsdQsort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const float x = ranked[a].score;
        const float y = ranked[b].score;
        if (std::fabs(x - y) < kEqualScores) return 0;
        return x > y ? -1 : 1;
    });
    size_t chosen = order.size();
    // Walks from the best score down and stops at the first entry that is already tested or whose
    // check tree passes now.
    for (size_t i = 0; i < order.size(); ++i) {
        Ranked& r = ranked[order[i]];
        if (r.tested) {
            chosen = i;
            break;
        }
        const Candidate& cand = candidates[r.candidate];
        if (!vm.objectById(cand.objectId)) {
            r.score = 0;
            continue;
        }
        Ads ads = advertisements(*cand.entry, group);
        // No list for action strings is given, and what the tree leaves in `ads` is not scored: it
        // confirms the entry but does not move it in the ranking.
        const bool passed = runCheckTree(vm, chooserId, cand, ads, search, nullptr);
        if (!vm.objectById(chooserId)) return Exit::False;
        if (passed) {
            decision.considered[r.considered].tested = 1;
            decision.considered[r.considered].passed = 1;
            chosen = i;
            break;
        }
        r.score = 0;
    }
    chooser = vm.objectById(chooserId);
    if (!chooser) return Exit::False;
    if (chosen == order.size()) {
        report(vm, decision);
        return Exit::False;
    }
    // The reported ranking starts at the choice; entries that failed above it are left out, and
    // those after it may still be untested.
    for (size_t i = chosen; i < order.size(); ++i) {
        const Ranked& r = ranked[order[i]];
        const Candidate& cand = candidates[r.candidate];
        decision.ranked.push_back({cand.objectId, ttaNumber(*cand.entry), r.text.empty() ? cand.text : r.text, r.score,
                                   cand.distance});
    }
    const Ranked& best = ranked[order[chosen]];
    const Candidate& cand = candidates[best.candidate];
    chooser->person->data[kFoundTarget] = cand.objectId;
    chooser->data[kFoundTta] = static_cast<int16_t>(ttaNumber(*cand.entry));
    // Written for a plain interaction too, as zeros and an empty text, so nothing remains from an
    // earlier search's action string.
    chooser->person->foundArgs = best.args;
    chooser->person->foundActionText = best.text;
    c.frame.stackObject = cand.objectId;
    decision.success = 1;
    report(vm, decision);
    return Exit::True;
}

Exit gosubFoundAction(Context& c) {
    VM& vm = c.vm;
    const uint16_t mode = c.operandU16(0);
    if (mode > 3) throw VMError(13, "Gosub Found Action mode " + std::to_string(mode));
    // Modes 1 to 3 are accepted but answer False without calling anything.
    if (mode != 0) return Exit::False;
    const int16_t personId = c.thread.objectId;
    Object* person = vm.objectById(personId);
    if (!person || !person->isPerson()) {
        throw VMError("Gosub Found Action: object " + std::to_string(personId) + " is not a person");
    }
    const int16_t targetId = person->person->data[kFoundTarget];
    // The entry is described again from the stored target and number, so a target that has gone
    // since the search is caught below.
    std::optional<InteractionEntry> found =
        vm.describeInteraction(targetId, static_cast<uint16_t>(person->data[kFoundTta]), 35);
    if (!found || !vm.objectById(targetId)) {
        throw VMError("Last Find Best Action was Not Successful. Quit trying to run gosub.");
    }
    InteractionEntry entry = std::move(*found);
    entry.priority = 20;
    entry.carriedFlag = 1;
    entry.testFlag = 1;
    entry.callerId = personId;
    entry.args = person->person->foundArgs;
    // A non-empty text means an action string was chosen, and its text replaces the table's name.
    if (!person->person->foundActionText.empty()) entry.name = person->person->foundActionText;
    // The tree first: a call that cannot be made leaves the queue as it was.
    Frame& frame = vm.callTreeWithArgs(c.thread, targetId, static_cast<uint16_t>(entry.actionTree), entry.args);
    frame.interactionEnd = 1;
    frame.interactionContinues = 1;
    entry.uniqueId = vm.nextUniqueId();
    PersonRecord& r = *person->person;
    int at = r.activeIndex;
    // The found action takes the place of the active interaction. With activeIndex 1 in a queue of
    // three, entry 1 is erased and the new one inserted at 1, leaving three. With no valid index
    // it goes to the front and the queue grows by one.
    if (at >= 0 && static_cast<size_t>(at) < r.queue.size()) {
        r.queue.erase(r.queue.begin() + at);
    } else {
        at = 0;
    }
    r.queue.insert(r.queue.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(r.queue.size())), std::move(entry));
    r.activeIndex = at;
    r.data[queue_word::Priority] = 20;
    vm.beginInteractionState(*person);
    vm.recordObjectUse(personId, targetId);
    if (Object* again = vm.objectById(personId); again && again->person) {
        // Taken after recordObjectUse, so the mark covers the links as that call leaves them;
        // capped to fit 16 bits.
        again->person->useMark = static_cast<int16_t>(std::min<size_t>(again->person->useLinks.size(), 32767));
        again->refreshCurrentInteraction();
        again->refreshActiveInteractionId();
    }
    return Exit::Pushed;
}

}  // namespace

// Group numbers do not follow stage order: index 0 gives 4, index 2 gives 3. Index 1 shares group
// 0 with every index not listed.
int ageGroupOf(int16_t lifeStage) {
    switch (lifeStageIndex(lifeStage)) {
        case 0: return 4;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 5: return 5;
        default: return 0;
    }
}

uint32_t ageGroupBit(int group) {
    static constexpr uint32_t kBits[6] = {0x40, 0x10, 0x200, 0x800, 0x400, 0x1000};
    return group >= 0 && group < 6 ? kBits[group] : 0;
}

Ads advertisements(const TtabEntry& entry, int ageGroup) {
    Ads ads;
    if (ageGroup < 0 || static_cast<size_t>(ageGroup) >= entry.motives.size()) return ads;
    const std::vector<TtabMotive>& list = entry.motives[static_cast<size_t>(ageGroup)];
    // Stops at 16 motives, like advertisedMotives, so both see the same part of a longer list.
    for (size_t m = 0; m < list.size() && m < 16; ++m) {
        ads.base[m] = static_cast<int16_t>(list[m].z);
        ads.weight[m] = static_cast<int16_t>(list[m].w);
        ads.selector[m] = static_cast<int16_t>(list[m].k);
    }
    return ads;
}

float advertisedValue(const Object& person, const Ads& ads, int motive) {
    const auto m = static_cast<size_t>(motive);
    return advertised(person, ads.base[m], ads.weight[m], static_cast<uint16_t>(ads.selector[m]));
}

float attenuationOf(const TtabEntry& entry) {
    switch (ttaAttenuationCode(entry)) {
        case 0: return ttaAttenuationValue(entry);
        case 2: return 0.1f;
        case 3: return 0.3f;
        case 4: return 0.6f;
        // Code 1 and unknown codes give 0, so distance does not lower the score. By contrast code
        // 3 at distance 10 divides it by 0.3 * 10 + 1 = 4.
        default: return 0.0f;
    }
}

float autonomyDistance(const Object& a, const Object& b) {
    // Objects 3 and 4 apart in x and y and one level apart are at 5 + 10 = 15.
    return std::hypot(a.x - b.x, a.y - b.y) + 10.0f * static_cast<float>(std::abs(levelDifference(a.level, b.level)));
}

// Must run before another search of this person succeeds, because that overwrites the two found
// words read here.
void VM::noteAutonomyResult(Thread& thread, bool result) {
    Object* person = objectById(thread.objectId);
    if (!person || !person->person) return;
    std::vector<RecentAction>& recent = person->person->recent;
    recent.push_back({person->person->data[kFoundTarget], static_cast<uint16_t>(person->data[kFoundTta]),
                      clock.tickCount, !result});
    // Entries are appended, so the first is the oldest. Successes take up room too and can push an
    // old failure out before its ticks have passed.
    if (recent.size() > kRecentActionLimit) recent.erase(recent.begin());
}


void installAutonomyPrimitives(VM& vm) {
    vm.registerPrimitive(3, findBestInteraction);
    vm.registerPrimitive(30, gosubFoundAction);
}

}  // namespace qvt::vm
