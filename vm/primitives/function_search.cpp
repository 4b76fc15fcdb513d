/*
 * Maps a function number to an object's check tree and action tree, and uses them to pick or run
 * an object. The search walks a snapshot of the object ids, filters the candidates, writes each
 * one's rating into the searcher's data word 66 and lets the check tree refuse it or change that
 * word. The remaining rating is then weighed against distance, and the winner becomes the frame's
 * stack object. Running a functional tree starts from such a stack object and pushes a frame for
 * the tree. Check trees run on a thread of their own in the live world, so object pointers are
 * looked up again after each one.
 */
#include "vm/primitives/function_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/environment.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// As an entry, kNone means no object can serve the function; as a rating, that it cannot be
// searched for.
constexpr int kNone = -2, kFixed = -1;

// By function: the OBJf entry index and the rating word (kFixed: 50).
constexpr struct {
    // The row position is the function number: function 10 uses OBJf entry 14 and is rated by the
    // candidate's data word 61.
    int entry;
    int rating;
} kFunctions[kFunctionCount] = {
    {18, 31},    {19, 32},     {20, 33},     {21, 36},       {22, kNone},  {23, kNone}, {24, 37},
    {25, 38},    {26, 26},     {27, kNone},  {14, 61},       {28, 39},     {16, 64},    {17, 65},
    {29, 15},    {31, kFixed}, {32, kNone},  {36, kNone},    {37, kNone},  {38, kNone}, {39, kNone},
    {40, kNone}, {41, kNone},  {42, kFixed}, {kNone, kNone}, {44, kFixed}, {46, kNone}, {kNone, kNone},
};

// Check trees can read and change this word of the searcher, so it must be filled before the check
// and read again after it.
constexpr int kSearcherRating = 66;
constexpr int kCheckTreeRuns = 1000;

// For these functions only the lockout word excludes a candidate; its flags and data words 82 and
// 87 are ignored.
bool relaxed(int function) { return function == 23 || function == 25; }

bool inWorld(const Object& object) { return object.x >= 0 && object.y >= 0; }

TilePos tileOf(const Object& object) {
    return tileAt(object.x, object.y, object.level);
}

// The function QVT_FBOF_WHY names, or -1.
int explainedFunction() {
    // The variable is read once per process. Text that is not a number becomes 0 through atoi and
    // so selects function 0.
    static const int function = [] {
        const char* text = std::getenv("QVT_FBOF_WHY");
        return text && *text ? std::atoi(text) : -1;
    }();
    return function;
}

}  // namespace

// The range is tested before the table is indexed, and the OBJf length before its entries are. The
// result is a copy, which stays usable while trees run.
std::optional<ObjfEntry> functionEntry(VM& vm, const Object& object, int function) {
    if (function < 0 || function >= kFunctionCount || kFunctions[function].entry == kNone) return std::nullopt;
    const Objf* objf = vm.library.objf(object.group, object.instance);
    const auto index = static_cast<size_t>(kFunctions[function].entry);
    if (!objf || index >= objf->entries.size()) return std::nullopt;
    return objf->entries[index];
}

std::optional<int> functionRating(int function) {
    if (function < 0 || function >= kFunctionCount || kFunctions[function].rating == kNone) return std::nullopt;
    return kFunctions[function].rating;
}

// Runs the tree to its end within this call and tells whether it accepts the candidate. A
// candidate that is gone, or a tree that cannot be found, counts as accepted.
bool Context::runCheckTree(int16_t candidate, uint16_t tree, const std::array<int16_t, 4>& args, int16_t stackObject) {
    const Object* object = vm.objectById(candidate);
    if (!object || !vm.findTree(*object, tree).second) return true;
    const std::array<int16_t, 8> saved = thread.temps;
    Thread check = vm.makeThread(candidate, tree, args, stackObject != 0 ? stackObject : thread.objectId, 0);
    // Bounds a tree that keeps running to 1000 budgets; one still unfinished after that counts as
    // a refusal.
    for (int run = 0; run < kCheckTreeRuns && check.state == ThreadState::Running; ++run) {
        vm.runThread(check, vm.instructionBudget);
    }
    // Uses and temps are restored before the error test, so a failing check tree leaves neither
    // behind when the exception goes out.
    vm.releaseThreadUses(check);
    thread.temps = saved;
    if (check.state == ThreadState::Error) {
        static const bool report = env::isSet("QVT_CHECK_TREE_ERRORS");
        if (report) {
            std::fprintf(stderr, "t%llu check tree of %d failed: %s\n",
                         static_cast<unsigned long long>(vm.clock.tickCount), candidate, check.errorText.c_str());
        }
        throw VMError("Run Functional Tree: check tree failed: " +
                      check.errorText.substr(0, check.errorText.find('\n')));
    }
    // Finishing is not enough: the tree must also return a nonzero result.
    return check.state == ThreadState::Finished && check.finalResult != 0;
}

