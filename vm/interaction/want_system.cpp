/*
 * Keeps each person's wants and fears up to date by walking trees of want nodes against the
 * person's history, ranking what the trees offer and filling a fixed set of slots with the best
 * entries that pass their checks. wantsTick advances the clock, starts persons it meets in the
 * world and calls stepWantRecalc, which does one step of one person's recalculation per call.
 * queueRecalc feeds that work through the pending map, where a lower level clears more slots. The
 * steps pass their state along in WantSystem (current, currentLevel, candidates, checkCache and
 * the before copies), so they must run in order. buildWantSystem sets the system up, and without
 * one the entry points return early.
 */
#include "vm/interaction/want_system.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "vm/primitives/check_trees.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

using wants::Library;
using wants::WantDefinition;
using wants::WantTreeNode;

// An index into the person data words, read through personWord like kAspirationScore below.
constexpr int kAspiration = 46;
constexpr int kAspirationScore = 162;
// The two limits are ten times the int16_t range, since scoreCandidate multiplies a 16-bit score
// word by ten before asking for its level.
constexpr int32_t kScoreMin = -327680;
constexpr int32_t kScoreMax = 327670;
// The levels that belong to the seven entries of a stage's score table. The steps are uneven, 50
// below zero and 25 above it, so both conversions between score and level work segment by segment.
constexpr int kLevelPoints[7] = {-100, -50, 0, 25, 50, 75, 100};
// A work list of history instances past this size stops growing: the chains of one want
// GUID through a tree multiply with every instance of the history.
constexpr size_t kWorkListLimit = 4096;

// Clamps instead of wrapping, so a personal clock that reaches the top of its range stays there
// and does not jump to a negative time.
int32_t saturate32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Null means the stage has no table; both level conversions then answer 0.
const std::array<int32_t, 7>* levelTable(const Library& library, int32_t stage) {
    const auto it = library.tuning.levelScores.find(stage);
    return it == library.tuning.levelScores.end() ? nullptr : &it->second;
}

// Identity leaves out time, score, power, rank and node, so a fresh candidate can equal a want
// that was placed or saved earlier.
bool sameWant(const WantInstance& a, const WantInstance& b) {
    return a.person == b.person && a.wantId == b.wantId && a.subjectType == b.subjectType && a.subject == b.subject &&
           a.value == b.value;
}

// `general` lacks a subject or a value that `specific` has.
bool lessSpecific(const WantInstance& general, const WantInstance& specific) {
    // One missing field is enough, and the remaining field is not compared. A want without a
    // subject is thus less specific than the same want for subject 7, whatever their values are.
    return general.wantId == specific.wantId && general.subjectType == specific.subjectType &&
           ((general.subject == 0 && specific.subject != 0) || (general.value == 0 && specific.value != 0));
}

// An operator code outside the five listed accepts any value.
bool applyOperator(uint8_t op, int32_t value, int32_t operand) {
    switch (op) {
        case wants::integer_operator::Equals: return value == operand;
        case wants::integer_operator::Less: return value < operand;
        case wants::integer_operator::Greater: return value > operand;
        case wants::integer_operator::LessOrEqual: return value <= operand;
        case wants::integer_operator::GreaterOrEqual: return value >= operand;
        default: return true;
    }
}

