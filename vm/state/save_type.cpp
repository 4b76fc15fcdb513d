/*
 * Builds the save type of an object definition, starting from its GUID. makeSaveType looks up the
 * definition, takes its init and main trees from the function table and sums up each with
 * treeSetSignature, which follows calls through the code library. Definition words, a string count
 * and, for unflagged types, a name complete the record. A definition that is missing or cannot be
 * read gives no save type, while faults in reading trees reach the caller.
 */
#include "vm/state/save_type.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "res/hex_string.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/code_library.h"

namespace qvt::vm {

namespace {

constexpr uint32_t kCatalogStringType = 0x43545353;  // "CTSS"

// Entry 0 in language 1 of the catalogue strings, empty when there are none.
std::string catalogueName(CodeLibrary& library, uint32_t group, uint16_t id, uint32_t guid) {
    const ResourceIndex* index = library.index();
    if (!index || id == 0) return {};
    // Strings that cannot be loaded or parsed are reported and then count as no name, so the
    // caller goes on to its fallbacks.
    try {
        const std::optional<std::vector<uint8_t>> bytes = index->load({kCatalogStringType, group, id, 0});
        return bytes ? parseStringTable(*bytes).get(0, 1) : std::string();
    } catch (const std::exception& e) {
        reportOnce("save type", hexString(guid), e.what());
        return {};
    }
}

}  // namespace

uint32_t treeSetSignature(CodeLibrary& library, uint32_t group, uint16_t root) {
    // Worked example: a root of version 3 calling one tree of version 2 gives (3 << 16) + 3 + 2 =
    // 196613.
    std::vector<uint16_t> stack{root};
    std::vector<uint16_t> visited;
    uint32_t sum = 0;
    while (!stack.empty()) {
        const uint16_t id = stack.back();
        stack.pop_back();
        // Trees may call themselves or each other; this check ends such cycles and counts a tree
        // called twice once.
        if (std::find(visited.begin(), visited.end(), id) != visited.end()) continue;
        visited.push_back(id);
        const Behavior* tree = library.treeInScope(group, id);
        if (!tree) continue;
        sum += tree->treeVersion;
        for (const Behavior::Instruction& in : tree->instructions) {
            // Opcodes below 256 do not name a tree and add nothing.
            if (in.opcode >= 256) stack.push_back(in.opcode);
        }
    }
    const Behavior* rootTree = library.treeInScope(group, root);
    return (rootTree ? rootTree->treeVersion << 16 : 0) + sum;
}

std::optional<SaveType> makeSaveType(CodeLibrary& library, uint32_t guid) {
    const std::optional<ObjdRef> ref = library.findObjdByGuid(guid);
    if (!ref) return std::nullopt;
    const Objd* objd = nullptr;
    try {
        objd = library.objd(ref->group, ref->instance);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!objd) return std::nullopt;
    const Objf* objf = library.objf(ref->group, ref->instance);
    const uint16_t initTree = objf ? objfFunctionTree(*objf, 0) : 0;
    const uint16_t mainTree = objf && objf->entries.size() >= 2 ? objfFunctionTree(*objf, 1) : 0;
    const uint32_t semiGlobal = library.semiGlobalGroup(ref->group);

    SaveType type;
    type.guid = guid;
    type.typeWords = {treeSetSignature(library, ref->group, initTree),
                      mainTree != 0 ? treeSetSignature(library, ref->group, mainTree) : 0, objd->word(56), objd->word(57),
                      semiGlobal != 0 ? static_cast<uint32_t>(library.englishStringCount(semiGlobal)) : 0};
    type.kind = objd->word(objd_word::Type);
    type.flags = objd->word(8) != 0 && objd->word(9) != 0xFFFF ? 1 : 0;
    // Word 68 is the low half: 0x5678 and 0x1234 in word 69 give 0x12345678. Zero, or a kind other
    // than 2, leaves the GUID in lastWord.
    const uint32_t personWord = uint32_t{objd->word(68)} | uint32_t{objd->word(69)} << 16;
    type.lastWord = type.kind == 2 && personWord != 0 ? personWord : type.guid;
    if (type.flags == 0) {
        type.name = catalogueName(library, ref->group, objd->word(39), guid);
        const std::string& name = objdName(*objd);
        if (type.name.empty() && type.kind == 2) {
            // "Tavi - Blue" becomes "Blue". If nothing follows the dash the name stays empty and
            // the starred fallback below applies.
            if (const size_t dash = name.find(" - "); dash != std::string::npos) type.name = name.substr(dash + 3);
        }
        if (type.name.empty()) type.name = "*" + name;
    }
    return type;
}

}  // namespace qvt::vm
