// Make New Character (opcode 19): new characters of the neighborhood made while a lot runs,
// either babies of two parents or one NPC from a template object. A character is a
// neighbor record and an object definition of its own, a copy of the template's with a
// fresh GUID; the ids go into the stack object's array 0 and each character is handed to
// the character-file writer the program installed.
#include <cstdio>

#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/primitives/new_characters.h"
#include "vm/primitives/primitives.h"
#include "vm/string_table_lookup.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint32_t kUiGroup = 0x7F96C284;
constexpr uint32_t kFirstNames = 149, kLastNames = 150;
constexpr int32_t kBabyValue = 32768000;

uint32_t draw(VM& vm, uint32_t n) { return static_cast<uint32_t>(vm.random() % n); }

std::string randomName(VM& vm, uint32_t table) {
    const std::shared_ptr<const StringTable> names = lookupStringTable(table, kUiGroup);
    const size_t count = names ? names->entries.size() : 0;
    if (count == 0) return {};
    return names->get(draw(vm, static_cast<uint32_t>(count)), uiLanguageCode());
}

// The template's catalog name, "First - Last"; none when it has none.
std::optional<std::pair<std::string, std::string>> catalogNames(VM& vm, uint32_t group, const Objd& objd,
                                                                uint32_t guid) {
    const ResourceIndex* index = vm.library.index();
    if (!index) return std::nullopt;
    try {
        const std::optional<std::vector<uint8_t>> bytes = index->load({type::CTSS, group, objd.word(39), 0});
        if (!bytes) return std::nullopt;
        const std::string text = parseStringTable(*bytes).get(0, uiLanguageCode());
        if (text.empty()) return std::nullopt;
        // "Red - Fox" splits into "Red" and "Fox", the three characters of the separator dropped.
        // A name without it becomes the first name, with an empty last name.
        const size_t dash = text.find(" - ");
        if (dash == std::string::npos) return std::pair{text, std::string()};
        return std::pair{text.substr(0, dash), text.substr(dash + 3)};
    } catch (const std::exception& error) {
        reportOnce("new Tavi names", hexString(guid), error.what());
        return std::nullopt;
    }
}

}  // namespace

std::string characterFirstName(int genderIndex) {
    const std::shared_ptr<const StringTable> names = lookupStringTable(kFirstNames, kUiGroup);
    if (!names || genderIndex < 0) return {};
    return names->get(static_cast<size_t>(genderIndex), uiLanguageCode());
}