// The 16-bit category of an object definition (OBJD word 45), or none.
std::optional<uint16_t> categoryOfGuid(VM& vm, uint32_t guid) {
    // A failed read counts as having no category, so one bad resource makes a category pattern
    // fail to match instead of ending the whole walk.
    try {
        const std::optional<ObjdRef> ref = vm.library.findObjdByGuid(guid);
        if (!ref) return std::nullopt;
        const Objd* objd = vm.library.objd(ref->group, ref->instance);
        if (!objd) return std::nullopt;
        return objd->word(45);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whether `instance` fulfils a want pattern: a node (its subject kind, object field and
// integer field) or a held want (its subject kind, subject and value).
bool matchesPattern(VM& vm, const WantDefinition* definition, uint8_t type, int32_t subject, int32_t value,
                    const WantInstance& instance) {
    if (type > 5) return false;
    const auto field = static_cast<uint32_t>(subject);
    switch (type) {
        case wants::subject_kind::Object:
            // A zero field in the pattern stands for any object.
            if (field != 0 && instance.subject != field) return false;
            break;
        case wants::subject_kind::Category:
            if (field != 0) {
                if (instance.subjectType == wants::subject_kind::Category && instance.subject != field) return false;
                // An object instance is compared by the category in its definition. An empty
                // optional differs from every value, so an object without a known category does
                // not match.
                if (instance.subjectType == wants::subject_kind::Object &&
                    categoryOfGuid(vm, instance.subject) != static_cast<uint16_t>(field)) {
                    return false;
                }
            }
            break;
        case wants::subject_kind::Skill:
        case wants::subject_kind::Career: {
            // A skill is compared by its low 16 bits and a career by all 32. Subject 0x00030005
            // therefore matches the skill field 0x0005, but not the career field 0x0005.
            const uint32_t mask = type == wants::subject_kind::Skill ? 0xFFFF : 0xFFFFFFFF;
            if (field != 0 && (instance.subject & mask) != (field & mask)) return false;
            // Skills and careers need the exact value, with 0 accepting any; they return here and
            // do not reach the integer operator of the definition.
            if (value != 0 && instance.value != value) return false;
            return true;
        }
        default: break;
    }
    // The instance's value is the left operand and the pattern's the right: with GreaterOrEqual
    // and a pattern value of 3, an instance value of 5 matches.
    return applyOperator(definition ? definition->integerOperator : 0, instance.value, value);
}

// Uses the node's own fields as the pattern, where wantFulfils uses those of a held want; both
// share matchesPattern, so the two tests follow the same rules.
bool nodeTest(VM& vm, const Library& library, const WantTreeNode& node, const WantInstance& instance) {
    if (instance.wantId != node.wantId) return false;
    return matchesPattern(vm, library.definition(node.wantId), node.subjectType, node.objectField, node.integerField,
                          instance);
}

int32_t nodeScore(const Library& library, const WantTreeNode& node) {
    // The override wins even when it is 0, which is why a separate flag tells whether there is
    // one.
    if (node.hasScoreOverride) return node.scoreOverride;
    const WantDefinition* definition = library.definition(node.wantId);
    return definition ? definition->score : 0;
}

// Builds the want that a node offers. The parent is the fulfilled instance above it in the walk,
// or null for a root, and supplies the subject if the node inherits one.
WantRef candidateOf(const Library& library, int16_t person, int32_t nodeIndex, WantRef parent) {
    const WantTreeNode& node = library.nodes[static_cast<size_t>(nodeIndex)];
    auto c = std::make_shared<WantInstance>();
    c->person = person;
    c->wantId = node.wantId;
    c->subjectType = node.subjectType;
    if (node.inheritSubject) {
        // The search goes from the nearest ancestor upwards and stops at the first one of the same
        // subject kind. If none fits, the subject keeps its default.
        for (const WantInstance* a = parent.get(); a; a = a->parent.get()) {
            if (node.subjectType == wants::subject_kind::Category) {
                if (a->node >= 0 && static_cast<size_t>(a->node) < library.nodes.size() &&
                    library.nodes[static_cast<size_t>(a->node)].subjectType == wants::subject_kind::Category) {
                    // The category is taken from the ancestor's tree node, because the history
                    // instance that fulfilled a category node may name a single object instead.
                    c->subject = static_cast<uint32_t>(library.nodes[static_cast<size_t>(a->node)].objectField);
                    break;
                }
            } else if (a->subjectType == node.subjectType) {
                c->subject = a->subject;
                break;
            }
        }
    }
    // A subject given by the node itself replaces an inherited one, so this has to come after the
    // search.
    if (node.objectField != 0) {
        c->subject = node.subjectType == wants::subject_kind::Skill ? static_cast<uint16_t>(node.objectField)
                                                                      : static_cast<uint32_t>(node.objectField);
    }
    if (node.integerField != 0) c->value = static_cast<int16_t>(node.integerField);
    c->score = nodeScore(library, node);
    const WantDefinition* definition = library.definition(node.wantId);
    c->power = definition ? definition->influence : 0;
    c->node = nodeIndex;
    // The candidate shares ownership of its parent, so the whole chain stays alive for the later
    // scoring step.
    c->parent = std::move(parent);
    return c;
}

// A history instance as a step of the walk through the tree.
WantRef workCopy(const Library& library, const WantInstance& instance, int32_t nodeIndex, WantRef parent) {
    // The walk writes its own node, parent and score, so it works on a copy and leaves the history
    // entry as it is. One history instance can stand at several nodes at once this way.
    auto copy = std::make_shared<WantInstance>(instance);
    copy->node = nodeIndex;
    copy->parent = std::move(parent);
    copy->flags = 0;
    copy->rank = 0;
    copy->score = nodeScore(library, library.nodes[static_cast<size_t>(nodeIndex)]);
    return copy;
}

// The pointers refer to instances owned by the record's history and are valid as long as those
// entries stay there. Excluded instances are passed over as if they had not happened.
std::vector<const WantInstance*> fulfilled(VM& vm, const Library& library, const PersonWants& record,
                                           const WantTreeNode& node) {
    std::vector<const WantInstance*> out;
    const auto it = record.history.find(node.wantId);
    if (it == record.history.end()) return out;
    for (const WantRef& instance : it->second) {
        if (!(instance->flags & want_flag::Excluded) && nodeTest(vm, library, node, *instance)) {
            out.push_back(instance.get());
        }
    }
    return out;
}

// Walks each tree from its root through the nodes the history has fulfilled and offers the visible
// nodes at the edge of that path. A child may be offered once for each fulfilled parent instance,
// so the list can hold the same want several times; place sorts that out.
void collectCandidates(VM& vm, WantSystem& ws, PersonWants& record) {
    const Library& library = *ws.library;
    ws.candidates.clear();
    // The clock is synced first, so the lifetimes below are measured up to now and not up to the
    // last time the record was touched.
    const int64_t now = ws.syncClock(record);
    for (const int32_t rootIndex : library.treeRoots) {
        const WantTreeNode& root = library.nodes[static_cast<size_t>(rootIndex)];
        const std::vector<const WantInstance*> done = fulfilled(vm, library, record, root);
        // A root is offered until it has been fulfilled, or again and again if it regenerates.
        if ((done.empty() || root.regeneration) && root.visible) {
            ws.candidates.push_back(candidateOf(library, ws.current, rootIndex, nullptr));
        }
        std::vector<WantRef> work;
        for (const WantInstance* instance : done) work.push_back(workCopy(library, *instance, rootIndex, nullptr));
        // The list grows inside this loop, so it is walked by index, and the parent is held as a
        // WantRef of its own: a reference into the vector could dangle after a push_back.
        for (size_t w = 0; w < work.size(); ++w) {
            const WantRef parent = work[w];
            for (const int32_t childIndex : library.nodes[static_cast<size_t>(parent->node)].children) {
                const WantTreeNode& child = library.nodes[static_cast<size_t>(childIndex)];
                // Built before the history is searched, since its subject, perhaps inherited,
                // decides which fulfilments belong to this chain.
                const WantRef subjectOf = candidateOf(library, ws.current, childIndex, parent);
                bool found = false;
                for (const WantInstance* instance : fulfilled(vm, library, record, child)) {
                    // An instance without a subject counts just for an object want. Otherwise it
                    // is dropped when both are of the same kind, the candidate has a subject and
                    // the two differ: if the chain is about object 7, a fulfilment with object 9
                    // does not continue it.
                    const bool kept = instance->subject == 0
                                          ? subjectOf->subjectType == wants::subject_kind::Object
                                          : instance->subjectType != subjectOf->subjectType || subjectOf->subject == 0 ||
                                                subjectOf->subject == instance->subject;
                    if (!kept) continue;
                    const int64_t d = static_cast<int64_t>(instance->time) - parent->time;
                    // The child must be fulfilled after its parent and within its lifetime, where
                    // 0 or less means no limit. With a parent time of 100 and a lifetime of 10,
                    // times 101 to 109 count and 110 does not.
                    if (d > 0 && (child.lifetime <= 0 || d < child.lifetime)) {
                        // Set before the limit is tested, so a full work list stops the walk from
                        // going deeper but does not make a fulfilled child look open.
                        found = true;
                        if (work.size() < kWorkListLimit) work.push_back(workCopy(library, *instance, childIndex, parent));
                    }
                }
                if (found && !child.regeneration) continue;
                const int64_t since = now - static_cast<int64_t>(parent->time);
                // An open child is offered while the time since its parent is still inside the
                // child's lifetime; after that this branch offers nothing.
                if (since >= 0 && (child.lifetime <= 0 || since < child.lifetime) && child.visible) {
                    ws.candidates.push_back(subjectOf);
                }
            }
        }
    }
}

// Range factor of the scoring: 0..1 across (min, max), reversed when max < min.
float rangeFactor(int32_t min, int32_t max, float v) {
    // For the range 0 to 100 the value 25 gives 0.25, and for the reversed range 100 to 0 it gives
    // 0.75. Equal limits give 1 at that value, which also avoids a division by zero.
    if (min <= max) {
        if (v < static_cast<float>(min)) return 0;
        if (v > static_cast<float>(max)) return 1;
        return min == max ? 1.0f : (v - static_cast<float>(min)) / static_cast<float>(max - min);
    }
    if (v < static_cast<float>(max)) return 1;
    if (v > static_cast<float>(min)) return 0;
    return 1.0f - (v - static_cast<float>(max)) / static_cast<float>(min - max);
}

// The personality of a trait id (1-4, 7-12): its person-data word, inverted for even ids.
std::optional<float> traitFactor(const int16_t* data, int32_t trait) {
    // Two neighbouring ids share one word: 1 and 2 read word 2, 7 and 8 read word 5. With 750 in
    // word 5, trait 7 gives 0.5 and trait 8 gives -0.5, clamped to 0; a word of 500 gives 0 for
    // both.
    if (trait < 1 || trait > 12 || trait == 5 || trait == 6) return std::nullopt;
    const float v = personWord(data, 2 + (trait - 1) / 2);
    const float f = trait % 2 == 0 ? (500.0f - v) / 500.0f : (v - 500.0f) / 500.0f;
    return std::clamp(f, 0.0f, 1.0f);
}

// The rank is a point between the node's minScore and maxScore, set by the weighted average of the
// factors, times a factor for the age of the parent. A result of 0 keeps the candidate out of the
// slots.
float scoreCandidate(VM& vm, const WantSystem& ws, const PersonWants& record, const WantInstance& c) {
    const Library& library = *ws.library;
    const WantDefinition* definition = library.definition(c.wantId);
    if (!definition || c.node < 0 || static_cast<size_t>(c.node) >= library.nodes.size()) return 0;
    const WantTreeNode& node = library.nodes[static_cast<size_t>(c.node)];
    float time = 1;
    // Root candidates have no parent and keep the full time factor.
    if (c.parent && c.parent->time != 0) {
        const int64_t life = node.lifetime;
        const int64_t frequency = node.adFrequency;
        const int64_t d = static_cast<int64_t>(record.personalClock) - static_cast<int64_t>(c.parent->time);
        if (life > 0 && d > life) {
            time = 0;
        } else if (frequency >= 1) {
            // The factor falls over each period and then starts again at 1. With a frequency of 10
            // and 13 units since the parent, 3 units of the second period are gone and the factor
            // is 0.7.
            time = static_cast<float>(std::max<int64_t>(0, frequency - d % frequency)) / static_cast<float>(frequency);
        } else if (life >= 1) {
            // Without a frequency the factor fades once over the lifetime: 5 units into a lifetime
            // of 20 gives 0.75.
            time = static_cast<float>(std::max<int64_t>(0, life - d)) / static_cast<float>(life);
        }
    }
    // This can be null for an unknown neighbor id; personWord then reads every word as 0, so the
    // factors can still be worked out.
    int16_t* data = taviPersonData(vm, c.person);
    const Object* person = vm.personByNeighborId(c.person);
    const int32_t stage = wants::lifeStageFromAge(personWord(data, person::LifeStage));
    // An empty entry means that no factor was worked out. It counts as 0 in the blend while its
    // weight still counts in the divisor, and it fails a superZero test.
    std::array<std::optional<float>, wants::kAdKindCount> factor;
    const auto contains = [](const std::vector<int32_t>& list, int32_t v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    using namespace wants::ad_kind;
    factor[Age] = contains(node.ageValues, stage) ? 1.0f : 0.0f;
    const int16_t aspiration = personWord(data, kAspiration);
    factor[Aspiration] = aspiration != 0 && contains(node.aspirationValues, aspiration) ? 1.0f : 0.0f;
    factor[Mood] = 0.0f;
    if (node.weight[Personality] >= 1 || node.superZero[Personality]) {
        if ((node.moodMin != 0 || node.moodMax != 0) && person) {
            factor[Personality] = rangeFactor(node.moodMin, node.moodMax, std::trunc(person->motiveAsFloat(3)));
        }
        if (data) {
            float sum = 0;
            int count = 0;
            for (const int32_t trait : node.personalityValues) {
                // Ids that traitFactor rejects are left out of the average instead of pulling it
                // down. Factors of 0.4 and 1.0 beside one rejected id give 0.7.
                if (const std::optional<float> f = traitFactor(data, trait)) sum += *f, ++count;
            }
            factor[Personality] = count ? sum / static_cast<float>(count) : 0.0f;
        }
    }
    if (c.subjectType == wants::subject_kind::Tavi) {
        const RelationshipPair key{{1, c.person}, {1, static_cast<int16_t>(c.subject)}};
        const auto it = vm.relationships.find(key);
        // A relationship that is absent or holds fewer than three values counts as 0, and that 0
        // is then placed in the node's range like any other value.
        const float v = it != vm.relationships.end() && it->second.size() > 2 ? it->second[2] : 0;
        factor[Relationship] = rangeFactor(node.relationshipMin, node.relationshipMax, v);
    } else {
        factor[Relationship] = 0.0f;
    }
    factor[AspirationScore] =
        rangeFactor(node.aspirationScoreMin, node.aspirationScoreMax,
                    static_cast<float>(aspirationLevel(library, stage, personWord(data, kAspirationScore) * 10)));
    // The index is one-based, so 1 reads word 0. An index outside the range leaves the factor
    // empty.
    if (node.personDataIndex >= 1 && node.personDataIndex <= 204) {
        factor[PersonData] = rangeFactor(node.personDataMin, node.personDataMax,
                                         personWord(data, node.personDataIndex - 1));
    }
    int64_t weights = 0;
    for (int k = 0; k < wants::kAdKindCount; ++k) {
        weights += node.weight[static_cast<size_t>(k)];
        // superZero makes a factor a condition: if it is absent or 0, the whole rank is 0, however
        // good the other factors are.
        if (k != Mood && node.superZero[static_cast<size_t>(k)] &&
            (!factor[static_cast<size_t>(k)] || *factor[static_cast<size_t>(k)] <= 0)) {
            return 0;
        }
    }
    // A node without weights keeps a blend of 1 and so gets its maxScore.
    float blend = 1;
    if (weights >= 1) {
        int64_t sum = 0;
        for (int k = 0; k < wants::kAdKindCount; ++k) {
            // The running sum is cut to a whole number after each kind. Two kinds of weight 3 and
            // factor 0.5 give 1 and then 2, not 3, so the blend is 2/6.
            sum = static_cast<int64_t>(static_cast<double>(sum) +
                                       static_cast<double>(node.weight[static_cast<size_t>(k)]) *
                                           factor[static_cast<size_t>(k)].value_or(0.0f));
        }
        blend = static_cast<float>(static_cast<double>(sum) / static_cast<double>(weights));
    }
    // With minScore 10, maxScore 50 and a blend of 0.25 the base is 20. The 64-bit subtraction
    // keeps limits that lie far apart from overflowing.
    const double base = node.minScore + static_cast<double>(int64_t{node.maxScore} - node.minScore) * blend;
    return static_cast<float>(base * time);
}

// Runs the check tree of an instance at most once per pass, since a candidate and a held slot may
// ask for it again. A want passes if checks are off, it has no check tree or there is no
// controller.
bool runCheck(VM& vm, WantSystem& ws, const WantRef& instance) {
    if (const auto it = ws.checkCache.find(instance); it != ws.checkCache.end()) return it->second;
    bool ok = true;
    const WantDefinition* definition = ws.library->definition(instance->wantId);
    Object* controller = wantController(vm);
    if (!ws.checksOff && definition && !definition->checkTree.empty() && controller) {
        const std::array<int16_t, 8> args = checkTreeArguments(*instance);
        const WantTreeResult result = runWantTree(vm, *controller, definition->checkTree, args);
        // A tree name that is not found leaves the want passing, while a tree that throws comes
        // back valid with the value false and fails it.
        if (result.valid) ok = result.value;
    }
    instance->flags = static_cast<uint8_t>((instance->flags & ~want_flag::Passed) | want_flag::Checked |
                                           (ok ? want_flag::Passed : 0));
    ws.checkCache.emplace(instance, ok);
    return ok;
}

// Empties slots before new candidates are placed. Locked wants stay in either case; with reset
// every other slot is cleared, without it just those whose check now fails.
template <size_t N>
void purge(VM& vm, WantSystem& ws, Slots<N>& slots, bool reset) {
    for (WantRef& slot : slots) {
        if (!slot || (slot->flags & want_flag::Locked)) continue;
        if (reset || !runCheck(vm, ws, slot)) slot.reset();
    }
}

// Returns -1 for a full list. The callers use the result as an index straight away, so they must
// know that a slot is free.
template <size_t N>
int firstEmpty(const Slots<N>& slots) {
    for (size_t i = 0; i < N; ++i) {
        if (!slots[i]) return static_cast<int>(i);
    }
    return -1;
}

// Tries to give one candidate a slot. Candidates must come in falling rank, because the first ones
// to pass take the room. Until the list closes, `filled` equals the number of occupied slots, and
// replacing a held want leaves it unchanged.
template <size_t N>
void place(VM& vm, WantSystem& ws, Slots<N>& slots, const Slots<N>& saved, size_t& filled, const WantRef& c) {
    const Library& library = *ws.library;
    // A count above N marks the list as closed, after which lower-ranked candidates may not even
    // replace a held want.
    if (filled > N) return;
    for (const WantRef& slot : slots) {
        // The list already holds a more specific form of this want, so the general one is dropped.
        if (slot && lessSpecific(*c, *slot)) return;
    }
    int same = -1;
    for (size_t i = 0; i < N && same < 0; ++i) {
        if (slots[i] && sameWant(*slots[i], *c)) same = static_cast<int>(i);
    }
    // The check runs before the test for room, so a want that fails it does not close the list.
    const bool ok = runCheck(vm, ws, c);
    if (ok) {
        int target = same;
        for (size_t i = 0; i < N && target < 0; ++i) {
            // Without an identical want, the first held want that this candidate would fulfil is
            // taken as its place, so both do not sit side by side.
            if (slots[i] && wantFulfils(vm, library, *slots[i], *c)) target = static_cast<int>(i);
        }
        if (target >= 0) {
            WantRef& held = slots[static_cast<size_t>(target)];
            // Node indexes are comparable within one tree only, hence the test of treeId.
            const bool earlierInTree = held->node >= 0 && c->node >= 0 && held->node < c->node &&
                                       library.nodes[static_cast<size_t>(held->node)].treeId ==
                                           library.nodes[static_cast<size_t>(c->node)].treeId;
            // The candidate takes over the slot if it is more specific or comes later in the same
            // tree. Otherwise, or if the slot is locked, the held want stays and the candidate is
            // dropped.
            if ((lessSpecific(*held, *c) || earlierInTree) && !(held->flags & want_flag::Locked)) held = c;
            return;
        }
    }
    if (same >= 0 || !ok) return;
    if (filled >= N) {
        // The first new want that passes but finds no room closes the list: with 4 slots, `filled`
        // goes from 4 to 5.
        filled = N + 1;
        return;
    }
    for (size_t j = 0; j < N; ++j) {
        const WantRef& old = saved[j];
        // A want that was held before the reset returns to its old position, provided its score
        // and power are unchanged, so wants do not move about on each recalculation.
        if (!old || !sameWant(*old, *c) || old->score != c->score || old->power != c->power) continue;
        // A want placed there earlier in this pass makes way for it. There is a free slot, since
        // `filled` is still below N.
        if (slots[j]) slots[static_cast<size_t>(firstEmpty(slots))] = std::move(slots[j]);
        // The earlier instance goes back, not the candidate, so the fields it had before the reset
        // are kept.
        slots[j] = old;
        ++filled;
        return;
    }
    slots[static_cast<size_t>(firstEmpty(slots))] = c;
    ++filled;
}

template <size_t N>
size_t filledCount(const Slots<N>& slots) {
    return static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](const WantRef& s) { return s != nullptr; }));
}

// Compares slot by slot and ignores a new instance of the same want. A replaced want logs just the
// Entered event of its successor, and Left is logged when the slot ends up empty.
template <size_t N>
void logSlotChanges(VM& vm, WantSystem& ws, const Slots<N>& before, const Slots<N>& after, uint8_t list) {
    for (size_t i = 0; i < N; ++i) {
        if (before[i] == after[i] || (before[i] && after[i] && sameWant(*before[i], *after[i]))) continue;
        if (!after[i]) {
            logWantEvent(vm, ws, wantEventOf(want_event::Left, *before[i], static_cast<int32_t>(i), list));
        } else {
            logWantEvent(vm, ws, wantEventOf(want_event::Entered, *after[i], static_cast<int32_t>(i), list));
        }
    }
}

void startTavi(VM& vm, WantSystem& ws, int16_t id, PersonWants& record) {
    record.started = true;
    // Time that passed before the person was first met is not added to the personal clock.
    record.clockMark = ws.clock;
    // Level 3 resets neither list, so slots loaded from a package survive if their checks pass.
    queueRecalc(vm, id, 3);
    // One instance that is not excluded is enough; without this test a person with a loaded
    // history would get a second entry.
    if (const auto it = record.history.find(kLifetimeWantGuid); it != record.history.end()) {
        for (const WantRef& instance : it->second) {
            if (!(instance->flags & want_flag::Excluded)) return;
        }
    }
    auto instance = std::make_shared<WantInstance>();
    instance->person = id;
    instance->wantId = kLifetimeWantGuid;
    if (const WantDefinition* definition = ws.library->definition(kLifetimeWantGuid)) {
        instance->score = definition->score;
        instance->power = definition->influence;
    }
    ws.addToHistory(record, std::move(instance));
}

WantRef fromStored(const wants::SwafInstance& stored) {
    auto instance = std::make_shared<WantInstance>();
    // Copies the stored base part; the fields that WantInstance adds keep their defaults.
    static_cast<wants::SwafInstance&>(*instance) = stored;
    return instance;
}

// Stored entries beyond the N slots are dropped, and slots without an entry stay empty.
template <size_t N>
void fillSlots(Slots<N>& slots, const std::vector<wants::SwafInstance>& stored) {
    for (size_t i = 0; i < N && i < stored.size(); ++i) slots[i] = fromStored(stored[i]);
}

PersonWants recordFromSwaf(const WantSystem& ws, wants::SwafRecord read) {
    PersonWants record;
    fillSlots(record.wants, read.wants);
    fillSlots(record.fears, read.fears);
    // The saved lists share their instances with the slots; they are what place looks through to
    // restore positions.
    record.savedWants = record.wants;
    record.savedFears = record.fears;
    record.clockMark = ws.clock;
    record.personalClock = static_cast<int32_t>(read.personalClock);
    record.level = static_cast<int32_t>(read.level);
    for (const wants::SwafHistoryGroup& group : read.history) {
        std::vector<WantRef>& list = record.history[group.wantId];
        for (const wants::SwafInstance& stored : group.instances) list.push_back(fromStored(stored));
    }
    // Moved last, because the slots, the clock and the history above are read from it.
    record.readRecord = std::move(read);
    return record;
}

void readSavedWants(WantSystem& ws, const std::filesystem::path& lotPackage) {
    std::error_code error;
    const bool exists = std::filesystem::exists(lotPackage, error);
    // A package that does not exist just means no saved wants, but a failure to find out is thrown
    // to the caller.
    if (error) throw std::filesystem::filesystem_error("exists", lotPackage, error);
    if (!exists) return;
    DbpfPackage package(lotPackage);
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != wants::kSwafType) continue;
        // The low 16 bits of the instance number are the neighbor id. If two entries give the same
        // id, the later one replaces the earlier.
        const auto id = static_cast<int16_t>(entry.instance & 0xFFFF);
        try {
            ws.persons.insert_or_assign(id, recordFromSwaf(ws, wants::readSwaf(package.read(entry))));
        } catch (const std::exception& e) {
            const std::string key = "SWAF " + std::to_string(id);
            ws.addError(key + ": " + e.what());
            reportOnce("SWAF", key, e.what());
        }
    }
}

}  // namespace

