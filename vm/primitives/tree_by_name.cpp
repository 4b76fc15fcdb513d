// Run Tree by Name (opcode 28) finds a tree by a name from STR# 303 and runs or calls it;
// Change Material (opcode 109) records which material of an object replaces which, by
// names from STR# 136 and 135. Strings are always those of language 1.
#include <algorithm>
#include <array>
#include <vector>

#include "res/string_table.h"
#include "vm/primitives/check_trees.h"
#include "vm/code_library.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kTreeNames = 303, kNewMaterials = 136, kReplacedMaterials = 135;

enum class Source { Own, SemiGlobal, Global };

// The index-th text of the table, when the table holds that index.
std::optional<std::string> tableText(VM& vm, uint32_t group, uint16_t table, int index) {
    // Group 0 stands for no group, so callers may pass a missing semi-global group unchecked.
    if (group == 0 || index < 0) return std::nullopt;
    const StringTable* strings = vm.library.stringTable(group, table);
    if (!strings || static_cast<size_t>(index) >= strings->entries.size()) return std::nullopt;
    return strings->get(static_cast<size_t>(index), 1);
}

// The group is kept beside the text so that changeMaterial can name it in its error when the text
// is empty.
struct Lookup {
    std::string text;
    uint32_t group = 0;  // of the table searched last
};

// The object's text from the source's table; the code owner's own texts come from the
// frame's code group first.
Lookup codeString(Context& context, const Object& object, uint16_t table, int index, Source source) {
    VM& vm = context.vm;
    switch (source) {
        case Source::Global:
            return {tableText(vm, kGlobalGroup, table, index).value_or(""), kGlobalGroup};
        case Source::SemiGlobal:
            return {tableText(vm, object.semiGlobalGroup, table, index).value_or(""), object.semiGlobalGroup};
        case Source::Own:
            // Only the code owner has this first try. When the frame's group lacks the index, the
            // object's own group is searched; a text that is present but empty ends the search.
            if (object.id == context.frame.codeOwner && context.frame.group != 0) {
                if (std::optional<std::string> text = tableText(vm, context.frame.group, table, index)) {
                    return {*text, context.frame.group};
                }
            }
            return {tableText(vm, object.group, table, index).value_or(""), object.group};
    }
    return {};
}

Object& codeOwner(Context& context) {
    Object* owner = context.vm.objectById(context.frame.codeOwner);
    if (!owner) throw VMError("code owner does not exist");
    return *owner;
}

// Reads the scope at scopeByte and its value in the two bytes after it, and throws when the
// resulting id names no object, so callers get a live reference.
Object& materialObject(Context& context, size_t scopeByte) {
    const auto id =
        static_cast<int16_t>(context.evaluate(context.operandByte(scopeByte), context.operandU16(scopeByte + 1)));
    Object* object = context.vm.objectById(id);
    if (!object) throw VMError(23, "Change Material: object " + std::to_string(id));
    return *object;
}

}  // namespace

// Looks up the new material's name, then the name it replaces, and records the pair in the
// target's materialOverrides. Each name comes from the code owner's tables or, with flag 0x08 for
// the new and 0x01 for the replaced one, from those of a second object.
Exit changeMaterial(Context& context) {
    const uint8_t flags = context.operandByte(2);
    Object& owner = codeOwner(context);
    // The operand at 8 is evaluated only when one of the two flags needs it, so otherwise it may
    // hold an id that names no object.
    Object* second = flags & 0x09 ? &materialObject(context, 8) : nullptr;
    Object& target = materialObject(context, 5);
    // These bits end the call without a change, but only after both objects were resolved, so a
    // bad object id still throws.
    if (context.operandByte(13) & 0x26) return Exit::True;

    const int newIndex = flags & 0x10 ? context.thread.temps[0] : context.operandU16(0);
    // Global wins when both bits are set: flags 0x06 select the global table.
    const Source newSource = flags & 0x2 ? Source::Global : flags & 0x4 ? Source::SemiGlobal : Source::Own;
    const Lookup material = codeString(context, flags & 0x8 ? *second : owner, kNewMaterials, newIndex, newSource);
    if (material.text.empty()) {
        throw VMError(70, "Change Material: no material " + std::to_string(newIndex) + " in STR# " +
                              hexString(kNewMaterials) + " of " + hexString(material.group));
    }
    // Read as signed, unlike the new material's index: operand 0xFFFF is -1 here and means that no
    // name is looked up.
    const int replacedIndex = flags & 0x20 ? context.thread.temps[1] : context.operandI16(3);
    std::string replaced;
    if (replacedIndex >= 0) {
        const Source source = flags & 0x40 ? Source::Global : flags & 0x80 ? Source::SemiGlobal : Source::Own;
        replaced = codeString(context, flags & 0x1 ? *second : owner, kReplacedMaterials, replacedIndex, source).text;
    }
    // An empty name stands for the whole object: earlier overrides are dropped and the new
    // material is left as the single entry, under the empty key. An index without a text ends up
    // here too. A real name adds or replaces just its own entry.
    if (replaced.empty()) target.materialOverrides.clear();
    target.materialOverrides[replaced] = material.text;
    return Exit::True;
}

