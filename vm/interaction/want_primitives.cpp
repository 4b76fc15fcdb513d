// How behaviour trees reach the want system: Want Satisfy (opcode 124) and Force Recalc of
// Wants (Generic Tavis Call 39); the want texts; the comparison of two want systems.
#include <algorithm>

#include "res/object_definition.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/vm.h"
#include "vm/interaction/want_system.h"

namespace qvt::vm {
namespace {

using wants::WantDefinition;

// Word indices into person data. The score word holds tenths of the full score, so it is
// multiplied by ten before aspirationLevel is asked, and a full score is divided by ten before it
// is stored.
constexpr int kAspirationLevel = 160;
constexpr int kAspirationPoints = 161;
constexpr int kAspirationScore = 162;

int32_t stageOf(const int16_t* data) { return wants::lifeStageFromAge(personWord(data, person::LifeStage)); }

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The neighbour id of a person object, or VMError(code, detail).
int16_t neighborOfObject(VM& vm, int16_t objectId, uint16_t code, const char* detail) {
    // A person object can still yield id 0; the primitives test the acting Tavi's id for that
    // after the call.
    const Object* object = vm.objectById(objectId);
    if (!object || !object->isPerson()) throw VMError(code, detail);
    return object->person->data[person::NeighborId];
}

// Id 0 is never known. A Tavi counts as known through either the neighbourhood or a person object
// in the VM, so one without an object is accepted too.
bool knownNeighbor(VM& vm, int16_t id) { return id != 0 && (vm.neighborhood.neighbors.count(id) || vm.personByNeighborId(id)); }

// Adds p aspiration points to the Tavi's score (person data 162, tenths), level (160) and
// lifetime points (161), and logs the change.
void changeAspiration(VM& vm, WantSystem& ws, int16_t id, int64_t points) {
    int16_t* data = taviPersonData(vm, id);
    if (!data) return;
    const int32_t stage = stageOf(data);
    // Entries 0 and 6 of the life stage's table bound the score. A stage without a table gets
    // -1000 to 16000.
    const auto table = ws.library->tuning.levelScores.find(stage);
    const int64_t low = table != ws.library->tuning.levelScores.end() ? table->second[0] : -1000;
    const int64_t high = table != ws.library->tuning.levelScores.end() ? table->second[6] : 16000;
    // The old level is worked out from the old score rather than read from word 160, so it has to
    // be taken before the score is overwritten.
    const int oldLevel = aspirationLevel(*ws.library, stage, data[kAspirationScore] * 10);
    // The sum is made in full points and then cut to tenths. With 250 stored and 37 points added,
    // the score is 2537 and 253 is stored, so the last digit is lost.
    const int64_t score = std::max(low, std::min(points + 10 * int64_t{data[kAspirationScore]}, high));
    data[kAspirationScore] = clamp16(score / 10);
    // Uses the stored, rounded score, 2530 in that example, so that the level agrees with what a
    // later call will compute from the same word.
    const int newLevel = aspirationLevel(*ws.library, stage, data[kAspirationScore] * 10);
    data[kAspirationLevel] = static_cast<int16_t>(newLevel);
    // Lifetime points also fall when the points are negative, but not below zero: 10 with -250
    // points gives -15, which is stored as 0.
    data[kAspirationPoints] = static_cast<int16_t>(std::clamp<int64_t>(data[kAspirationPoints] + points / 10, 0, 32767));
    WantEvent event;
    event.kind = want_event::AspirationChange;
    event.person = id;
    event.score = data[kAspirationScore];
    // Old level in the high half, new level in the low half. The casts through uint16_t stop a
    // negative level from spilling over the other half: -2 to 3 packs as 0xFFFE0003.
    event.second = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(oldLevel)) << 16 |
                                        static_cast<uint16_t>(newLevel));
    logWantEvent(vm, ws, event);
}