PersonWants& WantSystem::personRecord(int16_t id) {
    auto [it, added] = persons.try_emplace(id);
    // A new record starts at the current clock. Created at clock 500 with a mark of 0, it would
    // age by 500 at its first sync.
    if (added) it->second.clockMark = clock;
    return it->second;
}

// Gives null for an unknown id, where personRecord would create a record.
PersonWants* WantSystem::find(int16_t id) {
    const auto it = persons.find(id);
    return it == persons.end() ? nullptr : &it->second;
}

// Uses the held want as the pattern, so a held want without a subject is fulfilled by an instance
// that names one, provided the value test passes too.
bool wantFulfils(VM& vm, const Library& library, const WantInstance& held, const WantInstance& instance) {
    if (held.person != instance.person || held.wantId != instance.wantId) return false;
    return matchesPattern(vm, library.definition(held.wantId), held.subjectType, static_cast<int32_t>(held.subject),
                          held.value, instance);
}

// Stamps the event with the machine's tick count, not the personal clock, and drops the oldest
// events to stay within the limit.
void logWantEvent(VM& vm, WantSystem& ws, WantEvent event) {
    event.time = vm.clock.tickCount;
    while (ws.events.size() >= kWantEventLimit) ws.events.pop_front();
    ws.events.push_back(event);
}