namespace {

// The tree's id when the name names one of the stack object's own, semi-global or global
// trees that the object resolves to that same group.
std::optional<uint16_t> treeNamed(VM& vm, const Object& stack, const std::string& name) {
    for (const uint32_t group : {stack.group, stack.semiGlobalGroup, kGlobalGroup}) {
        if (group == 0) continue;
        const std::optional<uint16_t> id = vm.library.treeByName(group, name);
        // An id can resolve to a tree of another group for this object; such a match is passed
        // over and the next group is tried.
        if (id && vm.findTree(stack, *id).first == group) return id;
    }
    return std::nullopt;
}

}  // namespace

// Works in three steps: find the name in the tables of the running code, find the tree of that
// name among the stack object's trees, then run it. A missing name or tree exits False, while a
// missing stack object throws.
Exit runTreeByName(Context& context) {
    const uint8_t mode = context.operandByte(5);
    if (mode > 2) throw VMError("Run Tree by Name: mode " + std::to_string(mode) + " not implemented");
    VM& vm = context.vm;
    const Object& owner = codeOwner(context);
    const uint16_t flags = context.operandU16(2);

    const uint32_t codeGroup = context.frame.group;
    // Code from the owner's own group uses the owner's semi-global group, and global code has
    // none. Code from any other group is taken to be semi-global itself, so its own group is used.
    const uint32_t semi = codeGroup == owner.group ? owner.semiGlobalGroup : codeGroup == kGlobalGroup ? 0 : codeGroup;
    std::array<uint32_t, 3> groups{codeGroup, semi, kGlobalGroup};
    // Flag 0x1 searches the global table first and wins over 0x2, which puts the semi-global one
    // first.
    if (flags & 0x1) {
        groups = {kGlobalGroup, codeGroup, semi};
    } else if (flags & 0x2) {
        groups = {semi, codeGroup, kGlobalGroup};
    }
    std::string name;
    for (uint32_t group : groups) {
        // The operand counts from 1: a 5 reads entry 4, and 0 becomes -1, which no table holds, so
        // the call exits False. The first table that holds the index decides, even when its text
        // is empty.
        if (std::optional<std::string> text = tableText(vm, group, kTreeNames, context.operandByte(4) - 1)) {
            name = std::move(*text);
            break;
        }
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name.empty()) return Exit::False;

    Object* stack = vm.objectById(context.frame.stackObject);
    if (!stack) throw VMError(21, "Run Tree by Name");
    const std::optional<uint16_t> tree = treeNamed(vm, *stack, name);
    if (!tree) return Exit::False;

    std::vector<int16_t> args;
    // Flag 0x20 hands on up to four of the frame's parameters and wins over 0x10, which evaluates
    // three operands. With neither, eight temps are passed.
    if (flags & 0x20) {
        const std::vector<int16_t>& params = context.frame.params;
        args.assign(params.begin(), params.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(params.size(), 4)));
    } else if (flags & 0x10) {
        for (size_t at : {6, 9, 12}) {
            args.push_back(static_cast<int16_t>(context.evaluate(context.operandByte(at), context.operandU16(at + 1))));
        }
    } else {
        const Thread* runner = &context.thread;
        // Mode 1 takes the temps of the stack object's main thread, or eight zeros when it has
        // none.
        if (mode == 1) runner = vm.mainThread(stack->id);
        const std::array<int16_t, 8> temps = runner ? runner->temps : std::array<int16_t, 8>{};
        args.assign(temps.begin(), temps.end());
    }

    const int16_t stackId = stack->id;
    // Mode 2 puts the tree on the current thread, so its answer is not known here and the exit is
    // Pushed. Arguments from the fifth on are written into the new frame, as far as it has
    // parameters.
    if (mode == 2) {
        Frame& frame = vm.callTreeWithArgs(context.thread, stackId, *tree, args);
        for (size_t i = 4; i < args.size() && i < frame.params.size(); ++i) frame.params[i] = args[i];
        return Exit::Pushed;
    }
    // Modes 0 and 1 run the tree at once and turn its result into the exit. Mode 0 runs it for the
    // calling thread's object, mode 1 for the stack object.
    const int16_t onBehalfOf = mode == 0 ? context.thread.objectId : stackId;
    const uint8_t result = runOneTickTree(vm, context.thread.temps, onBehalfOf, stackId, stackId, *tree, args,
                                          context.thread.inheritedValue);
    return result ? Exit::True : Exit::False;
}

}  // namespace qvt::vm