template <size_t N>
int findMatch(VM& vm, const WantSystem& ws, const Slots<N>& slots, const WantInstance& instance) {
    // Returns the lowest matching slot, skipping empty ones, or -1. satisfyFor calls it again
    // after clearing that slot.
    for (size_t i = 0; i < N; ++i) {
        if (slots[i] && wantFulfils(vm, *ws.library, *slots[i], instance)) return static_cast<int>(i);
    }
    return -1;
}

// Fulfils the want for one Tavi: into the history, out of every slot it fills.
void satisfyFor(VM& vm, WantSystem& ws, const WantDefinition& definition, int16_t id, const WantInstance& what,
                int16_t subjectObject) {
    PersonWants& record = ws.personRecord(id);
    // Each Tavi gets a copy of its own, because satisfyWant passes the same value for every Tavi
    // in its list and the fields below are changed per Tavi.
    auto instance = std::make_shared<WantInstance>(what);
    instance->person = id;
    instance->score = definition.score;
    instance->power = definition.influence;
    ws.addToHistory(record, instance);
    // The sign of the definition's score decides which list is searched: below zero is a fear,
    // while zero still counts as a want.
    const bool fear = definition.score < 0;
    const uint8_t list = fear ? 1 : 0;
    bool matched = false;
    int64_t scoreSum = 0;
    int64_t powerSum = 0;
    // One event may fill several slots. Each pass empties the slot it found, so the loop ends once
    // nothing matches.
    while (true) {
        const int slot = fear ? findMatch(vm, ws, record.fears, *instance) : findMatch(vm, ws, record.wants, *instance);
        if (slot < 0) break;
        WantRef& held = fear ? record.fears[static_cast<size_t>(slot)] : record.wants[static_cast<size_t>(slot)];
        // Keeps the slots as they were before the first removal. If a recalculation is already
        // pending for this Tavi, the slots saved earlier are left alone; a later pass must not
        // save either, since a slot is gone by then.
        if (!matched && !ws.pending.count(id)) {
            record.savedWants = record.wants;
            record.savedFears = record.fears;
        }
        matched = true;
        // The sums use the scores of the held wants, not the definition's, and the instance keeps
        // those of the last match. Two slots worth 500 and then 300 change aspiration by 800 and
        // leave the instance at 300.
        scoreSum += held->score;
        powerSum += held->power;
        instance->score = held->score;
        instance->power = held->power;
        instance->flags = held->flags;
        held->time = static_cast<uint32_t>(ws.syncClock(record));
        // held refers to the slot itself, so the event has to be built before the reset below
        // empties it.
        logWantEvent(vm, ws, wantEventOf(fear ? want_event::FearFulfilled : want_event::WantFulfilled, *held, slot, list));
        held.reset();
    }
    int16_t* data = taviPersonData(vm, id);
    // Taken before changeAspiration alters the word, because the feedback tree is told the score
    // and level from before the event.
    const int16_t scoreBefore = personWord(data, kAspirationScore);
    int64_t score = scoreSum;
    int64_t power = powerSum;
    if (matched) {
        changeAspiration(vm, ws, id, scoreSum);
        queueRecalc(vm, id, 3);
    } else {
        // Nothing held matched, so aspiration stays as it is. The definition's score and influence
        // still go to the log and the feedback tree, which is why they are copied and logged
        // before the instance is zeroed.
        score = instance->score;
        power = instance->power;
        logWantEvent(vm, ws, wantEventOf(want_event::FulfilledUnheld, *instance, -1, list));
        instance->score = 0;
        instance->power = 0;
    }
    Object* controller = wantController(vm);
    // The want is already fulfilled at this point; without a feedback tree or a controller only
    // the feedback is left out.
    if (definition.feedbackTree.empty() || !controller) return;
    const std::array<int16_t, 8> check = checkTreeArguments(*instance);
    std::vector<int16_t> args(check.begin(), check.end());
    // The tree reads its arguments by position. After the eight check arguments come: matched,
    // score, level code, score before in tenths, level before, subject object id and power, at
    // positions 8 to 14.
    args.push_back(matched ? 1 : 0);
    args.push_back(clamp16(score));
    // The level code is not the want_level constant: Power is sent as 2 and Memorable as 1, while
    // the constants are 1 and 2.
    args.push_back(definition.level == wants::want_level::Power ? 2 : definition.level == wants::want_level::Memorable ? 1 : 0);
    args.push_back(scoreBefore);
    args.push_back(static_cast<int16_t>(aspirationLevel(*ws.library, stageOf(data), scoreBefore * 10)));
    args.push_back(subjectObject);
    args.push_back(clamp16(power));
    runWantTree(vm, *controller, definition.feedbackTree, args);
}