// The time is left for logWantEvent to set.
WantEvent wantEventOf(uint8_t kind, const WantInstance& instance, int32_t slot, uint8_t list) {
    WantEvent e;
    e.kind = kind;
    e.person = instance.person;
    e.wantId = instance.wantId;
    e.subjectType = instance.subjectType;
    e.subject = instance.subject;
    e.value = instance.value;
    e.slot = slot;
    e.list = list;
    e.score = instance.score;
    e.second = instance.power;
    return e;
}

const PersonWants* WantSystem::find(int16_t id) const {
    const auto it = persons.find(id);
    return it == persons.end() ? nullptr : &it->second;
}

// Adds the time since the last sync, so a second call at the same clock adds nothing. With a
// personal clock of 100, a mark of 40 and a clock of 46 it becomes 106; a mark ahead of the clock
// adds 0.
int32_t WantSystem::syncClock(PersonWants& record) {
    record.personalClock = saturate32(int64_t{record.personalClock} + std::max<int64_t>(0, int64_t{clock} - record.clockMark));
    record.clockMark = clock;
    return record.personalClock;
}

void WantSystem::addToHistory(PersonWants& record, WantRef instance) {
    // A time of 0 asks for the current personal time. A later time than the clock moves the clock
    // forward instead, so that the entry does not lie in the person's future.
    if (instance->time == 0) {
        instance->time = static_cast<uint32_t>(syncClock(record));
    } else if (static_cast<int64_t>(instance->time) > record.personalClock) {
        record.personalClock = saturate32(instance->time);
    }
    record.history[instance->wantId].push_back(std::move(instance));
}

