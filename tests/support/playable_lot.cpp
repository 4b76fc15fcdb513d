/*
 * Builds, as resource lists in memory, the game code, one character's package and a lot saved in
 * mid-play. The trees, the saved frames and the saved values are made to fit: when the Tavi's
 * stack resumes, each frame copies one restored value into a global, so a caller can see whether
 * the parameter, the local and the temp survived. Object ids tie together the blocks, state
 * records, save types, links and relationship, so a changed id or count must be followed through
 * all of them.
 */
#include "tests/support/playable_lot.h"

#include "lot/house/read_lot.h"
#include "res/byte_writer.h"
#include "res/object_block.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/string_table_builder.h"
#include "vm/object.h"
#include "vm/state/saved_state.h"

namespace qvt::test {
namespace {

constexpr uint32_t kCodeGroup = 0x7F8E0001;
constexpr uint32_t kPrivate = 0xFFFFFFFF;
constexpr uint32_t kStateGroup = 0x1D000000;
// Sizes the data arrays and encodes the records, and is also stored in the object module; these
// uses must agree, so change it only here.
constexpr uint32_t kStateVersion = 215;
constexpr uint32_t kSimulatorVersion = 203;
constexpr uint32_t kLotSize = 8;
// kMain names two different trees, one in the code group and one in the Tavi's private group; the
// other two exist only in the latter.
constexpr uint16_t kMain = 0x1000, kMiddle = 0x1001, kTop = 0x1002;

Operand param(int i) { return Operand::param(i); }

// Sleep on parameter i: a tick for each count it holds.
BhavAssembler& sleepOn(BhavAssembler& tree, int i, Target onTrue = Target::next()) {
    OperandBytes operand{};
    operand[0] = static_cast<uint8_t>(i);
    // Both exits lead to the same node, so the result of the sleep makes no difference.
    return tree.instruction(0, operand, onTrue, onTrue);
}

// Thirty ticks asleep, again and again.
BhavAssembler idleMain() {
    BhavAssembler tree("Main");
    // Node 0 refills the parameter and node 1 sleeps on it, then jumps back to 0. Without the
    // refill the second sleep would start from a spent count.
    tree.expression(param(0), op::Assign, Operand::literal(30));
    return sleepOn(tree, 0, Target::node(0));
}

std::vector<uint8_t> objf(uint16_t init, uint16_t main) {
    Objf table;
    table.name = "functions";
    // The order is fixed: init first, then main. Both callers pass 0 for init, so these objects
    // have only a main tree.
    table.entries = {{0, init}, {0, main}};
    return buildObjf(table);
}

PackageResource resource(uint32_t type, uint32_t group, uint32_t instance, std::vector<uint8_t> bytes) {
    return {{type, group, instance, 0}, std::move(bytes)};
}

std::vector<uint8_t> objectBlockNamed(const std::string& name, bool person) {
    ObjectBlockSpec spec;
    // The 16 must equal the default version of PersonBodySpec, which lays out the body below.
    spec.classes = objectClasses(17, person ? 16 : 0);
    spec.transforms = {{name, {}}, {"placement", {{0.5f, 0.5f, 0}, {0, 0, 0, 1}}}};
    if (!person) return objectBlock(spec);
    PersonBodySpec body;
    return personBlock(spec, body).bytes;
}

ObjectSavedState stateOf(int16_t id, uint8_t kind, float x, float y) {
    ObjectSavedState s;
    s.id = id;
    s.kind = kind;
    s.isPerson = kind == 2;
    s.x = x;
    s.y = y;
    s.level = 1;
    s.objectData.assign(objectDataCount(kStateVersion), 0);
    s.objectData[vm::data::ObjectId] = static_cast<uint16_t>(id);
    // An object leads itself unless told otherwise; the table's second part overrides this later.
    s.objectData[vm::data::MultiTileLead] = static_cast<uint16_t>(id);
    s.objectData[vm::data::ContainerSlot] = 0xFFFF;
    // The encoded section and the key list are separate fields, so code that adds keys must encode
    // them again, as is done for the Tavi.
    s.relationshipSection = encodeRelationshipKeys({});
    s.relationshipFormat = 3;
    s.valueSection = {0x9B, 0xFF, 0x00, 0x00};
    s.namedValueSection = {0x00, 0x00};
    s.tripleSection = {0x00, 0x00};
    return s;
}

}  // namespace

PlayableLot playableLot() {
    using P = PlayableLot;
    PlayableLot out;
    out.characterFile = "N001_User00001.package";
    out.relationshipValues = {25, -5};

    // The game data: the chair and the table's lead, its other part and its master.
    auto& code = out.code;
    code.push_back(resource(type::BHAV, kCodeGroup, kMain, idleMain().build()));
    const auto objd = [&](uint16_t instance, const char* name, uint32_t guid, uint16_t sub, uint16_t ttab = 0) {
        ObjdBuilder d;
        d.name(name).wordCount(80).guid(guid);
        if (ttab != 0) d.word(objd_word::InteractionTable, ttab);
        // sub is 0 for an object of one tile. Otherwise the parts share a master id, and sub - 1
        // is the index: 1 gives 0 for the lead and 2 gives 1 for the other part, while 3 stands
        // for the master, with 0xFFFF.
        if (sub != 0) d.word(objd_word::MasterId, 0x10).word(objd_word::SubIndex, sub == 3 ? 0xFFFF : sub - 1);
        code.push_back(resource(type::OBJD, kCodeGroup, instance, d.build()));
        code.push_back(resource(type::OBJf, kCodeGroup, instance, objf(0, kMain)));
    };
    objd(0x80, "Chair", P::kChairGuid, 0, 0x80);
    Ttab sit;
    sit.version = 70;
    TtabEntry& entry = sit.entries.emplace_back();
    entry.actionTree = kMain;
    entry.a = P::kSit;
    code.push_back(resource(type::TTAB, kCodeGroup, 0x80, buildTtab(sit)));
    code.push_back(resource(type::TTAs, kCodeGroup, 0x80, StringTableBuilder().add("Sit", 35).add("Sit", 1).build()));
    objd(0x81, "Table", P::kTableGuid, 1);
    objd(0x83, "Table part", P::kTablePartGuid, 2);
    objd(0x82, "Table master", 0xA1000004, 3);

    // The Tavi's package: its definition and trees in the private group.
    auto& tavi = out.character;
    tavi.push_back(resource(type::OBJD, kPrivate, 0x80,
                            ObjdBuilder().name("Bob").wordCount(80).word(objd_word::Type, 2).guid(P::kTaviGuid).build()));
    tavi.push_back(resource(type::OBJf, kPrivate, 0x80, objf(0, kMain)));
    // Nodes: 0 sets global 30, 1 calls the middle tree, 2 copies temp 0 to global 33, and 3 and 4
    // are the idle loop. A stack resumed at node 1 never runs node 0, so global 30 turns to 1 only
    // if the tree was started afresh.
    BhavAssembler main("Tavi Main");
    main.expression(Operand::global(30), op::Assign, Operand::literal(1))
        .call(kMiddle, {P::kSavedParam})
        .expression(Operand::global(33), op::Assign, Operand::temp(0))
        .expression(param(0), op::Assign, Operand::literal(30));
    sleepOn(main, 0, Target::node(3));
    BhavAssembler middle("Tavi middle");
    // Nodes: 0 sets parameter 3 to 1, 1 sleeps on it, 2 calls the top tree, and 3 copies parameter
    // 0 to global 31.
    middle.arguments(1).expression(param(3), op::Assign, Operand::literal(1));
    sleepOn(middle, 3).call(kTop).expression(Operand::global(31), op::Assign, param(0), Target::returnTrue(),
                                             Target::returnTrue());
    BhavAssembler top("Tavi top");
    top.locals(1);
    // Node 0 sleeps and node 1 copies local 0 to global 32.
    sleepOn(top, 3).expression(Operand::global(32), op::Assign, Operand::local(0), Target::returnTrue(),
                               Target::returnTrue());
    tavi.push_back(resource(type::BHAV, kPrivate, kMain, main.build()));
    tavi.push_back(resource(type::BHAV, kPrivate, kMiddle, middle.build()));
    tavi.push_back(resource(type::BHAV, kPrivate, kTop, top.build()));

    // The lot: an empty house of 8 by 8 tiles, one level, with a room in the middle.
    auto& lot = out.lot;
    // Elevations belong to tile corners, so 8 tiles need 9 values each way.
    lot.push_back(houseResource(house::kArray3Type, house::kElevationArray,
                                array3Block(kLotSize + 1, kLotSize + 1, 1,
                                            elementBytes(std::vector<float>((kLotSize + 1) * (kLotSize + 1), 0)))));
    // Four values for each tile, all 0 at first. The loop gives room 1 to tiles 2 to 5 both ways,
    // where the saved objects stand; tile (2, 2) starts at index 4 * (2 * 8 + 2) = 72.
    std::vector<uint16_t> rooms(kLotSize * kLotSize * 4, 0);
    for (uint32_t x = 2; x < 6; ++x)
        for (uint32_t y = 2; y < 6; ++y)
            for (uint32_t q = 0; q < 4; ++q) rooms[4 * (x * kLotSize + y) + q] = 1;
    lot.push_back(houseResource(house::kArray3Type, house::kRoomArray,
                                array3Block(kLotSize, kLotSize, 1, elementBytes(rooms))));
    lot.push_back(resource(kObjectBlockType, kStateGroup, P::kChair, objectBlockNamed("Chair_objt", false)));
    lot.push_back(resource(kObjectBlockType, kStateGroup, P::kTable, objectBlockNamed("Table_objt", false)));
    lot.push_back(resource(kObjectBlockType, kStateGroup, P::kTablePart, objectBlockNamed("Table part_objt", false)));
    lot.push_back(resource(kObjectBlockType, kStateGroup, P::kTavi, objectBlockNamed("N001_User00001 - Bob_objt", true)));

    // This variable shares its name with a namespace; saved:: still finds the namespace, because a
    // name before :: is looked up only among namespaces and types.
    LotObjects saved;
    saved.stateVersion = kStateVersion;
    // Pairs each object id with a key of saveTypes below, so the Tavi's 4 leads to the entry with
    // its GUID.
    saved.pairs = {{P::kTavi, 4}, {P::kTable, 2}, {P::kTablePart, 3}, {P::kChair, 1}};
    saved.moduleRead = true;
    saved.simulatorVersion = kSimulatorVersion;
    saved.globals.assign(simulatorGlobalsCount(kSimulatorVersion), 0);
    saved.globals[0] = P::kHour;
    saved.globals[5] = P::kMinute;
    saved.globals[1] = 3;
    saved.globals[7] = 2;
    saved.globals[8] = 1;
    saved.globals[10] = P::kLotId;
    saved.tickCount = 5000;
    saved.lotValue = 1500;
    saved.furnishingsValue = 900;
    saved.fixturesValue = 600;
    for (const uint32_t kind : {1u, 0u, 4u, 1u, 0u, 0u}) {
        SimulatorRecord record{kind, {}};
        // The word count depends on the kind: 8 for kind 1, 7 for kind 0 and 10 for the remaining
        // kind, 4.
        record.words.resize(kind == 1 ? 8 : kind == 0 ? 7 : 10, 0);
        saved.simulatorRecords.push_back(record);
    }
    saved.simulatorRead = true;
    saved.saveTypes = {{1, {P::kChairGuid, {}, 0, "Chair", 0, 0}},
                       {2, {P::kTableGuid, {}, 0, "Table", 0, 0}},
                       {3, {P::kTablePartGuid, {}, 0, "Table part", 1, 0}},
                       {4, {P::kTaviGuid, {}, 2, "Bob", 0, 0}}};
    saved.saveTypeOrder = {1, 2, 3, 4};
    saved.saveTypePrefix.assign(64, 0);
    appendU32(saved.saveTypePrefix, saved::kSaveTypeTableType);
    appendU32(saved.saveTypePrefix, 80);
    appendU32(saved.saveTypePrefix, 0);

    ObjectSavedState chair = stateOf(P::kChair, 0, 2.5f, 3.5f);
    chair.objectData[vm::data::InUseCount] = 1;  // the Tavi's link
    // Saved at node 1, the sleep, with 1 left in parameter 0: a last short sleep, then the usual
    // rounds of 30.
    chair.frames = {SavedFrame{0, kMain, 1, 0, 0, {1}, {}, 0, 0}};
    ObjectSavedState table = stateOf(P::kTable, 0, 4.5f, 4.5f);
    table.frames = {SavedFrame{0, kMain, 0, 0, 0, {}, {}, 0, 0}};
    ObjectSavedState part = stateOf(P::kTablePart, 1, 5.5f, 4.5f);
    // The lead is held twice, in the data array and in leadId, and both must name the table.
    part.objectData[vm::data::MultiTileLead] = P::kTable;
    part.leadId = P::kTable;
    part.frames = table.frames;
    ObjectSavedState bob = stateOf(P::kTavi, 2, 3.5f, 3.5f);
    bob.temps[0] = P::kSavedTemp;
    // Outermost frame first. Main and middle stand at their call nodes, 1 and 2, and top at node
    // 1, just past its sleep. Top therefore stores the saved local at once, middle then stores the
    // saved parameter, and main the saved temp.
    bob.frames = {SavedFrame{0, kMain, 1, P::kTavi, 0, {}, {}, 0, 0},
                  SavedFrame{0, kMiddle, 2, P::kTavi, 0, {static_cast<uint16_t>(P::kSavedParam)}, {}, 0, 0},
                  SavedFrame{0, kTop, 1, P::kTavi, 0, {}, {static_cast<uint16_t>(P::kSavedLocal)}, 0, 0}};
    bob.relationshipKeys = {static_cast<uint32_t>(P::kChair)};
    bob.relationshipSection = encodeRelationshipKeys(bob.relationshipKeys);
    bob.hasPersonPart = true;
    bob.animatorTag = 0xDEADBEEF;
    bob.animatorVersion = 2;
    for (size_t m = 0; m < 16; ++m) bob.motives[m] = bob.secondMotives[m] = 50.0f;
    bob.personData.assign(personDataCount(kStateVersion), 0);
    // An index of -1 leaves both slots without an interaction, so the sit entries exist only in
    // the queue.
    bob.activeInteraction.interactionIndex = -1;
    bob.secondInteraction.interactionIndex = -1;
    // The other side of the chair's in-use count of 1; drop or add a link and that count must
    // change too.
    bob.useLinks = {{P::kChair, 2, 1}};
    SavedInteraction queued;
    queued.personId = P::kTavi;
    queued.objectId = P::kChair;
    queued.objectExtra = -1;
    queued.iconId = -1;
    queued.interactionIndex = P::kSit;
    queued.priority = P::kSitPriority;
    queued.uniqueId = P::kSitId;
    queued.idWords = {P::kSitId, 0};
    queued.name = "Sit";
    bob.queue = {queued};
    // The queue already holds its own copy, so the same variable can be altered for a second
    // entry. The id is kept in two places, and both must move on by one.
    queued.objectId = 30;
    queued.uniqueId = queued.idWords[0] = P::kSitId + 1;
    bob.queue.push_back(queued);
    saved.objects = {chair, table, bob, part};

    // The byte builders read saved as it stands, so it has to be complete by this point.
    lot.push_back(resource(saved::kObjectModuleType, kStateGroup, 1, saved.objectModuleBytes()));
    lot.push_back(resource(saved::kSimulatorType, kStateGroup, 1, saved.simulatorStateBytes()));
    lot.push_back(resource(saved::kSaveTypeTableType, kStateGroup, 0x80, saved.saveTypeTableBytes()));
    for (const ObjectSavedState& s : saved.objects) {
        // The kind chooses the resource type and the object id is the instance, the same id as the
        // object's block above.
        lot.push_back(resource(objectRecordTag(s.kind), kStateGroup, static_cast<uint32_t>(s.id),
                               objectStateBytes(s, kStateVersion)));
    }
    std::vector<uint8_t> relationship;
    appendU32(relationship, 2);
    appendU32(relationship, static_cast<uint32_t>(out.relationshipValues.size()));
    // Each value is widened to 4 bytes with its sign: -5 is written as 0xFFFFFFFB.
    for (const int16_t v : out.relationshipValues) appendU32(relationship, static_cast<uint32_t>(v));
    // The instance packs both ids, the Tavi's in the upper 16 bits and the chair's in the lower,
    // and matches the key listed in the Tavi's state.
    lot.push_back(resource(saved::kRelationshipType, kStateGroup, uint32_t{P::kTavi} << 16 | P::kChair, relationship));
    return out;
}

// Keys stay as they are. The code and the character both have a definition 0x80 and a tree kMain,
// but their groups differ, so they don't collide in one package.
std::vector<PackageResource> playableLotInOnePackage(const PlayableLot& lot) {
    std::vector<PackageResource> all = lot.code;
    all.insert(all.end(), lot.character.begin(), lot.character.end());
    all.insert(all.end(), lot.lot.begin(), lot.lot.end());
    return all;
}

}  // namespace qvt::test