std::string objectName(VM& vm, uint32_t guid) {
    // An unknown guid, a missing definition or a throwing lookup gives "?", so a bad object cannot
    // stop a text from being expanded. The title is preferred and the name is used when it is
    // empty.
    try {
        if (const std::optional<ObjdRef> ref = vm.library.findObjdByGuid(guid)) {
            if (const Objd* objd = vm.library.objd(ref->group, ref->instance)) return objd->title.empty() ? objd->name : objd->title;
        }
    } catch (const std::exception&) {
    }
    return "?";
}

std::string nameIn(const std::map<int32_t, std::string>& names, uint32_t id, const char* fallback) {
    // The tuning tables have signed keys. An absent or empty name falls back to the prefix and the
    // number, such as "skill 12".
    const auto it = names.find(static_cast<int32_t>(id));
    return it != names.end() && !it->second.empty() ? it->second : fallback + std::to_string(id);
}

std::string taviName(VM& vm, uint32_t id) {
    // Narrowing restores negative ids: satisfyWant stores -5 as 65531, and the cast makes it -5
    // again.
    const auto it = vm.neighborhood.neighbors.find(static_cast<int16_t>(id));
    return it == vm.neighborhood.neighbors.end() ? "?" : it->second.firstName;
}

void replaceAll(std::string& text, std::string_view token, const std::string& value) {
    // The search resumes behind the inserted value, so a value that itself contains the token is
    // not expanded again and cannot loop forever.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
}

template <size_t N>
bool sameSlots(const Slots<N>& a, const Slots<N>& b) {
    for (size_t i = 0; i < N; ++i) {
        // Both slots must be filled or both empty. Positions count: the same want in another slot
        // is a difference.
        if (!a[i] != !b[i]) return false;
        // Compares only the SwafInstance base, so what WantInstance adds to it does not count as a
        // difference.
        if (a[i] && !(static_cast<const wants::SwafInstance&>(*a[i]) == *b[i])) return false;
    }
    return true;
}

bool sameHistory(const PersonWants& a, const PersonWants& b) {
    if (a.history.size() != b.history.size()) return false;
    // Both histories are walked in step, which is only possible because their sizes were found
    // equal first. The order of instances within a group matters.
    for (auto i = a.history.begin(), j = b.history.begin(); i != a.history.end(); ++i, ++j) {
        if (i->first != j->first || i->second.size() != j->second.size()) return false;
        for (size_t k = 0; k < i->second.size(); ++k) {
            if (!(static_cast<const wants::SwafInstance&>(*i->second[k]) == *j->second[k])) return false;
        }
    }
    return true;
}

}  // namespace