// Drops the oldest messages first, so a fault that keeps repeating cannot make the list grow
// without end.
void WantSystem::addError(std::string message) {
    while (errors.size() >= kWantErrorLimit) errors.pop_front();
    errors.push_back(std::move(message));
}

// Null data and indexes outside the 170 words read as 0, so callers need no test of their own.
int16_t personWord(const int16_t* data, int n) { return data && n >= 0 && n < 170 ? data[n] : 0; }

// A person present in the world comes before the neighborhood record. The pointer leads into that
// object or record and must not be kept beyond its life.
int16_t* taviPersonData(VM& vm, int16_t neighborId) {
    if (Object* person = vm.personByNeighborId(neighborId)) return person->person->data.data();
    const auto it = vm.neighborhood.neighbors.find(neighborId);
    return it == vm.neighborhood.neighbors.end() ? nullptr : it->second.personData.data();
}

// Interpolates between the table entries around the score. With entries -1000, -500, 0, 100, 200,
// 300, 400 a score of 150 lies in segment 3, halfway from level 25 to 50, and 37.5 is rounded to
// 38.
int aspirationLevel(const Library& library, int32_t stage, int32_t score) {
    const std::array<int32_t, 7>* t = levelTable(library, stage);
    if (!t) return 0;
    const int64_t s = std::clamp(score, kScoreMin, kScoreMax);
    // Scores at or above entry 5 are not caught by the loop and use this last segment.
    size_t k = 5;
    for (size_t i = 1; i <= 5; ++i) {
        if (s < (*t)[i]) {
            k = i - 1;
            break;
        }
    }
    const int64_t width = int64_t{(*t)[k + 1]} - (*t)[k];
    // Levels a document leaves out read 0, so a segment can be empty or reversed.
    const double fraction = width <= 0 ? 0.0 : std::clamp(static_cast<double>(s - (*t)[k]) / static_cast<double>(width), 0.0, 1.0);
    const double level = kLevelPoints[k] + (kLevelPoints[k + 1] - kLevelPoints[k]) * fraction;
    return std::clamp(static_cast<int>(std::lround(level)), -100, 100);
}