Exit findBestObjectForFunction(Context& context) {
    VM& vm = context.vm;
    const uint16_t function = context.operandU16(0);
    const std::optional<int> rating = functionRating(function);
    // A function without a rating word ends the search before the reference operand is evaluated,
    // so a bad reference cannot fail it.
    if (!rating) return Exit::False;
    const uint8_t flags = context.operandByte(2);
    const int16_t searcherId = context.thread.objectId;
    int16_t referenceId = searcherId;
    // Flag 0x08 measures distance and compares rooms from another object; the rating still goes
    // through the searcher.
    if (flags & 0x08) {
        referenceId = static_cast<int16_t>(context.evaluate(context.operandByte(3), context.operandU16(4)));
        if (!vm.objectById(referenceId)) {
            throw VMError(23, "Find Best Object for Function: reference object " + std::to_string(referenceId));
        }
    }
    const Object& me = context.threadObject();  // the searcher: its data 66 holds each rating
    // A Tavi only considers the rooms it can reach; no list means no filter.
    std::optional<std::vector<uint16_t>> rooms;
    if (me.isPerson() && vm.walkMap) rooms = vm.reachableRooms(static_cast<uint16_t>(me.data[data::RoomNumber]));
    const bool explain = explainedFunction() == function;

    // Starting at the lowest float lets a candidate with a negative rating win when there is no
    // better one.
    float best = std::numeric_limits<float>::lowest();
    int16_t bestId = 0;
    std::vector<int16_t> candidates;
    candidates.reserve(vm.objects.size());
    // Check trees may create or remove objects, so the loop runs over copied ids and not over the
    // live table.
    for (const auto& [id, object] : vm.objects) candidates.push_back(id);
    for (int16_t id : candidates) {
        Object* candidate = vm.objectById(id);
        Object* searcher = vm.objectById(searcherId);
        if (!candidate || !searcher) break;
        if (id == searcherId || candidate->isPerson() || !inWorld(*candidate) || vm.isPendingRemoval(id)) continue;
        if (rooms && !std::binary_search(rooms->begin(), rooms->end(),
                                         static_cast<uint16_t>(candidate->data[data::RoomNumber]))) {
            continue;
        }
        const std::optional<ObjfEntry> entry = functionEntry(vm, *candidate, function);
        // Flag 0x80 lets locked candidates through.
        const bool locked = candidate->data[25] >= 1 && !(flags & 0x80);
        const bool excluded = relaxed(function) ? locked
                                                : (candidate->data[data::Flags] & (0x20 | 0x200)) || locked ||
                                                      candidate->data[87] > 0 || (candidate->data[82] & 0x4);
        if (excluded) {
            if (explain && entry) {
                std::fprintf(stderr, "t%llu FBOF %u: %d skipped (flags %04X lockout %d od87 %d od82 %04X)\n",
                             static_cast<unsigned long long>(vm.clock.tickCount), function, id,
                             static_cast<uint16_t>(candidate->data[data::Flags]), candidate->data[25],
                             candidate->data[87], static_cast<uint16_t>(candidate->data[82]));
            }
            continue;
        }
        if (!entry || (entry->checkTree == 0 && entry->functionTree == 0)) continue;
        searcher->data[kSearcherRating] = *rating == kFixed ? int16_t{50} : candidate->data[*rating];
        // A rating of 0 rules the candidate out before its check tree is run.
        if (searcher->data[kSearcherRating] == 0) continue;
        if (entry->checkTree != 0) {
            const std::array<int16_t, 4> args{context.thread.temps[0], context.thread.temps[1], context.thread.temps[2],
                                              context.thread.temps[3]};
            const bool accepted = context.runCheckTree(id, entry->checkTree, args, referenceId);
            // The check tree may have removed the searcher or set its rating to 0; the second
            // refuses the candidate even if the tree returned true.
            searcher = vm.objectById(searcherId);
            if (!accepted || !searcher || searcher->data[kSearcherRating] == 0) {
                if (explain) {
                    std::fprintf(stderr, "t%llu FBOF %u: %d refused by its check tree\n",
                                 static_cast<unsigned long long>(vm.clock.tickCount), function, id);
                }
                if (!searcher) break;
                continue;
            }
            candidate = vm.objectById(id);
            if (!candidate) continue;
        }

        // If the check tree removed the reference object, the searcher takes its place.
        const Object* reference = vm.objectById(referenceId);
        const Object& g = reference ? *reference : *searcher;
        const int room = candidate->data[data::RoomNumber];
        bool accept = true;
        // At most one room filter applies, the first set in the order 0x01, 0x02, 0x04, 0x20,
        // 0x40; the rest are then ignored.
        if (flags & 0x01) {
            accept = vm.roomIsFlagged(room);
        } else if (flags & 0x02) {
            const auto record = vm.rooms.table.find(room);
            // Outdoors is refused. A room with no record, or whose bit 0x02 of known is clear,
            // stays accepted.
            if (room < 1) {
                accept = false;
            } else if (record != vm.rooms.table.end() && (record->second.known & 0x02)) {
                accept = record->second.values[1] == 0;
            }
        } else if (flags & 0x04) {
            accept = g.data[data::RoomNumber] == room;
        } else if (flags & 0x20) {
            accept = g.data[data::RoomNumber] != room;
        } else if (flags & 0x40) {
            accept = context.thread.temps[0] == room;
        }
        if (!accept) continue;

        const float dx = candidate->x - g.x;
        const float dy = candidate->y - g.y;
        // One level apart counts like 10 units on the ground.
        const float dz = 10.0f * static_cast<float>(levelDifference(candidate->level, g.level));
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Distance 5 halves the rating: 50 at distance 5 scores 25 and loses to 30 at distance 0,
        // which scores 30.
        const float score = static_cast<float>(searcher->data[kSearcherRating]) / (d / 5.0f + 1.0f);
        // A tie keeps the earlier candidate.
        if (!(score > best)) continue;
        // The line is tested last, only for a candidate that would take the lead. A blocked one
        // leaves best as it was, so a lower score can still win.
        if ((flags & 0x10) && vm.walkMap && !vm.walkMap->clearLine(tileOf(g), tileOf(*candidate))) continue;
        best = score;
        bestId = id;
    }

    if (bestId == 0) {
        if (env::isSet("QVT_FBOF_FAILS")) {
            std::fprintf(stderr, "t%llu FBOF %u flags %02X of %d in \"%s\" #%u found nothing\n",
                         static_cast<unsigned long long>(vm.clock.tickCount), function, flags, searcherId,
                         context.frame.tree ? context.frame.tree->name.c_str() : "", context.frame.instructionIndex);
        }
        return Exit::False;
    }
    // Set on success only; a search that finds nothing keeps the old stack object.
    context.frame.stackObject = bestId;
    return Exit::True;
}