Exit satisfyWant(Context& context) {
    VM& vm = context.vm;
    // Operand layout: person in bytes 0 to 2, want id in 3 to 6, subject in 7 to 9, integer in 10
    // to 12, flags in 13. Flag 0x1 says the person is given as a neighbour id and not an object
    // id; 0x2 says the same of a Tavi subject.
    const uint8_t flags = context.operandByte(13);
    const auto personOperand = static_cast<int16_t>(context.evaluate(context.operandByte(0), context.operandU16(1)));
    int16_t id = personOperand;
    if (flags & 0x1) {
        if (!knownNeighbor(vm, id)) throw VMError(28, "Want Satisfy");
    } else {
        id = neighborOfObject(vm, personOperand, 28, "Want Satisfy");
    }
    // Catches a person object whose neighbour id is 0; the flagged path has already refused 0.
    if (id == 0) throw VMError(28, "Want Satisfy");
    WantSystem* ws = vm.wantSystem();
    // Without a want system the primitive succeeds and does nothing, but a bad person operand has
    // already raised its error.
    if (!ws) return Exit::True;
    const uint32_t guid = context.operandU32(3);
    const WantDefinition* definition = ws->library->definition(guid);
    if (!definition) throw VMError(7, "Want Satisfy: no want " + hexString(guid));
    const auto subjectOperand = static_cast<int16_t>(context.evaluate(context.operandByte(7), context.operandU16(8)));
    const auto integerOperand = static_cast<int16_t>(context.evaluate(context.operandByte(10), context.operandU16(11)));
    WantInstance what;
    what.subjectType = definition->objectType;
    what.wantId = guid;
    int16_t subjectObject = 0;
    switch (definition->objectType) {
        // This kind has no subject, so the value comes from the subject operand and the integer
        // operand is not used.
        case wants::subject_kind::None: what.value = subjectOperand; break;
        case wants::subject_kind::Tavi:
            if (flags & 0x2) {
                if (!knownNeighbor(vm, subjectOperand)) throw VMError(28, "Want Satisfy subject");
                // The cast through uint16_t keeps a negative id from being sign-extended in the
                // wider field: -1 becomes 65535.
                what.subject = static_cast<uint16_t>(subjectOperand);
            } else {
                what.subject = static_cast<uint16_t>(neighborOfObject(vm, subjectOperand, 28, "Want Satisfy subject"));
            }
            what.value = integerOperand;
            break;
        case wants::subject_kind::Skill:
            what.subject = static_cast<uint16_t>(subjectOperand);
            what.value = integerOperand;
            break;
        case wants::subject_kind::Career: {
            const Object* object = vm.objectById(subjectOperand);
            if (!object) throw VMError(23, "Want Satisfy career object");
            // The want is matched by the object's guid, while the object id is kept apart for the
            // feedback tree.
            what.subject = object->guid();
            what.value = integerOperand;
            subjectObject = subjectOperand;
            break;
        }
        default:
            // Object and Category definitions both land here. The operand names an object in
            // either case, so the instance is typed Object even for a category want. Operand 0
            // means no object and leaves the subject at its default.
            what.subjectType = wants::subject_kind::Object;
            what.value = integerOperand;
            if (subjectOperand != 0) {
                const Object* object = vm.objectById(subjectOperand);
                if (!object) throw VMError(23, "Want Satisfy object");
                what.subject = object->guid();
                subjectObject = subjectOperand;
            }
            break;
    }
    std::vector<int16_t> tavis{id};
    if (!definition->taviArrayTree.empty()) {
        if (Object* controller = wantController(vm)) {
            const int16_t arg[] = {id};
            const WantTreeResult r = runWantTree(vm, *controller, definition->taviArrayTree, arg);
            // The tree must succeed with a true value and output the id of an object that has an
            // array. Otherwise the list stays at the one Tavi of the operand.
            if (const Object* holder = r.valid && r.value ? vm.objectById(r.output) : nullptr;
                holder && !holder->arrays.empty()) {
                // The array replaces the list, so the operand's Tavi is only included if the array
                // names it. If no entry is known, nobody's want is fulfilled.
                tavis.clear();
                for (const int16_t v : holder->arrays[0].words) {
                    // Only Tavis the want system knows: an array holds any numbers.
                    if (v != 0 && ws->find(v)) tavis.push_back(v);
                }
            }
        }
    }
    for (const int16_t tavi : tavis) satisfyFor(vm, *ws, *definition, tavi, what, subjectObject);
    return Exit::True;
}