// The way back from a level to a score. With the table entries 100 and 200 for the levels 25 and
// 50, level 38 gives 100 + 100 * 13/25 = 152; rounding means that a score does not always survive
// the round trip.
int32_t aspirationScoreOfLevel(const Library& library, int32_t stage, int level) {
    const std::array<int32_t, 7>* t = levelTable(library, stage);
    if (!t) return 0;
    const int l = std::clamp(level, -100, 100);
    const size_t k = l < -50 ? 0 : l < 0 ? 1 : l < 25 ? 2 : l < 50 ? 3 : l < 75 ? 4 : 5;
    const double fraction = static_cast<double>(l - kLevelPoints[k]) / (kLevelPoints[k + 1] - kLevelPoints[k]);
    const double x = (*t)[k] + (static_cast<double>((*t)[k + 1]) - (*t)[k]) * fraction;
    const int64_t rounded = std::llround(x);
    // Written with min and max because std::clamp requires ordered limits, and a table with
    // left-out levels may have its first entry above its last.
    const int64_t clamped = std::max<int64_t>((*t)[0], std::min<int64_t>(rounded, (*t)[6]));
    return static_cast<int32_t>(std::clamp<int64_t>(clamped, kScoreMin, kScoreMax));
}

// The words are 16 bits wide, so the want id and a wide subject are split into halves. Object
// subject 0x00123456 fills words 4 and 5 with 0x3456 and 0x0012 and repeats 0x0012 in word 6; Tavi
// subject 7 puts 7 in words 3 and 6 and 0 in words 4 and 5.
std::array<int16_t, 8> checkTreeArguments(const WantInstance& i) {
    namespace kind = wants::subject_kind;
    const auto low = static_cast<int16_t>(i.subject & 0xFFFF);
    const auto high = static_cast<int16_t>(i.subject >> 16);
    const bool split = i.subjectType == kind::Object || i.subjectType == kind::Career;
    return {i.person,
            static_cast<int16_t>(i.wantId & 0xFFFF),
            static_cast<int16_t>(i.wantId >> 16),
            i.subjectType == kind::Tavi ? low : int16_t{0},
            split ? low : int16_t{0},
            split ? high : int16_t{0},
            i.subjectType == kind::Tavi || i.subjectType == kind::Skill ? low : high,
            i.value};
}