// Makes the definition first and the neighbor record second, and returns the new neighbor id. The
// throw statements here all stand before the first write to the library, so a character they
// refuse leaves neither half behind.
int16_t createCharacter(VM& vm, uint32_t templateGuid, int32_t ageFlag, int32_t gender, int32_t variant) {
    CodeLibrary& library = vm.library;
    const std::optional<ObjdRef> ref = library.findObjdByGuid(templateGuid);
    const Objd* templateObjd = ref ? library.objd(ref->group, ref->instance) : nullptr;
    if (!templateObjd) throw VMError(122, hexString(templateGuid));
    if (templateObjd->word(objd_word::Type) == 17) throw VMError(148, hexString(templateGuid));
    // A new record goes after the largest id; past 32767 it would wrap onto one in use.
    if (!vm.neighborhood.neighbors.empty() && vm.neighborhood.neighbors.rbegin()->first == INT16_MAX) {
        throw VMError("no neighbor id left for a new character of " + hexString(templateGuid));
    }

    // Twenty random bits under a fixed prefix: a draw of 0x12345 gives 0x0FD12345. A GUID already
    // in the library is passed over by counting up.
    uint32_t guid = (static_cast<uint32_t>(vm.random()) & 0xFFFFF) | 0x0FD00000;
    while (library.findObjdByGuid(guid)) ++guid;

    // Changes go into a copy, so the template keeps its own type and GUID. A short word list is
    // padded because the words below are written by index.
    Objd objd = *templateObjd;
    if (objd.words.size() < 14) objd.words.resize(14, 0);
    objd.words[objd_word::Type] = 2;
    objd.words[objd_word::GuidLow] = static_cast<uint16_t>(guid);
    objd.words[objd_word::GuidHigh] = static_cast<uint16_t>(guid >> 16);

    // The counter is held by reference and outlives the call, so the search resumes after the last
    // instance handed out. Instances taken in this group are skipped, and the limit is tested
    // before the value is narrowed to 16 bits.
    uint32_t& counter = characterInstanceCounter();
    uint32_t instance = counter;
    while (instance <= 0xFFFF && library.objd(ref->group, static_cast<uint16_t>(instance))) ++instance;
    if (instance > 0xFFFF) throw VMError("no definition instance left for a new character in " + hexString(ref->group));
    counter = instance + 1;
    // The function table is filed under the same instance as the new definition, the way the two
    // are paired for the template.
    if (const Objf* objf = library.objf(ref->group, ref->instance)) {
        library.putObjf(ref->group, static_cast<uint16_t>(instance), *objf);
    }
    library.putObjd(ref->group, static_cast<uint16_t>(instance), std::move(objd));

    // Ids start at 1, as neighborOperand answers 0 for no neighbor. The check at the top keeps the
    // addition within 16 bits.
    const int16_t id = vm.neighborhood.neighbors.empty() ? 1 : static_cast<int16_t>(vm.neighborhood.neighbors.rbegin()->first + 1);
    NeighborRecord record;
    record.guid = guid;
    record.neighborId = id;
    record.lifeStage = lifeStageOfAgeFlag(ageFlag);
    record.personData[person::LifeStage] = record.lifeStage;
    // Gender 1 is stored as 0 and any other value as 1; the baby branch passes its gene plus one,
    // so a gene of 0 ends as 0 again.
    record.genderFlag = gender != 1 ? 1 : 0;
    record.variant = static_cast<int16_t>(variant);
    if (auto names = catalogNames(vm, ref->group, *templateObjd, templateGuid)) {
        std::tie(record.firstName, record.lastName) = std::move(*names);
    } else {
        record.firstName = randomName(vm, kFirstNames);
        record.lastName = randomName(vm, kLastNames);
    }
    vm.neighborhood.neighbors[id] = std::move(record);
    return id;
}

int16_t Context::localByte(uint8_t local) {
    if (local >= frame.locals.size()) throw VMError(8, "Make New Character: local " + std::to_string(local));
    return frame.locals[local];
}

// The operand holds either a neighbor id or the id of a person object, from which the neighbor is
// read. A missing object, one that is no person and an unknown neighbor all come back as 0, so the
// caller needs one test.
int16_t Context::neighborOperand(uint8_t scope, uint16_t value, bool isNeighborId) {
    const auto id = static_cast<int16_t>(evaluate(scope, value));
    if (isNeighborId) return vm.neighborhood.neighbors.count(id) ? id : 0;
    const Object* object = vm.objectById(id);
    if (!object || !object->isPerson()) return 0;
    const int16_t neighbor = object->person->data[person::NeighborId];
    return vm.neighborhood.neighbors.count(neighbor) ? neighbor : 0;
}