Exit forceRecalcOfWants(Context& context) {
    VM& vm = context.vm;
    WantSystem* ws = vm.wantSystem();
    if (!ws) return Exit::True;
    int code = context.thread.temps[0];
    int16_t id = 0;
    int16_t argument = 0;
    // Codes from 10 up name their Tavi in temp 1 and move the argument to temp 2; lower codes act
    // on the running object with the argument in temp 1. Temps 12, 5, 40 therefore run code 2 with
    // argument 40 for neighbour 5.
    if (code >= 10) {
        id = context.thread.temps[1];
        argument = context.thread.temps[2];
        code -= 10;
        if (id != 0 && !knownNeighbor(vm, id)) {
            throw VMError(55, "Force Recalc of Wants: no neighbor " + std::to_string(id));
        }
    } else {
        id = neighborOfObject(vm, context.thread.objectId, 28, "Force Recalc of Wants on an object that is not a Tavi");
        argument = context.thread.temps[1];
    }
    if (id == 0) return Exit::True;
    PersonWants& record = ws->personRecord(id);
    int16_t* data = taviPersonData(vm, id);
    // Only codes 2 and 3 write person data; the others work on the want record or the system and
    // must not fail without it.
    const auto needData = [&] {
        if (!data) throw VMError(28, "Force Recalc of Wants on an object that is not a Tavi");
    };
    switch (code) {
        // An argument outside 0 to 3 is treated as 0.
        case 0: queueRecalc(vm, id, argument >= 0 && argument <= 3 ? argument : 0); break;
        case 1: record.history.clear(); break;
        case 2: {
            needData();
            // Code 2 sets the level and derives the score from it; code 3 sets the score, already
            // in tenths, and derives the level. Both words must change together, or they would
            // disagree.
            const int level = std::clamp<int>(argument, -100, 100);
            data[kAspirationLevel] = static_cast<int16_t>(level);
            data[kAspirationScore] = clamp16(aspirationScoreOfLevel(*ws->library, stageOf(data), level) / 10);
            break;
        }
        case 3:
            needData();
            data[kAspirationScore] = argument;
            data[kAspirationLevel] = static_cast<int16_t>(aspirationLevel(*ws->library, stageOf(data), argument * 10));
            break;
        case 4: queueRecalc(vm, id, 3); break;
        case 5:
            // Code 5 sets the clock in units of 3600, so 2 gives 7200, and moves the mark to the
            // current system clock along with it. Arguments below 1 change nothing.
            if (argument >= 1) {
                record.clockMark = ws->clock;
                record.personalClock = argument * 3600;
            }
            break;
        case 6:
            // Code 6 shifts the clock instead, backwards for a negative argument. The sum is made
            // in 64 bits and clamped, so it cannot wrap.
            record.personalClock = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{record.personalClock} + int64_t{argument} * 3600, INT32_MIN, INT32_MAX));
            break;
        // Switches a flag of the whole want system, not of this Tavi.
        case 8: ws->checksOff = !ws->checksOff; break;
        default: break;
    }
    return Exit::True;
}