// The check trees run on this object. Without it runCheck lets wants pass.
Object* wantController(VM& vm) {
    for (const auto& [id, object] : vm.objects) {
        if (object->guid() == kWantControllerGuid) return object.get();
    }
    return nullptr;
}

// Queues a person, keeping the lowest level asked for: 3 followed by 1 gives 1, and a later 2
// changes nothing.
void queueRecalc(VM& vm, int16_t id, int level) {
    WantSystem* ws = vm.wantSystem();
    if (!ws || id == 0) return;
    PersonWants& record = ws->personRecord(id);
    const auto [it, added] = ws->pending.try_emplace(id, level);
    // Must be worked out before the level is overwritten in the next line.
    const bool lowered = added || level < it->second;
    if (!added && level < it->second) it->second = level;
    // Levels below 2 will clear the wants and fears, so the slots are kept now for place to
    // restore. Asking again at the same level does not overwrite that copy.
    if (lowered && level < 2) {
        record.savedWants = record.wants;
        record.savedFears = record.fears;
    }
}

// Does one step per call, so a person takes five calls, spreading the work over ticks.
void stepWantRecalc(VM& vm) {
    WantSystem* ws = vm.wantSystem();
    if (!ws) return;
    switch (ws->step) {
        case 0: {
            if (ws->pending.empty()) return;
            auto chosen = ws->pending.begin();
            // The selected person goes first if queued; otherwise the first entry of the map is
            // taken.
            if (const Object* selected = vm.objectById(vm.selectedObject); selected && selected->isPerson()) {
                if (const auto it = ws->pending.find(selected->person->data[person::NeighborId]); it != ws->pending.end()) {
                    chosen = it;
                }
            }
            ws->current = chosen->first;
            ws->currentLevel = chosen->second;
            // Removed at the start, so a request that arrives during the remaining steps is queued
            // as a new one and not lost.
            ws->pending.erase(chosen);
            const PersonWants& record = ws->personRecord(ws->current);
            // Copies for the last step, which logs what changed.
            ws->beforeWants = record.wants;
            ws->beforeFears = record.fears;
            break;
        }
        case 1: collectCandidates(vm, *ws, ws->personRecord(ws->current)); break;
        case 2: {
            const PersonWants& record = ws->personRecord(ws->current);
            for (const WantRef& c : ws->candidates) c->rank = scoreCandidate(vm, *ws, record, *c);
            // The stable sort keeps candidates of equal rank in the order the trees offered them.
            std::stable_sort(ws->candidates.begin(), ws->candidates.end(),
                             [](const WantRef& a, const WantRef& b) { return a->rank > b->rank; });
            break;
        }
        case 3: {
            PersonWants& record = ws->personRecord(ws->current);
            // Levels 0 and 1 reset both lists, level 2 resets the fears alone, and from 3 up slots
            // are emptied just by a failed check.
            purge(vm, *ws, record.wants, ws->currentLevel < 2);
            purge(vm, *ws, record.fears, ws->currentLevel < 3);
            // Counted after the purge, since place relies on these numbers matching the occupied
            // slots.
            size_t wantsFilled = filledCount(record.wants);
            size_t fearsFilled = filledCount(record.fears);
            for (const WantRef& c : ws->candidates) {
                // Written this way round so that a rank that is not a number is skipped as well.
                if (!(c->rank > 0)) continue;
                c->flags = static_cast<uint8_t>(c->flags & ~want_flag::Checked);
                const WantDefinition* definition = ws->library->definition(c->wantId);
                // The definition's score picks the list, not the candidate's, so a score override
                // on the node does not turn a want into a fear.
                if (definition && definition->score < 0) {
                    place(vm, *ws, record.fears, record.savedFears, fearsFilled, c);
                } else {
                    place(vm, *ws, record.wants, record.savedWants, wantsFilled, c);
                }
            }
            // Results hold for one pass; the next one must run its check trees against the state
            // of that time.
            ws->checkCache.clear();
            break;
        }
        default: {
            const PersonWants& record = ws->personRecord(ws->current);
            logSlotChanges(vm, *ws, ws->beforeWants, record.wants, 0);
            logSlotChanges(vm, *ws, ws->beforeFears, record.fears, 1);
            ws->candidates.clear();
            ws->current = 0;
            ws->step = 0;
            // Returns without the increment below, so the next call starts at step 0.
            return;
        }
    }
    ++ws->step;
}