namespace {

constexpr uint8_t kBabies = 0x01, kParentAIsNeighbor = 0x02, kParentBIsNeighbor = 0x04, kTemplateFromTemps = 0x08,
                  kTemplateFromStack = 0x10, kExtraGuid = 0x40, kExtraFromTemps = 0x80;
constexpr uint32_t kDefaultTemplate = 0x7FD96B54;

// The halves go through uint16_t first: a low word of -1 would otherwise sign-extend and set all
// the high bits too.
uint32_t guidOf(int16_t low, int16_t high) {
    return static_cast<uint16_t>(low) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
}

Exit makeNewCharacter(Context& context) {
    VM& vm = context.vm;
    Object* stack = vm.objectById(context.frame.stackObject);
    if (!stack) throw VMError(21, "Make New Character");
    // The id is kept because the object is looked up anew before each push; if it has gone by
    // then, the character is still made and only its id is not listed.
    const int16_t stackId = stack->id;
    ObjectArray& made = stack->array(0);
    made.words.clear();
    made.iterator = 0;
    const uint8_t flags = context.operandByte(9);
    const std::array<int16_t, 8>& temps = context.thread.temps;

    // No value means that a default is chosen later. A token without its flag gives GUID 0, which
    // counts as a value and so rules the default out.
    std::optional<uint32_t> templateGuid;
    if (flags & kTemplateFromTemps) {
        templateGuid = guidOf(temps[0], temps[1]);
    } else if (flags & kTemplateFromStack) {
        const TemporaryToken& token = stack->token;
        templateGuid = token.flag ? guidOf(static_cast<int16_t>(token.word1), static_cast<int16_t>(token.word3)) : 0;
    }

    if (flags & kBabies) {
        const int16_t parentA =
            context.neighborOperand(context.operandByte(6), context.operandU16(7), flags & kParentAIsNeighbor);
        const int16_t parentB =
            context.neighborOperand(context.operandByte(3), context.operandU16(4), flags & kParentBIsNeighbor);
        if (parentA == 0 || parentB == 0) throw VMError(55, "Make New Character: parent");
        const int16_t count = temps[0];
        if (count < 1 || count > 10) throw VMError(118, "Make New Character: " + std::to_string(count) + " babies");
        if (!templateGuid) {
            const uint32_t guid = vm.neighborhood.neighbors.at(parentA).guid;
            templateGuid = vm.library.findObjdByGuid(guid) ? guid : kDefaultTemplate;
        }
        for (int16_t i = 0; i < count; ++i) {
            const NeighborRecord& a = vm.neighborhood.neighbors.at(parentA);
            // Genes are mixed anew for each baby. The parents are looked up both before and after
            // createCharacter, which adds to the same container.
            BabyGenes genes = mixBabyGenes(a.genetics, vm.neighborhood.neighbors.at(parentB).genetics, vm.random);
            const int16_t id = createCharacter(vm, *templateGuid, 32, genes.gender + 1, a.variant);
            NeighborRecord& baby = vm.neighborhood.neighbors.at(id);
            const NeighborRecord& first = vm.neighborhood.neighbors.at(parentA);
            // createCharacter has already filled in a life stage and names; a baby replaces them,
            // with the stage written in both places that hold it.
            baby.lifeStage = 1;
            baby.personData[person::LifeStage] = 1;
            baby.lastName = first.lastName;
            baby.firstName = characterFirstName(genes.gender);
            baby.genetics = genes.genome;
            baby.longValue = kBabyValue;
            baby.secondValue = first.secondValue;
            baby.firstParent = parentA;
            baby.secondParent = parentB;
            if (Object* holder = vm.objectById(stackId)) holder->array(0).words.push_back(id);
            if (const BabyCharacterWriter& writer = babyCharacterWriter()) {
                writer(vm, BabyRequest{id, parentA, parentB, genes.gender == 1, std::move(genes.genome),
                                       std::move(genes.faceRegions)});
            }
        }
        return Exit::True;
    }

    int32_t age = context.localByte(context.operandByte(1));
    // A local below 1 asks for a random age, one bit out of six: a draw of 3 gives 8.
    if (age < 1) age = 1 << draw(vm, 6);
    int32_t gender = context.localByte(context.operandByte(2));
    // Draws 0 to 49 give 2 and 50 to 99 give 1. A local above 2 is then folded into 2.
    if (gender < 1) gender = draw(vm, 100) < 50 ? 2 : 1;
    if (gender != 1) gender = 2;
    context.localByte(context.operandByte(0));
    uint32_t extraGuid = 0;
    if (flags & kExtraGuid) extraGuid = flags & kExtraFromTemps ? guidOf(temps[2], temps[3]) : context.operandU32(10);
    // Age, gender and variant are drawn in this order; changing it changes the characters made
    // from the same random sequence.
    const auto variant = static_cast<int32_t>(draw(vm, 4));
    const uint32_t guid = templateGuid.value_or(kDefaultTemplate);
    const int16_t id = createCharacter(vm, guid, age, gender, variant);
    if (Object* holder = vm.objectById(stackId)) holder->array(0).words.push_back(id);
    if (const NpcCharacterWriter& writer = npcCharacterWriter()) {
        // An extra GUID that is not in the library is no error: the writer gets group 0, as if
        // none was given.
        const std::optional<ObjdRef> outfit = extraGuid != 0 ? vm.library.findObjdByGuid(extraGuid) : std::nullopt;
        writer(vm, NpcRequest{id, guid, outfit ? outfit->group : 0, static_cast<int16_t>(age), gender == 2,
                              static_cast<int16_t>(variant)});
    }
    return Exit::True;
}

}  // namespace

void installCharacterPrimitive(VM& vm) { vm.registerPrimitive(19, makeNewCharacter); }

}  // namespace qvt::vm