Exit runFunctionalTree(Context& context) {
    VM& vm = context.vm;
    Object* stack = vm.objectById(context.frame.stackObject);
    if (!stack) throw VMError(21, "Run Functional Tree");
    const uint8_t flags = context.operandByte(2);
    const std::optional<ObjfEntry> entry = functionEntry(vm, *stack, context.operandU16(0));
    if (!entry) return Exit::False;
    // Flag 0x4 calls the check tree as an ordinary tree, so its result goes to the calling tree
    // instead of to a search.
    const uint16_t tree = flags & 0x4 ? entry->checkTree : entry->functionTree;
    if (tree == 0 || !vm.findTree(*stack, tree).second) return Exit::False;
    // Flag 0x2 hands on the caller's own params, otherwise all eight temps are passed.
    const std::vector<int16_t> args =
        flags & 0x2 ? context.frame.params
                    : std::vector<int16_t>(context.thread.temps.begin(), context.thread.temps.end());
    // Unused places stay 0 when the caller has fewer than four params.
    std::array<int16_t, 4> first{};
    std::copy_n(args.begin(), std::min<size_t>(args.size(), 4), first.begin());
    const int16_t stackId = stack->id;
    Frame& called = vm.callTreeWithArgs(context.thread, stackId, tree, first, flags & 0x1);
    // The call itself takes four arguments; the rest are filled in afterwards, as far as the tree
    // has params. With 8 temps and 6 params, only 4 and 5 are copied here.
    for (size_t i = 4; i < args.size() && i < called.params.size(); ++i) called.params[i] = args[i];
    return Exit::Pushed;
}

}  // namespace qvt::vm