void wantsTick(VM& vm) {
    WantSystem* ws = vm.wantSystem();
    if (!ws) return;
    ws->clock += 2;
    if (ws->clock > 0x3FFFFFFF) {
        // Before the clock wraps, the elapsed time of every record is booked, and then clock and
        // marks go to 0 together. Without this order the time since each mark would be lost.
        for (auto& [id, record] : ws->persons) ws->syncClock(record);
        ws->clock = 0;
        for (auto& [id, record] : ws->persons) record.clockMark = 0;
    }
    // The ids are gathered first and the records worked on afterwards, outside the walk over the
    // objects.
    std::vector<int16_t> met;
    for (const auto& [id, object] : vm.objects) {
        if (!object->isPerson() || !(object->x >= 0) || !(object->y >= 0)) continue;
        const int16_t neighbor = object->person->data[person::NeighborId];
        // Objects with a negative coordinate were passed over above, and ids without a
        // neighborhood entry are left out here.
        if (neighbor > 0 && vm.neighborhood.neighbors.count(neighbor)) met.push_back(neighbor);
    }
    for (const int16_t neighbor : met) {
        PersonWants& record = ws->personRecord(neighbor);
        if (!record.started) startTavi(vm, *ws, neighbor, record);
    }
    // Comes after the starts, so a person met on this tick can already be taken from the queue.
    stepWantRecalc(vm);
}

// Runs a named tree for one tick on the controller. `valid` is false just when the name is
// unknown; an exception is reported and gives a valid result with the value false.
WantTreeResult runWantTree(VM& vm, Object& controller, const std::string& treeName, std::span<const int16_t> args) {
    WantTreeResult result;
    const std::optional<uint16_t> tree = vm.library.treeByName(kWantTreeGroup, treeName);
    if (!tree) return result;
    result.valid = true;
    // The controller takes on the want tree group for the run, so its own groups are kept to be
    // put back after a normal return or an exception.
    const uint32_t group = controller.group;
    const uint32_t semiGlobal = controller.semiGlobalGroup;
    controller.group = kWantTreeGroup;
    controller.semiGlobalGroup = vm.library.semiGlobalGroup(kWantTreeGroup);
    try {
        std::array<int16_t, 8> temps{};
        result.value = runOneTickTree(vm, temps, controller.id, controller.id, controller.id, *tree, args, 0) != 0;
        result.output = temps[0];
    } catch (const std::exception& e) {
        result.value = false;
        if (WantSystem* ws = vm.wantSystem()) ws->addError(treeName + ": " + e.what());
        reportOnce("want check tree", treeName, e.what());
    }
    if (Object* same = vm.objectById(controller.id); same == &controller) {
        controller.group = group;
        controller.semiGlobalGroup = semiGlobal;
    }
    return result;
}


// Null means either that there is no want system or that this person has no record.
const PersonWants* VM::personWants(int16_t neighborId) const {
    return wants ? wants->find(neighborId) : nullptr;
}

void buildWantSystem(VM& vm, const std::filesystem::path& lotPackage) {
    // The old system goes first, so each early return below leaves the machine without wants.
    vm.wants.reset();
    if (!vm.library.index()) return;
    auto library = std::make_shared<const Library>(wants::loadLibrary(*vm.library.index()));
    if (library->empty()) return;
    auto ws = std::make_shared<WantSystem>(std::move(library));
    if (!lotPackage.empty()) readSavedWants(*ws, lotPackage);
    // Handed over after the saved records are read; if reading throws, no half-filled system is
    // left behind.
    vm.wants = std::move(ws);
}

}  // namespace qvt::vm