std::string expandWantText(VM& vm, const WantInstance& instance, std::string text) {
    const WantSystem* ws = vm.wantSystem();
    // Works without a want system or a definition: the multiplier is then 1 and names fall back to
    // numbers.
    const wants::Library* library = ws ? ws->library.get() : nullptr;
    const WantDefinition* definition = library ? library->definition(instance.wantId) : nullptr;
    const int64_t multiplier = definition ? definition->integerMultiplier : 1;
    // The multiplied value serves $Money and $Value, while $Level shows the raw one: value 5 with
    // multiplier 100 gives "500" and "5".
    const std::string value = std::to_string(instance.value * multiplier);
    std::string subject;
    switch (instance.subjectType) {
        case wants::subject_kind::Tavi: subject = taviName(vm, instance.subject); break;
        case wants::subject_kind::Object: subject = objectName(vm, instance.subject); break;
        case wants::subject_kind::Category: {
            const wants::WantCategory* category = library ? library->category(static_cast<int32_t>(instance.subject)) : nullptr;
            subject = category ? category->name : "category " + std::to_string(instance.subject);
            break;
        }
        case wants::subject_kind::Skill:
            subject = library ? nameIn(library->tuning.skills, instance.subject, "skill ") : "skill " + std::to_string(instance.subject);
            break;
        case wants::subject_kind::Career:
            subject = library ? nameIn(library->tuning.careers, instance.subject, "career ") : "career " + std::to_string(instance.subject);
            break;
        default: break;
    }
    static const std::string kMoney = "\xC2\xA7";
    replaceAll(text, "$Money", kMoney + value);
    // Longer tokens must go first. Replacing "$Object" earlier would leave "TypePlural" behind in
    // the text.
    replaceAll(text, "$ObjectTypePlural", subject);
    replaceAll(text, "$ObjectType", subject);
    replaceAll(text, "$Object", subject);
    // A token for a different kind of subject is replaced by nothing, so it does not show up in
    // the text.
    const auto only = [&](uint8_t kind) { return instance.subjectType == kind ? subject : std::string(); };
    replaceAll(text, "$CareerTrack", only(wants::subject_kind::Career));
    replaceAll(text, "$Neighbor", only(wants::subject_kind::Tavi));
    replaceAll(text, "$Skill", only(wants::subject_kind::Skill));
    replaceAll(text, "$Interaction", subject);
    replaceAll(text, "$Level", std::to_string(instance.value));
    replaceAll(text, "$Value", value);
    return text;
}

std::vector<std::string> compareWantSystems(const VM& a, const VM& b, size_t limit) {
    std::vector<std::string> lines;
    const WantSystem* wa = a.wantSystem();
    const WantSystem* wb = b.wantSystem();
    // Two absent systems count as equal.
    if (!wa || !wb) {
        if (wa || wb) lines.push_back("want system in only one of them");
        return lines;
    }
    std::vector<int16_t> ids;
    for (const auto& [id, record] : wa->persons) ids.push_back(id);
    for (const auto& [id, record] : wb->persons) {
        if (!wa->persons.count(id)) ids.push_back(id);
    }
    // The ids of both sides are merged and sorted, so the report order does not depend on which
    // side held a Tavi.
    std::sort(ids.begin(), ids.end());
    size_t more = 0;
    const auto add = [&](std::string line) {
        // Differences past the limit are only counted. With limit 3 and five differences the
        // result has four lines, the last reading "... and 2 more".
        if (lines.size() < limit) {
            lines.push_back(std::move(line));
        } else {
            ++more;
        }
    };
    // A Tavi missing on one side is compared as an empty record, so an untouched record on the
    // other side is no difference.
    static const PersonWants kEmpty;
    for (const int16_t id : ids) {
        const PersonWants* ra = wa->find(id);
        const PersonWants* rb = wb->find(id);
        const PersonWants& x = ra ? *ra : kEmpty;
        const PersonWants& y = rb ? *rb : kEmpty;
        const std::string tavi = "Tavi " + std::to_string(id);
        if (!sameSlots(x.wants, y.wants)) add(tavi + " wants");
        if (!sameSlots(x.fears, y.fears)) add(tavi + " fears");
        if (x.personalClock != y.personalClock) {
            add(tavi + " personal want clock " + std::to_string(x.personalClock) + " vs " + std::to_string(y.personalClock));
        }
        if (!sameHistory(x, y)) add(tavi + " achievement history");
    }
    if (more) lines.push_back("... and " + std::to_string(more) + " more");
    return lines;
}

void installWantSatisfyPrimitive(VM& vm) { vm.registerPrimitive(124, satisfyWant); }

}  // namespace qvt::vm
