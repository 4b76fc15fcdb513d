#include "tools/demo/demo.h"

#include "tools/demo/destination.h"
#include "tools/demo/hood_world.h"
#include "tools/demo/mailbox.h"
#include "tools/demo/media.h"
#include "tools/demo/tutorial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/cursors.h"
#include "files/family.h"
#include "files/lot_info.h"
#include "files/ngbh.h"
#include "files/person.h"
#include "lot/house/read_lot.h"
#include "lot/effects/effect_library.h"
#include "media/image.h"
#include "media/audio/pcm.h"
#include "media/audio/sound_banks.h"
#include "res/byte_writer.h"
#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"
#include "res/interaction_table.h"
#include "res/object_block.h"
#include "res/property_set.h"
#include "res/package_replace.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "scene/animation.h"
#include "scene/appearance.h"
#include "scene/character.h"
#include "scene/character_export.h"
#include "scene/default_parts.h"
#include "scene/face_meshes.h"
#include "scene/mesh_data.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/routing_lot.h"
#include "tests/support/slot_table_builder.h"
#include "tests/support/cursor_builder.h"
#include "tests/support/effect_builders.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/build_ui_package.h"
#include "tests/support/buy_ui_package.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/morv_demo_parts.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/morv_studio_fixtures.h"
#include "tests/support/front_end_package.h"
#include "tests/support/game_messages.h"
#include "tests/support/hood_bins_package.h"
#include "tests/support/hood_ui_package.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/house_scene.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/lighting_scripts.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/package_builder.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/tutorial_package.h"
#include "tests/support/ui_package.h"
#include "vm/state/object_state.h"
#include "vm/state/saved_state.h"

namespace qvt::demo {
namespace {

namespace fs = std::filesystem;
using test::BhavAssembler;
using test::Operand;
using test::PackageResource;
using test::Target;

constexpr uint32_t kStateVersion = 215;
constexpr uint32_t kSimulatorVersion = 203;
constexpr uint32_t kFridgeGroup = 0x7F0DE001;
constexpr uint32_t kChairGroup = 0x7F0DE002;
constexpr uint32_t kDoorGroup = 0x7F0DE003;
constexpr uint32_t kWindowGroup = 0x7F0DE004;
constexpr uint32_t kLampGroup = 0x7F0DE005;
constexpr uint32_t kStairGroup = 0x7F0DE020;  // the stair pieces, one group each from here
constexpr uint16_t kObjdInstance = 0x80;
constexpr uint16_t kModelNames = 0x85;  // STR# of an object's model names
constexpr uint16_t kEffectNames = 0x8F;  // STR# of a group's effect names
constexpr uint16_t kSoundNames = 0x4132;  // STR# of a group's sound names
constexpr uint16_t kExportedObjdInstance = 1;  // where a character export puts the definition
constexpr uint32_t kThumbnailType = 0xAC2950C1;  // the catalog's thumbnails
constexpr uint32_t kBuildTextGroup = 0x7F0DE0B1;
constexpr uint8_t kPortuguese = 35;  // the UI language of "Brazilian Portuguese"

// Object trees: Init 0x1000, Main 0x1001, the interactions from 0x1010.
constexpr uint16_t kInitTree = 0x1000;
constexpr uint16_t kMainTree = 0x1001;
constexpr uint16_t kEatTree = 0x1010;
constexpr uint16_t kInspectTree = 0x1011;
constexpr uint16_t kAskTree = 0x1012;
constexpr uint16_t kRailingStateTree = 0x1020, kSetRailingTree = 0x1021, kPortalTree = 0x1022;

constexpr uint8_t kHungerMotive = 8;
constexpr uint16_t kIdleForInput = 17;
constexpr uint16_t kSetMotiveChange = 29, kFindBestInteraction = 3, kGosubFoundAction = 30, kAnimateTavi = 106,
                   kPlaySoundEvent = 23, kEffectStopStart = 112, kDialog = 36;
constexpr uint8_t kStackObjectId = 10;  // the operand scope of the interaction's object
constexpr uint16_t kAdultAnimations = 0x81;  // STR# of a group's animations for adults
constexpr uint16_t kDialogStrings = 301;     // STR# of a group's dialog texts
constexpr uint8_t kAskMessage = 1, kAskYes = 2, kAskNo = 3, kAskTitle = 4;  // their entries, from 1
constexpr uint32_t kGlobalGroup = 0x7FD46CD0;
constexpr uint16_t kMotiveCurves = 650;  // STR# of life stage 0's, the others after it
constexpr const char* kStartHour = "8";

fs::path bodyPartsPackage(const fs::path& data) { return data / "Skins" / "DemoBodyParts.package"; }

std::string characterStem(uint32_t user, const std::string& hood = kNeighborhood) {
    const std::string file = test::characterFileName(hood, user);
    return file.substr(0, file.rfind('.'));
}

struct Placed {
    int16_t id;
    std::string blockName;  // the lot block's name: the definition's name and "_objt"
    float x, y;
    uint32_t guid;
    bool person;
    bool houseBlock = false;  // its lot block is the house's
    std::string model = {};   // the lot block's header text: the model that draws it
};

// The lot's objects: the fridge, the chair and the Tavi, the house's door and window, then
// the size's further chairs in rows from the lot's far corner and its further Tavis along
// the near edge.
std::vector<Placed> placedObjects(const DemoSize& size, const std::string& hood) {
    std::vector<Placed> placed = {
        {kFridgeId, "Fridge - Demo_objt", 2.5f, 1.5f, kFridgeGuid, false, false, kFridgeModel},
        {kChairId, "Chair - Demo_objt", 4.5f, 3.5f, kChairGuid, false, false, kChairModel},
        {kTaviId, characterStem(1, hood), 5.5f, 5.5f, kTaviGuid, true},
        {kDoorId, "Door - Demo_objt", 7.5f, 6.0f, kDoorGuid, false, true},
        {kWindowId, "Window - Demo_objt", 9.0f, 7.5f, kWindowGuid, false, true},
        {kLampId, "Lamp - Demo_objt", 6.5f, 8.5f, kLampGuid, false, false, kLampModel},
    };
    int16_t id = kLampId;
    for (uint32_t i = 0; i < size.tavis - 1; ++i) {
        const auto x = static_cast<float>(i % size.lotSize) + 0.5f;
        placed.push_back({++id, characterStem(i + 2, hood), x, 0.5f, kTaviGuid + i + 1, true});
    }
    for (uint32_t i = 0; i < size.chairs - 1; ++i) {
        const uint32_t x = size.lotSize - 1 - i % size.lotSize, y = size.lotSize - 1 - i / size.lotSize;
        placed.push_back({++id, "Chair - Demo_objt", static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                          kChairGuid, false, false, kChairModel});
    }
    // The tutorial's lot: its controller, which draws nothing, in the corner.
    if (hood == test::kTutorialNeighborhood)
        placed.push_back({++id, "Tutorial - Demo Controller_objt", static_cast<float>(size.lotSize) - 0.5f, 0.5f,
                          kTutorialControllerGuid, false});
    // N001's TV, after the others, so that their ids stay as they were.
    if (hood == kNeighborhood)
        placed.push_back({std::max<int16_t>(kTvId, static_cast<int16_t>(id + 1)), "TV - Demo_objt", kTvX, kTvY, kTvGuid,
                          false, false, kTvModel});
    return placed;
}

std::string_view asText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void writeFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A cursor of 32 by 32: a white arrow outlined in black, its tip the hot spot, with a
// square badge whose colour tells the numbers apart.
RgbaImage cursorImage(int number) {
    RgbaImage image{32, 32, std::vector<uint8_t>(32 * 32 * 4, 0)};
    const auto put = [&](int x, int y, uint32_t rgb) {
        uint8_t* p = &image.pixels[static_cast<size_t>(y * 32 + x) * 4];
        p[0] = static_cast<uint8_t>(rgb >> 16);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb);
        p[3] = 255;
    };
    for (int y = 0; y <= 18; ++y) {
        const int right = y * 2 / 3;
        for (int x = 0; x <= right; ++x) put(x, y, x == 0 || x == right || y == 18 ? 0x000000 : 0xFFFFFF);
    }
    const uint32_t badge = static_cast<uint32_t>(number * 97 % 256) << 16 | static_cast<uint32_t>(number * 53 % 256) << 8 |
                           static_cast<uint32_t>(255 - number * 7);
    for (int y = 20; y < 30; ++y)
        for (int x = 18; x < 28; ++x) put(x, y, x == 18 || x == 27 || y == 20 || y == 29 ? 0x000000 : badge);
    return image;
}

void writeCursors(const fs::path& data) {
    for (int number = 0; number < static_cast<int>(kCursorCount); ++number) {
        const std::vector<uint8_t> bytes = test::buildCursor(cursorImage(number), 0, 0);
        writeFile(data / "UI" / "Cursors" / (std::string(cursorStem(number)) + ".cur"),
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
}

// Sleeps for the ticks in parameter 0.
BhavAssembler& sleepFor(BhavAssembler& tree, int ticks, const std::string& then) {
    return tree.expression(Operand::param(0), test::op::Assign, Operand::literal(ticks))
        .instruction(0, {}, Target::label(then), Target::label(then));
}

BhavAssembler emptyInit() {
    BhavAssembler tree("init");
    tree.instruction(2, test::expressionOperand(Operand::temp(0), test::op::Assign, Operand::literal(0)),
                     Target::returnTrue(), Target::returnTrue());
    return tree;
}

// A tree that sleeps for ever, a tick at a time: the idle of the objects that do nothing.
BhavAssembler idleTree(const char* name) {
    BhavAssembler tree(name);
    tree.arguments(1).label("loop");
    sleepFor(tree, 1, "loop");
    return tree;
}

// The Tavi's life: hunger falls by the hour; every ten ticks an interaction the player
// queued runs, or else autonomy picks what would do it the most good and runs it.
BhavAssembler taviMain() {
    test::OperandBytes hungerFalls{};
    hungerFalls[0] = 7;  // the change and the limit are literals
    hungerFalls[1] = 7;
    hungerFalls[2] = kHungerMotive;
    const auto change = static_cast<uint16_t>(int16_t{-300});
    const auto limit = static_cast<uint16_t>(int16_t{-100});
    hungerFalls[4] = static_cast<uint8_t>(change);
    hungerFalls[5] = static_cast<uint8_t>(change >> 8);
    hungerFalls[6] = static_cast<uint8_t>(limit);
    hungerFalls[7] = static_cast<uint8_t>(limit >> 8);

    test::OperandBytes runQueued{};  // its countdown in parameter 0, the next queued entry started
    runQueued[2] = 1;

    BhavAssembler tree("Tavi - Main");
    tree.arguments(1)
        .instruction(kSetMotiveChange, hungerFalls)
        .label("choose")
        .instruction(kIdleForInput, runQueued, Target::next(), Target::next())
        .instruction(kFindBestInteraction, {}, Target::next(), Target::label("rest"))
        .instruction(kGosubFoundAction, {}, Target::label("rest"), Target::label("rest"))
        .label("rest");
    sleepFor(tree, 10, "choose");
    return tree;
}

// The Tavi's trees, in its character package's own group; the function table beside the
// definition the export writes.
std::vector<PackageResource> taviCode() {
    Objf functions;
    functions.name = "Tavi";
    functions.entries = {{0, kInitTree}, {0, kMainTree}};
    return {
        {{type::OBJf, morv::kCharacterGroup, kExportedObjdInstance, 0}, test::buildObjf(functions)},
        {{type::BHAV, morv::kCharacterGroup, kInitTree, 0}, emptyInit().build()},
        {{type::BHAV, morv::kCharacterGroup, kMainTree, 0}, taviMain().build()},
    };
}

// The Init of a Tavi that arrives on a lot: it may stand at floor height on the ground and
// on floors.
BhavAssembler arrivingInit() {
    constexpr uint16_t kOnFloorAndTerrain = 0x3;
    constexpr int kHeightsData = 4, kPlacementFlagsData = 42;
    BhavAssembler init("init");
    init.expression(Operand::objectData(kHeightsData), test::op::Assign, Operand::literal(1))
        .expression(Operand::objectData(kPlacementFlagsData), test::op::Assign, Operand::literal(kOnFloorAndTerrain),
                    Target::returnTrue(), Target::returnTrue());
    return init;
}

// The definition character creation copies into each Tavi it saves: a template object
// whose group holds the Tavi's trees, so that a family made in the game lives as the demo's
// own and arrives where it moves in.
std::vector<PackageResource> personTemplate() {
    constexpr uint32_t kPersonTemplateGroup = 0x7F0DE072;
    constexpr uint16_t kTemplateType = 16;
    test::ObjdBuilder objd;
    objd.name("Tavi - Template").wordCount(100).guid(morv::kDefaultTemplateGuid).word(objd_word::Type, kTemplateType);
    std::vector<PackageResource> out = {{{type::OBJD, kPersonTemplateGroup, kExportedObjdInstance, 0}, objd.build()}};
    for (PackageResource& r : taviCode()) {
        r.key.group = kPersonTemplateGroup;
        if (r.key.type == type::BHAV && r.key.instance == kInitTree) r.bytes = arrivingInit().build();
        out.push_back(std::move(r));
    }
    return out;
}

// The motive curves autonomy weighs advertisements with, one set for each life stage:
// hunger counts in proportion, the other motives not at all.
std::vector<PackageResource> motiveCurves() {
    std::vector<std::string> curves(kHungerMotive + 1, "(0;0)");
    curves[kHungerMotive] = "(-100;-100)(100;100)";
    std::vector<PackageResource> out;
    for (uint16_t stage = 0; stage < 6; ++stage) {
        out.push_back({{type::STR, kGlobalGroup, static_cast<uint16_t>(kMotiveCurves + stage), 0},
                       writeStringTable(curves)});
    }
    return out;
}

// Eat: the Tavi starts the eating sound and the fridge's steam and plays the fridge's
// eating animation, then its hunger rises by 40.
BhavAssembler eatTree() {
    test::OperandBytes steam{};  // effect 0 of the fridge's group started on the fridge, at its placement
    steam[1] = kStackObjectId;
    test::OperandBytes sound{};  // sound 0 of the fridge's group, once, at the Tavi
    test::OperandBytes play{};
    play[0] = 0;                 // entry 0 of the list
    play[3] = 32;                // at its own speed
    play[6] = kAdultAnimations;  // the adults' list of the fridge's group
    BhavAssembler tree("Interaction - Eat");
    tree.instruction(kPlaySoundEvent, sound, Target::next(), Target::next())
        .instruction(kEffectStopStart, steam, Target::next(), Target::next())
        .instruction(kAnimateTavi, play, Target::next(), Target::next())
        .expression({14, kHungerMotive}, test::op::Add, Operand::literal(40), Target::returnTrue(),
                    Target::returnTrue());
    return tree;
}

// Inspect, a fridge interaction only a player chooses (it advertises nothing): the Tavi
// plays the fridge's look-inside animation.
BhavAssembler inspectTree() {
    test::OperandBytes play{};
    play[0] = 1;                 // entry 1 of the list
    play[3] = 32;                // at its own speed
    play[6] = kAdultAnimations;  // the adults' list of the fridge's group
    BhavAssembler tree("Interaction - Inspect");
    tree.instruction(kAnimateTavi, play, Target::returnTrue(), Target::returnTrue());
    return tree;
}

// Ask: the Tavi is asked whether to sit; the question keeps the clock running. Yes plays
// the chair's first animation, no its second.
BhavAssembler askTree() {
    test::OperandBytes question{};
    question[2] = kAskMessage;
    question[3] = kAskYes;
    question[4] = kAskNo;
    question[5] = 1;     // a yes or no question
    question[6] = kAskTitle;
    question[7] = 0x80;  // the lot's clock keeps running while it is open
    test::OperandBytes yes{}, no{};
    yes[0] = 0, no[0] = 1;
    yes[3] = no[3] = 32;  // at their own speed
    yes[6] = no[6] = kAdultAnimations;
    BhavAssembler tree("Interaction - Ask");
    tree.instruction(kDialog, question, Target::next(), Target::label("no"))
        .instruction(kAnimateTavi, yes, Target::returnTrue(), Target::returnTrue())
        .label("no")
        .instruction(kAnimateTavi, no, Target::returnTrue(), Target::returnTrue());
    return tree;
}

// What the catalog lists of an object and how it may be placed: its price, its room and
// function bits (the buy catalog) or build type (the build catalog), its texts in
// Portuguese, its object type, and the placement words its Init gives it (object data 42,
// the placement flags, and 13, the wall words; every one stands on the floor).
struct CatalogSpec {
    uint16_t price = 0;
    uint16_t rooms = 0;
    uint16_t functions = 0;
    uint16_t buildType = 0;
    const char* catalogName = "";
    const char* description = "";
    uint16_t objectType = 4;
    int16_t placementFlags = 0x3;  // on floors and on terrain
    int16_t wallWords = 0;
    // How much wall it cuts out (OBJf function 48), 0 for none.
    int16_t wallCut = 0;
    // The build catalog's subsort bits (word 72): doors 1, windows 2.
    uint16_t buildSubsort = 0;
};

constexpr uint16_t kCatalogStrings = 0x80;  // CTSS of an object's catalog texts
constexpr uint16_t kWallCutTree = 0x1002;
constexpr int kHeightsData = 4, kWallWordsData = 13, kPlacementData = 42;
constexpr size_t kAspirationData = 46;  // person data: the aspiration's bit

// The object's Init: its placement words.
BhavAssembler placementInit(const CatalogSpec& spec) {
    BhavAssembler tree("init");
    tree.expression(Operand::objectData(kHeightsData), test::op::Assign, Operand::literal(1))
        .expression(Operand::objectData(kWallWordsData), test::op::Assign, Operand::literal(spec.wallWords))
        .expression(Operand::objectData(kPlacementData), test::op::Assign, Operand::literal(spec.placementFlags),
                    Target::returnTrue(), Target::returnTrue());
    return tree;
}

std::vector<PackageResource> objectType(uint32_t group, uint32_t guid, const std::string& name,
                                        const std::string& model, std::optional<uint16_t> interactions,
                                        const CatalogSpec& spec) {
    test::ObjdBuilder objd;
    objd.name(name)
        .wordCount(100)
        .guid(guid)
        .word(objd_word::Type, spec.objectType)
        .word(objd_word::ModelName, 0)
        .word(16, spec.price)
        .word(37, spec.rooms)
        .word(38, spec.functions)
        .word(39, kCatalogStrings)
        .word(67, spec.buildType)
        .word(72, spec.buildSubsort);
    if (interactions) objd.word(objd_word::InteractionTable, *interactions);
    Objf functions;
    functions.name = name;
    functions.entries = {{0, kInitTree}, {0, kMainTree}};
    std::vector<PackageResource> out = {
        {{type::OBJD, group, kObjdInstance, 0}, objd.build()},
        {{type::STR, group, kModelNames, 0}, writeStringTable({model})},
        {{type::CTSS, group, kCatalogStrings, 0},
         test::StringTableBuilder().add(spec.catalogName, kPortuguese).add(spec.description, kPortuguese).build()},
        {{type::BHAV, group, kInitTree, 0}, placementInit(spec).build()},
        {{type::BHAV, group, kMainTree, 0}, idleTree("main").build()},
    };
    if (spec.wallCut != 0) {
        functions.entries.resize(49);
        functions.entries[48] = {0, kWallCutTree};
        BhavAssembler cut("wall cut");
        cut.expression(Operand::temp(0), test::op::Assign, Operand::literal(spec.wallCut), Target::returnTrue(),
                       Target::returnTrue());
        out.push_back({{type::BHAV, group, kWallCutTree, 0}, cut.build()});
    }
    out.push_back({{type::OBJf, group, kObjdInstance, 0}, test::buildObjf(functions)});
    return out;
}

constexpr CatalogSpec kFridgeEntry{kFridgePrice, 0x1, 0x4, 0, "Geladeira Demo", "Sempre cheia: a fome passa num instante."};
constexpr CatalogSpec kChairEntry{kChairPrice, 0x21, 0x1, 0, "Cadeira Demo", "Uma cadeira de madeira para sentar um pouco.",
                                  4, 0x3, 0x100};
constexpr CatalogSpec kLampEntry{kLampPrice, 0x8, 0x80, 0, "Abajur Demo", "Uma luz de p\xC3\xA9, cara e elegante."};
// The door and the window cut their wall out (answer 2: one wall piece each); no check of
// the tile they stand on, which their wall's line crosses.
// Build type 8: the build catalog's doors and windows.
constexpr CatalogSpec kDoorEntry{kDoorPrice, 0, 0, 8, "Porta Demo", "Uma porta de madeira.", 11, 0x403, 0, 2, 0x1};
constexpr CatalogSpec kWindowEntry{kWindowPrice, 0, 0, 8, "Janela Demo", "Uma janela de vidro.", 12, 0x403, 0, 2, 0x2};

// A box on the floor, centred on the object's tile.
MeshData box(float width, float depth, float height) {
    return test::boxMesh("box", {-width / 2, -depth / 2, 0}, {width / 2, depth / 2, height});
}

// A lit material of one colour, on a plain texture of the same name: a part with no
// material is drawn flat, taking no light, where every object should take the lot's.
std::vector<PackageResource> paint(const std::string& material, std::array<uint8_t, 4> colour) {
    return {test::textureResource(material, test::solidImage(8, 8, colour)),
            test::standardMaterialResource(material, material)};
}

// A box model in one colour, its material "<model>_paint".
std::vector<PackageResource> paintedModel(const std::string& model, const MeshData& mesh, std::array<uint8_t, 4> colour) {
    std::vector<PackageResource> out = paint(model + "_paint", colour);
    for (PackageResource& r : test::modelResources(model, {mesh}, {model + "_paint"})) out.push_back(std::move(r));
    return out;
}

// One piece of the modular stair set: a slab model, the railing state in attribute 0 on the
// steps, and on the top and end steps a portal slot each, whose names pair into the flight's
// stair link.
std::vector<PackageResource> stairPiece(uint32_t group, uint32_t guid, const std::string& name, uint16_t objectType,
                                        const MeshData& slab, std::optional<int32_t> portalName) {
    const std::string model = "stair_demo_" + std::to_string(group & 0xF);
    test::ObjdBuilder objd;
    objd.name(name)
        .wordCount(100)
        .guid(guid)
        .word(objd_word::Type, objectType)
        .word(objd_word::ModelName, 0)
        .word(objd_word::AttributeCount, 2)
        .word(objd_word::SlotTable, portalName ? kObjdInstance : 0);
    Objf functions;
    functions.name = name;
    functions.entries.resize(49);
    functions.entries[0] = {0, kInitTree};
    functions.entries[1] = {0, kMainTree};
    BhavAssembler init("init");
    init.expression(Operand::attribute(0), test::op::Assign, Operand::literal(1), Target::returnTrue(),
                    Target::returnTrue());
    std::vector<PackageResource> out = {
        {{type::STR, group, kModelNames, 0}, writeStringTable({model})},
        {{type::BHAV, group, kInitTree, 0}, init.build()},
        {{type::BHAV, group, kMainTree, 0}, idleTree("main").build()},
    };
    if (objectType == 11 || objectType == 12) {
        functions.entries[47] = {0, kSetRailingTree};
        functions.entries[48] = {0, kRailingStateTree};
        out.push_back({{type::BHAV, group, kRailingStateTree, 0},
                       BhavAssembler("railing state")
                           .expression(Operand::temp(0), test::op::Assign, Operand::attribute(0), Target::returnTrue(),
                                       Target::returnTrue())
                           .build()});
        out.push_back({{type::BHAV, group, kSetRailingTree, 0},
                       BhavAssembler("set railing")
                           .arguments(1)
                           .expression(Operand::attribute(0), test::op::Assign, Operand::param(0),
                                       Target::returnTrue(), Target::returnTrue())
                           .build()});
    }
    if (portalName) {
        functions.entries[15] = {kPortalTree, kPortalTree};
        out.push_back({{type::BHAV, group, kPortalTree, 0},
                       BhavAssembler("portal").instruction(2, {}, Target::returnTrue(), Target::returnTrue()).build()});
        SlotTable slots;
        slots.version = 8;
        slots.entries = {test::portalSlot(0, 0, *portalName)};
        out.push_back({{type::SLOT, group, kObjdInstance, 0}, test::buildSlot(slots)});
        out.push_back({{type::STR, group, 144, 0}, writeStringTable({"flight_bottom", "flight_top"})});
    }
    out.push_back({{type::OBJD, group, kObjdInstance, 0}, objd.build()});
    out.push_back({{type::OBJf, group, kObjdInstance, 0}, test::buildObjf(functions)});
    for (PackageResource& r : test::modelResources(model, {slab}, {"stair_demo_wood"})) out.push_back(std::move(r));
    return out;
}

std::vector<PackageResource> stairSet() {
    std::vector<PackageResource> out = paint("stair_demo_wood", {160, 120, 80, 255});
    auto add = [&](std::vector<PackageResource> piece) {
        for (PackageResource& r : piece) out.push_back(std::move(r));
    };
    const MeshData step = box(0.25f, 1.0f, 0.1875f);
    add(stairPiece(kStairGroup, kStairTopGuid, "Stair Modular - Demo - Portal - A", 12, step, 0));
    add(stairPiece(kStairGroup + 1, kStairStepGuid, "Stair Modular - Demo - Step", 11, step, std::nullopt));
    add(stairPiece(kStairGroup + 2, kStairEndGuid, "Stair Modular - Demo - End", 11, step, 1));
    add(stairPiece(kStairGroup + 3, kStairLandingGuid, "Stair Modular - Demo Stub", 4, box(1.0f, 1.0f, 0.02f),
                   std::nullopt));
    add(stairPiece(kStairGroup + 4, kStairPlaceholderGuid, "Stair Modular - Demo Cutout", 4, box(0.02f, 0.02f, 0.02f),
                   std::nullopt));
    return out;
}

// A clip of that length whose root sways a little, so that a player sees it move.
PackageResource animation(const std::string& name, float lengthMs) {
    Animation clip;
    clip.name = name;
    clip.length = lengthMs;
    AnimationChannel root;
    root.name = "root_trans";
    root.curves = {Curve{{{0, 0}, {lengthMs / 2, 0.05f}, {lengthMs, 0}}}};
    clip.channels = {root};
    return {test::namedKey(type::ANIM, animationResourceName(name)), writeAnimation(clip)};
}

// The deck column, a post, and the fireplace's parts, whose "CT - Get Link Data" answers
// attributes 5 and 6 (the links below and above, which OBJf function 35 sets) and 7 (the
// kind: 1 a mantle, 2 the hearth a mantle stands in front of, 3 another chimney piece).
constexpr uint32_t kDeckColumnGroup = 0x7F0DE006;
constexpr uint32_t kFireplaceGroupBase = 0x7F0DE010;
constexpr uint16_t kLinksTree = 0x1020, kLinkTree = 0x1021;
constexpr uint16_t kFunctionLink = 35;
constexpr int16_t kAnywhere = 0x303;  // on floors, on terrain, where no floor is

struct FireplacePart {
    uint32_t guid;
    const char* name;
    const char* model;
    int16_t kind;
    uint16_t price;
    float width, depth, height;
};
constexpr FireplacePart kFireplaceParts[] = {
    {kFireplaceMantleGuid, kFireplaceMantle, "fireplace_demo_mantle", 1, 0, 0.9f, 0.4f, 1.2f},
    {kChimneyHearthGuid, kChimneyHearth, "chimney_demo_hearth", 2, 60, 0.9f, 0.9f, 3.0f},
    {kChimneyTopGuid, kChimneyTop, "chimney_demo_top", 3, 30, 0.7f, 0.7f, 1.0f},
    {kChimneyTopFpGuid, kChimneyTopFp, "chimney_demo_top_fp", 3, 40, 0.7f, 0.7f, 1.0f},
    {kChimneyFoundationGuid, kChimneyFoundation, "chimney_demo_foundation", 3, 20, 0.9f, 0.9f, 3.0f},
};

std::vector<PackageResource> deckColumnType() {
    const CatalogSpec spec{25, 0, 0, 0, "Coluna Demo", "Uma coluna de deque.", 4, 0x303};
    return objectType(kDeckColumnGroup, kDeckColumnGuid, "Deck Column - Demo", "deck_column_demo", std::nullopt, spec);
}

std::vector<PackageResource> fireplacePartType(uint32_t group, const FireplacePart& part) {
    test::ObjdBuilder objd;
    objd.name(part.name)
        .wordCount(100)
        .guid(part.guid)
        .word(objd_word::Type, 4)
        .word(objd_word::ModelName, 0)
        .word(objd_word::AttributeCount, 8)
        .word(16, part.price);
    BhavAssembler init("init");
    init.expression(Operand::objectData(kHeightsData), test::op::Assign, Operand::literal(1))
        .expression(Operand::objectData(kPlacementData), test::op::Assign, Operand::literal(kAnywhere))
        .expression(Operand::attribute(5), test::op::Assign, Operand::literal(-1))
        .expression(Operand::attribute(6), test::op::Assign, Operand::literal(-1))
        .expression(Operand::attribute(7), test::op::Assign, Operand::literal(part.kind), Target::returnTrue(),
                    Target::returnTrue());
    BhavAssembler links("CT - Get Link Data");
    links.expression(Operand::temp(0), test::op::Assign, Operand::attribute(5))
        .expression(Operand::temp(1), test::op::Assign, Operand::attribute(6))
        .expression(Operand::temp(2), test::op::Assign, Operand::attribute(7), Target::returnTrue(),
                    Target::returnTrue());
    BhavAssembler link("link");
    link.arguments(2)
        .expression(Operand::attribute(5), test::op::Assign, Operand::param(0))
        .expression(Operand::attribute(6), test::op::Assign, Operand::param(1), Target::returnTrue(),
                    Target::returnTrue());
    Objf functions;
    functions.name = part.name;
    functions.entries.assign(kFunctionLink + 1, {0, 0});
    functions.entries[0] = {0, kInitTree};
    functions.entries[1] = {0, kMainTree};
    functions.entries[kFunctionLink] = {0, kLinkTree};
    return {
        {{type::OBJD, group, kObjdInstance, 0}, objd.build()},
        {{type::STR, group, kModelNames, 0}, writeStringTable({part.model})},
        {{type::BHAV, group, kInitTree, 0}, init.build()},
        {{type::BHAV, group, kMainTree, 0}, idleTree("main").build()},
        {{type::BHAV, group, kLinksTree, 0}, links.build()},
        {{type::BHAV, group, kLinkTree, 0}, link.build()},
        {{type::OBJf, group, kObjdInstance, 0}, test::buildObjf(functions)},
    };
}

const CatalogSpec* catalogSpecOf(uint32_t guid) {
    switch (guid) {
        case kFridgeGuid: return &kFridgeEntry;
        case kChairGuid: return &kChairEntry;
        case kLampGuid: return &kLampEntry;
        case kDoorGuid: return &kDoorEntry;
        case kWindowGuid: return &kWindowEntry;
        default: return nullptr;
    }
}

std::vector<PackageResource> objectPackage() {
    std::vector<PackageResource> out =
        objectType(kFridgeGroup, kFridgeGuid, "Fridge - Demo", kFridgeModel, 0x80, kFridgeEntry);
    Ttab table;
    table.name = "Fridge - Demo";
    table.version = 78;
    TtabEntry eat;
    eat.actionTree = kEatTree;
    eat.motives.assign(7, std::vector<TtabMotive>(16));
    for (std::vector<TtabMotive>& ageGroup : eat.motives) ageGroup[kHungerMotive] = {50, 100, 0};
    TtabEntry inspect;
    inspect.actionTree = kInspectTree;
    inspect.a = 1;
    inspect.b = 1;
    inspect.motives.assign(7, std::vector<TtabMotive>(16));
    table.entries = {eat, inspect};
    out.push_back({{type::TTAB, kFridgeGroup, 0x80, 0}, test::buildTtab(table)});
    out.push_back({{type::TTAs, kFridgeGroup, 0x80, 0}, writeStringTable({"Eat", "Inspect"})});
    out.push_back({{type::BHAV, kFridgeGroup, kEatTree, 0}, eatTree().build()});
    out.push_back({{type::BHAV, kFridgeGroup, kInspectTree, 0}, inspectTree().build()});
    out.push_back({{type::STR, kFridgeGroup, kAdultAnimations, 0},
                   writeStringTable({"a2o-fridge-eat", "a2o-fridge-inspect"})});
    out.push_back({{type::STR, kFridgeGroup, kSoundNames, 0}, writeStringTable({kEatSound})});
    out.push_back({{type::STR, kFridgeGroup, kEffectNames, 0}, writeStringTable({kFridgeEffect})});
    for (PackageResource& r : objectType(kChairGroup, kChairGuid, "Chair - Demo", kChairModel, 0x80, kChairEntry)) {
        out.push_back(std::move(r));
    }
    Ttab chairTable;
    chairTable.name = "Chair - Demo";
    chairTable.version = 78;
    TtabEntry ask;
    ask.actionTree = kAskTree;
    ask.f = 0xFFFF;  // above any Tavi's motivation: autonomy never asks
    ask.motives.assign(7, std::vector<TtabMotive>(16));
    chairTable.entries = {ask};
    out.push_back({{type::TTAB, kChairGroup, 0x80, 0}, test::buildTtab(chairTable)});
    out.push_back({{type::TTAs, kChairGroup, 0x80, 0}, writeStringTable({kAskInteraction})});
    out.push_back({{type::BHAV, kChairGroup, kAskTree, 0}, askTree().build()});
    out.push_back({{type::STR, kChairGroup, kAdultAnimations, 0}, writeStringTable({kChairYesAnimation, kChairNoAnimation})});
    out.push_back({{type::STR, kChairGroup, kDialogStrings, 0},
                   writeStringTable({kAskText, kAskYesLabel, kAskNoLabel, kAskTitleText})});
    for (PackageResource& r : objectType(kDoorGroup, kDoorGuid, "Door - Demo", "door_demo", std::nullopt, kDoorEntry))
        out.push_back(std::move(r));
    for (PackageResource& r :
         objectType(kWindowGroup, kWindowGuid, "Window - Demo", "window_demo", std::nullopt, kWindowEntry))
        out.push_back(std::move(r));
    for (PackageResource& r : objectType(kLampGroup, kLampGuid, "Lamp - Demo", kLampModel, std::nullopt, kLampEntry))
        out.push_back(std::move(r));
    for (PackageResource& r : paint("lamp_demo_brass", {210, 180, 110, 255})) out.push_back(std::move(r));
    for (PackageResource& r : test::lampModelResources(kLampModel, {box(0.3f, 0.3f, 1.6f)}, {test::demoLampBulb()}, {},
                                                       {"lamp_demo_brass"}))
        out.push_back(std::move(r));
    for (PackageResource& r : paintedModel(kFridgeModel, box(0.8f, 0.8f, 1.8f), {230, 230, 235, 255}))
        out.push_back(std::move(r));
    // The door and the window as thin panels in their walls' holes.
    for (PackageResource& r : paintedModel("door_demo", box(0.8f, 0.08f, 2.1f), {120, 80, 50, 255})) out.push_back(std::move(r));
    for (PackageResource& r : paintedModel("window_demo", box(0.9f, 0.06f, 0.9f), {170, 210, 240, 255}))
        out.push_back(std::move(r));
    for (PackageResource& r : test::modelResources(kChairModel, {box(0.5f, 0.5f, 0.9f)}, {kChairWoodMaterial}))
        out.push_back(std::move(r));
    // The chair's two looks for the design tool: its subset in wood or in blue, each a
    // material on a 64-pixel swatch.
    const struct {
        const char* material;
        std::array<uint8_t, 4> colour;
        bool isDefault;
    } looks[] = {{kChairWoodMaterial, {150, 100, 60, 255}, true}, {kChairBlueMaterial, {60, 90, 210, 255}, false}};
    uint32_t variant = 1;
    for (const auto& look : looks) {
        out.push_back(test::textureResource(look.material, test::solidImage(64, 64, look.colour)));
        out.push_back(test::standardMaterialResource(look.material, look.material));
        out.push_back({{kMaterialVariantType, kChairGroup, variant++, 0},
                       test::PropertySetBuilder()
                           .string("type", "modelMaterial")
                           .string("modelName", std::string(kChairModel) + "_cres")
                           .string("subsetName", kChairSubset)
                           .string("name", look.material)
                           .uint32("family", 1)
                           .uint32("objectGUID", kChairGuid)
                           .uint32("materialStateFlags", 0)
                           .string("defaultMaterial", look.isDefault ? "true" : "false")
                           .build()});
    }
    for (PackageResource& r : deckColumnType()) out.push_back(std::move(r));
    for (PackageResource& r : paintedModel("deck_column_demo", box(0.2f, 0.2f, 0.75f), {150, 110, 75, 255}))
        out.push_back(std::move(r));
    for (PackageResource& r : paint("fireplace_demo_brick", {150, 75, 55, 255})) out.push_back(std::move(r));
    uint32_t group = kFireplaceGroupBase;
    for (const FireplacePart& part : kFireplaceParts) {
        for (PackageResource& r : fireplacePartType(group++, part)) out.push_back(std::move(r));
        for (PackageResource& r :
             test::modelResources(part.model, {box(part.width, part.depth, part.height)}, {"fireplace_demo_brick"}))
            out.push_back(std::move(r));
    }
    for (PackageResource& r : stairSet()) out.push_back(std::move(r));
    for (PackageResource& r : tutorialControllerType()) out.push_back(std::move(r));
    for (PackageResource& r : tvResources()) out.push_back(std::move(r));
    for (PackageResource& r : mailboxResources()) out.push_back(std::move(r));
    for (PackageResource& r : personTemplate()) out.push_back(std::move(r));
    for (PackageResource& r : motiveCurves()) out.push_back(std::move(r));
    out.push_back(animation("a-idle-neutral", 2000));
    out.push_back(animation("a2o-fridge-eat", 1500));
    out.push_back(animation("a2o-fridge-inspect", 2500));
    out.push_back(animation(kChairYesAnimation, 4000));
    out.push_back(animation(kChairNoAnimation, 4000));
    return out;
}

// The neighborhood dialogs' texts in the demo's language (the tests read the fallbacks).
std::vector<PackageResource> hoodDialogTexts() {
    constexpr uint32_t kHoodTextGroup = 0x7F3A262A;
    std::vector<std::string> moves(8), bins(31);
    moves[2] = "A família %s não pode pagar este lote.";
    moves[3] = "Famílias não podem morar em lotes comunitários.";
    moves[4] = "Este lote já está ocupado.";
    moves[5] = "Mudar a família %s para este lote?";
    moves[6] = "Custo da mudança: ";
    moves[7] = "Só pode haver um lote com esse nome no bairro. Tente de novo!";
    bins[14] = "Tem certeza de que quer apagar este lote?";
    bins[18] = "Mudar a família %s para o Estoque de Famílias? (Os pertences serão vendidos e a família "
               "perderá as recompensas que tiver ganhado.)";
    bins[23] = "Apagar a família %s e o seu lote?";
    bins[25] = "Lotes vazios não vão para o Estoque de Lotes e Casas.";
    bins[26] = "Tem certeza de que quer demolir o lote: %s?";
    bins[27] = "Tem certeza de que quer mover o lote %s para o Estoque de Lotes e Casas?";
    bins[28] = "<Nome do lote>";
    bins[29] = "Primeiro mude a família %s deste lote para o Estoque de Famílias antes de demoli-lo.";
    bins[30] = "A família %s que mora no lote vai com ele e perde as relações com os vizinhos.";
    return {test::uiStringsResource(kHoodTextGroup, 130, moves), test::uiStringsResource(kHoodTextGroup, 131, bins)};
}

// The UI: a panel window holding one picture, a framed gradient.
std::vector<PackageResource> uiPackage() {
    RgbaImage picture = test::solidImage(128, 128, {20, 30, 90, 255});
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4];
            const bool frame = x < 4 || y < 4 || x >= 124 || y >= 124;
            p[0] = frame ? 240 : static_cast<uint8_t>(40 + x);
            p[1] = frame ? 200 : static_cast<uint8_t>(60 + y);
            p[2] = frame ? 40 : 160;
        }
    char image[32];
    std::snprintf(image, sizeof image, "{%08x,%08x}", kUiImageGroup, kUiImageInstance);
    const UiScriptTree script{{test::uiWindow(
        "LEGACY", {{"clsid", "VXWinGen"}, {"id", "0x1"}, {"winflag_visible", "yes"}, {"area", "(0,0,1280,720)"}},
        {test::uiWindow("LEGACY", {{"clsid", "VXWinBMP"}, {"id", "0x2"}, {"winflag_visible", "yes"},
                                   {"area", "(16,16,144,144)"}, {"image", image}})})}};
    std::vector<PackageResource> out = {test::uiScriptResource(kUiScriptGroup, kUiScriptInstance, script),
                                        test::uiImageResource(kUiImageGroup, kUiImageInstance, picture)};
    for (PackageResource& r : test::liveUiResources()) out.push_back(std::move(r));
    for (PackageResource& r : test::frontEndResources()) out.push_back(std::move(r));
    for (PackageResource& r : test::dialogImages()) out.push_back(std::move(r));
    for (PackageResource& r : test::morvUiResources()) out.push_back(std::move(r));
    for (PackageResource& r : test::buyUiResources()) out.push_back(std::move(r));
    for (PackageResource& r : test::buildUiResources()) out.push_back(std::move(r));
    for (PackageResource& r : test::hoodUiResources()) out.push_back(std::move(r));
    // The neighborhood's bins and dialogs.
    for (PackageResource& r : test::hoodBinsResources()) out.push_back(std::move(r));
    for (PackageResource& r : hoodDialogTexts()) out.push_back(std::move(r));
    // The dialogs' buttons and the questions before leaving the lot.
    for (PackageResource& r : test::dialogTextResources()) out.push_back(std::move(r));
    for (PackageResource& r : loadingScreenResources()) out.push_back(std::move(r));
    // The tutorial's step panel, its arrows and the step picture.
    for (PackageResource& r : test::tutorialUiResources()) out.push_back(std::move(r));
    return out;
}

// The house's blocks, and the blocks of the objects placed on it.
std::vector<PackageResource> houseResources(const test::HouseScene& house, const std::vector<Placed>& placed) {
    std::vector<PackageResource> out = house.lotResources;
    for (const Placed& p : placed) {
        if (p.houseBlock) continue;
        test::ObjectBlockSpec spec;
        spec.classes = test::objectClasses(17, p.person ? 16 : 0);
        spec.placement = {{p.x, p.y, 0.0f}, {0, 0, 0, 1}};
        spec.transforms = {{p.blockName, {}}};
        spec.headerText = p.model;
        std::vector<uint8_t> bytes =
            p.person ? test::personBlock(spec, test::PersonBodySpec{}).bytes : test::objectBlock(spec);
        out.push_back(test::houseResource(kObjectBlockType, static_cast<uint16_t>(p.id), std::move(bytes)));
    }
    return out;
}

ObjectSavedState savedObject(const Placed& p) {
    ObjectSavedState s = test::plainObjectState(p.id, p.person ? 2 : 0, p.x, p.y, kStateVersion);
    if (p.person) {
        s.motives[kHungerMotive] = -20;  // a little hungry
        // Who the Tavi is in the neighborhood: its neighbor record and its family.
        if (s.personData.size() > 61) {
            s.personData[31] = static_cast<uint16_t>(kTaviNeighborId + (p.guid - kTaviGuid));
            s.personData[61] = static_cast<uint16_t>(kFamilyId);
            // Ana lives for fortune, Bia for romance.
            s.personData[kAspirationData] = (p.guid - kTaviGuid) % 2 == 0 ? 2 : 4;
        }
    }
    if (p.id == kLampId) s.attributes = {0, 0, 1};  // switched on
    // The placement words its Init gave it.
    if (const CatalogSpec* spec = catalogSpecOf(p.guid)) {
        s.objectData[kHeightsData] = 1;
        s.objectData[kWallWordsData] = static_cast<uint16_t>(spec->wallWords);
        s.objectData[kPlacementData] = static_cast<uint16_t>(spec->placementFlags);
    }
    return s;
}

// The saved state: every object at its place, tick 0 at 8:00, the family's funds.
std::vector<PackageResource> savedStateResources(const std::vector<Placed>& placed) {
    LotObjects state;
    state.stateVersion = kStateVersion;
    state.moduleRead = true;
    state.groupsRead = true;
    state.simulatorRead = true;
    state.simulatorVersion = kSimulatorVersion;
    state.globals.assign(simulatorGlobalsCount(kSimulatorVersion), 0);
    state.globals[0] = static_cast<uint16_t>(std::stoi(kStartHour));
    state.globals[9] = static_cast<uint16_t>(kFamilyId);
    state.globals[13] = kFamilyFunds % 10000;
    state.globals[14] = kFamilyFunds / 10000;
    state.globals[22] = 1;  // a built lot: it may go to the Lots & Houses bin
    state.householdFunds = kFamilyFunds;
    state.lotValue = kHouseValue;
    for (uint32_t i = 0; i < 6; ++i) {
        SimulatorRecord record{i == 0 ? 1u : 0u, {}};
        record.words.assign(record.kind == 1 ? 8 : 7, 0);
        state.simulatorRecords.push_back(record);
    }
    state.saveTypePrefix.assign(64, 0);
    appendU32(state.saveTypePrefix, saved::kSaveTypeTableType);
    appendU32(state.saveTypePrefix, 80);
    appendU32(state.saveTypePrefix, 0);
    int16_t index = 0;
    for (const Placed& p : placed) {
        ++index;
        SaveType type;
        type.guid = p.guid;
        type.kind = p.person ? 2 : 0;
        type.name = p.blockName.substr(0, p.blockName.find("_objt"));
        state.saveTypes[index] = type;
        state.saveTypeOrder.push_back(index);
        state.saveTypeOfObject[p.id] = index;
        state.pairs.push_back({static_cast<uint32_t>(p.id), static_cast<uint32_t>(index)});
        state.objects.push_back(savedObject(p));
    }

    std::vector<PackageResource> out;
    const auto add = [&](uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
        out.push_back({{type, 0x1D000000, instance, 0}, std::move(bytes)});
    };
    add(saved::kObjectModuleType, 1, state.objectModuleBytes());
    add(saved::kObjectModuleType, 2, state.objectGroupsBytes());
    add(saved::kSimulatorType, 1, state.simulatorStateBytes());
    add(saved::kSaveTypeTableType, 0x80, state.saveTypeTableBytes());
    for (const ObjectSavedState& s : state.objects) {
        add(objectRecordTag(s.kind), static_cast<uint16_t>(s.id), objectStateBytes(s, kStateVersion));
    }
    return out;
}

// A painted head shot, 128 pixels square: the demo's own Tavis were never photographed by
// character creation, which renders the portraits of the Tavis it saves. Hair, face,
// eyes, mouth and shoulders on a plain ground of the Tavi's own colour.
RgbaImage portraitPicture(std::array<uint8_t, 3> ground) {
    constexpr int kSide = 128;
    RgbaImage image = test::solidImage(kSide, kSide, {ground[0], ground[1], ground[2], 255});
    const auto inEllipse = [](int x, int y, float cx, float cy, float rx, float ry) {
        const float dx = (static_cast<float>(x) + 0.5f - cx) / rx, dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::array<uint8_t, 3> c = ground;
            if (inEllipse(x, y, 64, 140, 56, 36)) c = {70, 90, 150};          // shoulders
            if (x >= 54 && x < 74 && y >= 86 && y < 108) c = {190, 140, 105};  // neck
            if (inEllipse(x, y, 64, 50, 36, 38)) c = {70, 45, 30};             // hair
            if (inEllipse(x, y, 64, 62, 27, 32) && y > 38) c = {205, 155, 115};  // face
            if (inEllipse(x, y, 53, 60, 3.5f, 3.5f) || inEllipse(x, y, 75, 60, 3.5f, 3.5f)) c = {40, 30, 25};
            if (y >= 77 && y < 80 && x >= 56 && x < 72) c = {150, 70, 60};  // mouth
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    return image;
}

struct DemoTavi {
    std::string firstName, familyName;
    uint32_t guid;
    std::array<uint8_t, 3> portraitGround;
    bool arrives = false;  // made on a lot by its "reset lot" trees, not read from one
};

// The household's Tavi of the user number: Ana, Bia, then Bia's like.
DemoTavi householdTavi(uint32_t user) {
    return {user == 1 ? "Ana" : "Bia", "Lima", kTaviGuid + user - 1,
            user == 1 ? std::array<uint8_t, 3>{120, 170, 210} : std::array<uint8_t, 3>{210, 170, 120}};
}

// A Tavi's character package as the export writes one (an adult woman of the demo's
// parts, with an archetype face, a region archetype, a modifier, eyes and brows, and a
// painted portrait), with its trees added.
void writeCharacter(const fs::path& path, uint32_t user, const std::string& hood, const DemoTavi& who) {
    std::vector<PackageResource> parts = test::taviPartResources();
    for (PackageResource& r : test::faceSetResources()) parts.push_back(std::move(r));
    parts.push_back(test::adultUiPoseResource());
    const test::MemoryIndex memory(parts);
    const ResourceIndex& game = *memory.index;
    const morv::PartCatalog catalog = morv::loadPartCatalog(game);
    morv::FaceBuilder faces(game, catalog);
    Character tavi;
    tavi.firstName = who.firstName;
    tavi.familyName = who.familyName;
    tavi.portrait = encodePng(portraitPicture(who.portraitGround));
    tavi.guid = who.guid;
    tavi.face.archetype = test::kFaceArchetypeFamily;
    tavi.face.regionArchetypes["nose"] = test::kNoseArchetypeFamily;
    tavi.face.modifiers[test::kMouthModifierFamily] = 0.5f;
    tavi.skinOverlays = {test::kDemoBrowsFamily};
    tavi.outfits[1] = {{1, "afhair_demo"}, {8, "afbody_demo"}};
    morv::chooseDefaultParts(catalog, tavi, 0);
    morv::exportTavi(game, catalog, faces, tavi, characterStem(user, hood), path, true);

    DbpfWriter writer;
    {
        DbpfPackage exported(path);
        for (const DbpfEntry& entry : exported.entries()) writer.add(entry.key(), exported.read(entry), true);
    }
    for (PackageResource& r : taviCode()) {
        if (who.arrives && r.key.type == type::BHAV && r.key.instance == kInitTree) r.bytes = arrivingInit().build();
        writer.add(r.key, std::move(r.bytes), true);
    }
    writePackageReplacing(writer, path, ".saving");
}

// The neighborhood of that name with the family on its lot 1, and its picture.
void writeNeighborhood(const fs::path& data, const DemoSize& size, const test::HouseScene& house,
                       const std::string& hood, const std::string& shownName, const std::string& story) {
    const fs::path neighborhoods = data / "UserData" / "Neighborhoods";
    const uint32_t side = size.lotSize;
    const std::vector<Placed> placed = placedObjects(size, hood);
    hood::NgbhRecord ngbh;
    ngbh.version = hood::kNgbhVersion;
    ngbh.terrainType = "Temperate";

    hood::FamilyRecord family;
    family.lotId = kLotId;
    family.familyNumber = kFamilyId;
    family.funds = kFamilyFunds;
    family.word6 = 1;
    for (uint32_t user = 1; user <= size.tavis; ++user) family.members.push_back(kTaviGuid + user - 1);

    hood::LotInfo lot;
    lot.version = 13;
    lot.baseVersion = 8;
    lot.width = side;
    lot.depth = side;
    lot.name = "Casa Demo";
    lot.description = "Um lote com uma geladeira, uma cadeira e uma casinha.";
    lot.heights.assign((side + 1) * (side + 1), 0);
    lot.lotId = kLotId;
    placeDemoLot(lot);
    lot.texture = "lottexture-test-01";

    std::vector<PackageResource> lotResources = houseResources(house, placed);
    for (PackageResource& r : savedStateResources(placed)) lotResources.push_back(std::move(r));
    if (hood == kNeighborhood)
        for (PackageResource& r : lotImposterResources()) lotResources.push_back(std::move(r));

    test::NeighborhoodBuilder builder(hood);
    builder.ngbh(ngbh)
        .displayNames(shownName, story)
        .family(kFamilyId, family, "Lima");
    for (uint32_t user = 1; user <= size.tavis; ++user) {
        hood::PersonBlock tavi;
        tavi.version = hood::kSdscVersion;
        tavi.neighborId = static_cast<uint16_t>(kTaviNeighborId + user - 1);
        tavi.characterGuid = kTaviGuid + user - 1;
        tavi.personData[hood::kPersonFamilyId] = static_cast<int16_t>(kFamilyId);
        // Whom the Tavi knows: the first two each other, and the first the bin's Caio.
        if (size.tavis >= 2 && user <= 2) tavi.relationIds.push_back(kTaviNeighborId + 2 - user);
        if (hood == kNeighborhood && user == 1) tavi.relationIds.push_back(kTaviNeighborId + size.tavis);
        builder.tavi(tavi);
    }
    // The household's own: friends both ways, the first fonder of the second.
    if (size.tavis >= 2) {
        builder.relationship(test::sampleRelationship(kTaviNeighborId, static_cast<int16_t>(kTaviNeighborId + 1), {65, 0x10, 50, 0}));
        builder.relationship(test::sampleRelationship(static_cast<int16_t>(kTaviNeighborId + 1), kTaviNeighborId, {55, 0x10, 45, 0}));
    }
    for (test::PackageResource& r : neighborhoodWorldResources()) builder.resource(r.key.type, r.key.instance, std::move(r.bytes));
    // The neighborhood's Family Bin holds the Souza family.
    if (hood == kNeighborhood) addBinFamily(builder, static_cast<uint16_t>(kTaviNeighborId + size.tavis));
    builder.lot(lot, "Casa Demo").lotPackage(kLotId, std::move(lotResources));
    const fs::path folder = builder.write(neighborhoods);
    for (uint32_t user = 1; user <= size.tavis; ++user) {
        writeCharacter(folder / "Characters" / test::characterFileName(hood, user), user, hood, householdTavi(user));
    }
    // The Family Bin's Caio, a Tavi as whole as the household's, so that he arrives where
    // his family moves in.
    if (hood == kNeighborhood)
        writeCharacter(folder / "Characters" / test::characterFileName(hood, size.tavis + 1), size.tavis + 1, hood,
                       {"Caio", "Souza", kBinTaviGuid, {170, 100, 60}, true});
    // Only the demo's own neighborhood has an empty lot beside its road.
    if (hood == kNeighborhood) placeEmptyDemoLot(data, folder);
    writeFile(folder / (hood + "_Neighborhood.png"), asText(encodePng(test::neighborhoodPicture(hood))));
    std::vector<PackageResource> familyPictures = {test::familyThumbnailResource(kFamilyId, test::familyPicture({70, 130, 90, 255}))};
    if (hood == kNeighborhood)
        for (PackageResource& r : binFamilyThumbnails()) familyPictures.push_back(std::move(r));
    test::writePackage(folder / "Thumbnails" / (hood + "_FamilyThumbnails.package"), familyPictures);
}

// A second neighborhood for the main menu's list: a world of its own with one empty lot
// and no families, its picture.
void writeSecondNeighborhood(const fs::path& data) {
    hood::NgbhRecord ngbh;
    ngbh.version = hood::kNgbhVersion;
    ngbh.terrainType = "Temperate";
    test::NeighborhoodBuilder builder(kSecondNeighborhood);
    builder.ngbh(ngbh).displayNames("Vila Nova", "Um bairro tranquilo, ainda vazio.");
    for (test::PackageResource& r : secondNeighborhoodWorldResources()) builder.resource(r.key.type, r.key.instance, std::move(r.bytes));
    const fs::path folder = builder.write(data / "UserData" / "Neighborhoods");
    placeSecondNeighborhoodLot(data, folder);
    writeFile(folder / (std::string(kSecondNeighborhood) + "_Neighborhood.png"),
              asText(encodePng(test::neighborhoodPicture(kSecondNeighborhood))));
}

// The build tools' texts, three to a tool (price, name, description): the floor tool, then
// the wall tool, whose proxy in userToolProxies.txt names its index.
std::vector<uint8_t> buildText() {
    return writeStringTable({"10", "Piso", "Um piso liso.", std::to_string(kWallPrice), "Parede", "Uma parede lisa.",
                             std::to_string(kStairStepPrice), "Escada Demo", "Uma escada de degraus soltos."});
}

// The fireplaces' texts (price, name, description).
std::vector<uint8_t> fireplaceText() {
    return writeStringTable({std::to_string(kFireplacePrice), "Lareira Demo", "Uma lareira de tijolos com chamin\xC3\xA9."});
}

// The roofs' texts (the gable roof, then the dormer) and the fence arch's.
std::vector<uint8_t> roofText() {
    return writeStringTable({"0", "Telhado", "Um telhado de duas \xC3\xA1guas.", std::to_string(kDormerPrice), "Trapeira Demo",
                             "Uma trapeira pequena."});
}
std::vector<uint8_t> archText() {
    return writeStringTable({std::to_string(kArchPrice), "Arco Demo", "Um arco de madeira."});
}

constexpr std::string_view kRoofs =
    "# The demo's roofs: a gable roof and a dormer\n"
    "roof 1\n"
    "  catalogTextIndex 0\n"
    "  defaultRoofPattern \"roof_demo_top\"\n"
    "roof 7\n"
    "  catalogTextIndex 1\n"
    "  thumbnailResource 0 0x0DE00701\n";

// A 32 by 32 grey brush mask as the terrain tool reads it: the weight falls from `centre`
// in the middle to 0 at `radius` tiles of the brush's 32.
std::vector<uint8_t> brushMaskTga(float radius, uint8_t centre) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 3;  // uncompressed grey
    bytes[12] = bytes[14] = 32;
    bytes[16] = 8;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f);
            bytes.push_back(static_cast<uint8_t>(std::lround(std::max(0.0f, 1 - d / radius) * centre)));
        }
    return bytes;
}

// What build mode's catalog takes besides the house scene's coverings: a second wall
// covering, named by a Portuguese STR#, and the three terrain brush masks.
std::vector<PackageResource> buildModePackage() {
    std::vector<PackageResource> out;
    out.push_back(test::propertySetResource(0xCCA8E925, 0x0DE00C10,
                                            {{"type", "wall"},
                                             {"guid", std::to_string(kStripedWallGuid)},
                                             {"material", "demo_wall"},
                                             {"name", "Striped wall"},
                                             {"subsort", "Wallpaper"},
                                             {"cost", "6"},
                                             {"stringsetgroupid", std::to_string(kBuildTextGroup)},
                                             {"stringsetid", "4096"}}));
    out.push_back({{type::STR, kBuildTextGroup, 4096, 0},
                   test::StringTableBuilder()
                       .add("Papel Listrado", kPortuguese)
                       .add("Um papel de parede listrado.", kPortuguese)
                       .build()});
    constexpr uint32_t kMaskType = 0x856DDBAC, kMaskGroup = 0x4B72DA28;
    out.push_back({{kMaskType, kMaskGroup, 0x6B96E0A2, 0}, brushMaskTga(16, 255)});
    out.push_back({{kMaskType, kMaskGroup, 0x8B96E0CF, 0}, brushMaskTga(12, 200)});
    out.push_back({{kMaskType, kMaskGroup, 0x8B731811, 0}, brushMaskTga(16, 128)});
    return out;
}

constexpr std::string_view kFireplaces =
    "# The demo's fireplace\n"
    "fireplace 1\n"
    "  catalogTextIndex 0\n"
    "  mantle \"Fireplace - Demo Mantle\"\n"
    "  chimneyHearth \"Chimney - Demo Hearth\"\n"
    "  chimneyTop \"Chimney - Demo Top\"\n"
    "  chimneyTopFp \"Chimney - Demo Top Fp\"\n"
    "  chimneyFoundation \"Chimney - Demo Foundation\"\n";
constexpr std::string_view kModularStairs =
    "# The demo's modular stair set\n"
    "modularStairs 1\n"
    "  catalogTextIndex 2\n"
    "  objectId landing 0x0DE00013\n"
    "  objectId placeholder 0x0DE00014\n"
    "  objectId step 0x0DE00011\n"
    "  objectId topStep 0x0DE00010\n"
    "  objectId bottomStep 0x0DE00012\n";

constexpr std::string_view kUserToolProxies =
    "# The build tools' proxies\n"
    "userToolProxy 0x2C7BF691\n"
    "  catalogTextIndex 0\n"
    "userToolProxy 0x2C7BF690\n"
    "  catalogTextIndex 1\n";

constexpr std::string_view kCameras =
    "# The demo's cameras\n"
    "camera Live Live\n"
    "zoom 1 (12 24 48)\n"
    "fov (40)\n"
    "pitch (30) (60)\n"
    "clip 0.5 (400)\n"
    "orientation 0 (45 135 225 315)\n"
    "smoothing 4 4\n"
    "setparam keyboardtranslationspeed 8\n"
    "camera Neighborhood Neighborhood\n"
    "zoom 1 (90 160 280)\n"
    "fov (40)\n"
    "pitch (45) (62)\n"
    "clip 2 (3000)\n"
    "orientation 0 (45 135 225 315)\n"
    "smoothing 4 4\n"
    "setparam keyboardtranslationspeed 40\n";

// A short tone of build mode's, under its name.
PackageResource buildTone(const char* name, double hz) {
    return {{kSoundSampleType, kEatSoundGroup, nameInstanceId(name), nameInstanceHighId(name)},
            writeWav(test::sineTone(hz, 0.08, 22050, 1, -14))};
}

// The materials of build mode's cells that stand for tools (foundation, the two decks,
// water, pool), each on a texture of its own name, 32 texels a side.
std::vector<PackageResource> cellMaterials() {
    const auto texture = [](std::array<uint8_t, 4> base, auto shade) {
        RgbaImage image = test::solidImage(32, 32, base);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4];
                const float k = shade(x, y);
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::clamp(p[c] * k, 0.0f, 255.0f));
            }
        return image;
    };
    const auto planks = [](int x, int y) { return y % 8 == 0 ? 0.6f : ((x + 13 * (y / 8)) % 16 == 0 ? 0.75f : 1.0f); };
    const struct {
        const char* material;
        RgbaImage image;
    } cells[] = {
        {"floor_plywoodFoundation",
         texture({200, 170, 120, 255}, [](int x, int y) { return 0.9f + 0.1f * std::sin(static_cast<float>(x + y / 3)); })},
        {"wall_deckRedwoodAlpha_base", texture({160, 75, 50, 255}, planks)},
        {"floor_deckDarkRedwood", texture({115, 55, 40, 255}, planks)},
        {"lotwater",
         texture({60, 120, 200, 255}, [](int x, int y) { return 0.85f + 0.15f * std::sin(static_cast<float>(x) / 2.5f + static_cast<float>(y)); })},
        {"floor_poolRoundedLipBlue",
         texture({80, 160, 225, 255}, [](int x, int y) { return x < 4 || y < 4 ? 1.3f : (x % 7 == 0 || y % 7 == 0 ? 0.8f : 1.0f); })},
    };
    std::vector<PackageResource> out;
    for (const auto& cell : cells) {
        out.push_back(test::standardMaterialResource(cell.material, cell.material));
        out.push_back(test::textureResource(cell.material, cell.image));
    }
    return out;
}

// The neighborhood camera's target kept a twentieth of the neighborhood from each edge.
constexpr std::string_view kNeighborhoodCamera = "# The demo's neighborhood camera\nconstrain 0.05 0.05 0.05 0.05\n";

}  // namespace

Pcm eatSoundTone() {
    Pcm tone;
    tone.sampleRate = kEatSoundRate;
    tone.channels = 1;
    const double amplitude = 32767.0 * std::pow(10.0, kEatSoundDbfs / 20.0);
    const auto frames = static_cast<size_t>(kEatSoundSeconds * kEatSoundRate);
    tone.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        tone.samples[i] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * kEatSoundHz * static_cast<double>(i) / kEatSoundRate)));
    return tone;
}

fx::EffectLibrary demoEffects() {
    fx::ParticleDesc steam = test::steadyParticles(40, 1);
    steam.version = 4;
    steam.range1 = {1, 1.5f};
    steam.value1 = 1.5f;  // a warm start shows a whole column
    steam.emitter.box1 = {{-0.15f, -0.15f, 1}, {0.15f, 0.15f, 1}};
    steam.emitter.range3 = {0.35f, 0.55f};
    steam.emitter.box2 = {{-0.15f, -0.15f, 0}, {0.15f, 0.15f, 0.05f}};
    steam.curve1.values = {0.15f, 0.4f};
    steam.alphaCurve.values = {0.7f, 0};
    steam.value3 = 0.2f;
    fx::EffectLibrary library;
    library.particles.push_back(steam);
    fx::EffectComponent above = test::componentOf(fx::kind::Particles, 0, "steam");
    above.offset = {0, 0, 1.9f};
    test::addEffect(library, kFridgeEffect, {above});
    return library;
}

fs::path dataFolder(const fs::path& root) { return root / "DVData" / "Res"; }

fs::path neighborhoodFolder(const fs::path& root) {
    return dataFolder(root) / "UserData" / "Neighborhoods" / kNeighborhood;
}

fs::path lotPackage(const fs::path& root) {
    return neighborhoodFolder(root) / "Lots" / test::lotFileName(kNeighborhood, kLotId);
}

fs::path characterPackage(const fs::path& root) {
    return neighborhoodFolder(root) / "Characters" / test::characterFileName(kNeighborhood, 1);
}

void writeDemoGame(const fs::path& root, const DemoSize& size) {
    if (size.tavis < 1 || size.chairs < 1 || size.lotSize < 10) throw std::invalid_argument("demo: too small");
    const fs::path data = dataFolder(root);
    writeFile(data / "UserData" / "Cameras" / "cameras.txt", kCameras);
    writeFile(data / "UserData" / "Cameras" / "NeighborhoodCamera.txt", kNeighborhoodCamera);
    writeFile(data / "Lights" / "Lighting.txt", test::kDemoLighting);
    writeFile(data / "Lights" / "LotLights.txt", test::kDemoLotLights);
    writeFile(data / "Lights" / "LotLightsWindows.txt", test::kDemoLotLightsWindows);
    test::writePackage(data / "Objects" / "DemoObjects.package", objectPackage());
    test::writePackage(data / "UI" / "ui.package", uiPackage());
    // The live UI's, the pie menu's and the dialogs' fonts over DejaVu Sans, when the
    // system has it.
    if (std::filesystem::is_regular_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        std::vector<FontStyle> styles = test::liveUiFontStyles();
        for (FontStyle& style : test::dialogFontStyles()) styles.push_back(std::move(style));
        for (FontStyle& style : test::frontEndFontStyles()) styles.push_back(std::move(style));
        styles.push_back(test::morvFontStyle());
        for (FontStyle& style : test::tutorialFontStyles()) styles.push_back(std::move(style));
        test::writeFontFolder(data / "UI" / "Fonts", styles);
    }
    writeCursors(data);
    std::vector<PackageResource> parts = test::taviPartResources();
    // Faces of both genders from toddler to elder, so that character creation exports
    // every member it makes (the lot's Tavis are exported over the adult women's alone).
    test::FaceSetSpec faces;
    faces.ages = {0x01, 0x02, 0x04, 0x08, 0x10};
    faces.genders = {1, 2};
    for (PackageResource& r : test::faceSetResources(faces)) parts.push_back(std::move(r));
    parts.push_back(test::adultUiPoseResource());
    test::writePackage(bodyPartsPackage(data), parts);
    // The eating sound, and the live UI's button click: a twentieth of a second of it.
    Pcm click = eatSoundTone();
    click.samples.resize(std::min<size_t>(click.samples.size(), kEatSoundRate / 20));
    constexpr const char* kClickSound = "ui_button_click";
    test::writePackage(data / "Sound" / "DemoSounds.package",
                       {{{kSoundSampleType, kEatSoundGroup, nameInstanceId(kEatSound), nameInstanceHighId(kEatSound)},
                         writeWav(eatSoundTone())},
                        {{kSoundSampleType, kEatSoundGroup, nameInstanceId(kClickSound), nameInstanceHighId(kClickSound)},
                         writeWav(click)},
                        // Buy mode's short tones.
                        {{kSoundSampleType, kEatSoundGroup, nameInstanceId("ui_object_pickup"),
                          nameInstanceHighId("ui_object_pickup")},
                         writeWav(click)},
                        {{kSoundSampleType, kEatSoundGroup, nameInstanceId("ui_object_plop"),
                          nameInstanceHighId("ui_object_plop")},
                         writeWav(click)},
                        {{kSoundSampleType, kEatSoundGroup, nameInstanceId("ui_object_sell"),
                          nameInstanceHighId("ui_object_sell")},
                         writeWav(click)},
                        {{kSoundSampleType, kEatSoundGroup, nameInstanceId("ui_error"), nameInstanceHighId("ui_error")},
                         writeWav(click)},
                        // Build mode's: the wall's press, sections and release, a floor laid,
                        // undo and redo.
                        buildTone("ui_build_wall_mdown", 330), buildTone("ui_build_wall_section", 392),
                        buildTone("ui_build_wall_mup", 262), buildTone("ui_build_flooring_plop", 523),
                        buildTone("ui_undo", 220), buildTone("ui_redo", 440)});
    const test::HouseScene house = test::houseScene(false, size.lotSize);
    test::writeCatalogFiles(data, house.catalog);
    std::vector<PackageResource> buildResources = house.gameResources;
    for (PackageResource& r : cellMaterials()) buildResources.push_back(std::move(r));
    test::writePackage(data / "Catalog" / "DemoBuild.package", buildResources);
    test::writePackage(data / "Effects" / "effects.package",
                       {{{fx::kEffectsType, 0, 1, 0}, fx::writeEffects(demoEffects(), kEffectVersion)}});
    // The catalog's thumbnails (the fridge's is its balloon too), under the hash of each
    // group and model name.
    const struct {
        uint32_t group;
        const char* model;
        std::array<uint8_t, 4> colour;
    } thumbnails[] = {{kFridgeGroup, kFridgeModel, {230, 230, 235, 255}},
                      {kChairGroup, kChairModel, {150, 100, 60, 255}},
                      {kLampGroup, kLampModel, {250, 220, 120, 255}},
                      {kDoorGroup, "door_demo", {120, 80, 50, 255}},
                      {kWindowGroup, "window_demo", {170, 210, 240, 255}}};
    std::vector<PackageResource> images;
    for (const auto& t : thumbnails) {
        images.push_back({{kThumbnailType, 0, nameInstanceHighId(std::to_string(t.group) + t.model), 0},
                          encodePng(test::solidImage(32, 32, t.colour))});
    }
    test::writePackage(data / "UserData" / "Thumbnails" / "ObjectThumbnails.package", images);
    // The build text: the wall tool's price, which the doors and windows' walls cost.
    test::writePackage(data / "Text" / "Build.package",
                       {{{type::STR, kBuildTextGroup, 139, 0}, buildText()},
                        {{type::STR, kBuildTextGroup, 140, 0}, roofText()},
                        {{type::STR, kBuildTextGroup, 143, 0}, archText()},
                        {{type::STR, kBuildTextGroup, 144, 0}, fireplaceText()}});
    writeFile(data / "Catalog" / "Scripts" / "roofs.txt", kRoofs);
    test::writePackage(data / "Catalog" / "DemoBuildMode.package", buildModePackage());
    writeFile(data / "Catalog" / "Scripts" / "fireplaces.txt", kFireplaces);
    writeFile(data / "Catalog" / "Scripts" / "userToolProxies.txt", kUserToolProxies);
    writeFile(data / "Catalog" / "Scripts" / "modularstairs.txt", kModularStairs);
    writeNeighborhoodWorldFiles(data);
    // The Lots & Houses bin's stored house.
    writeLotCatalog(data);
    writeNeighborhood(data, size, house, kNeighborhood, "Demo", kStory);
    writeNeighborhood(data, size, house, test::kTutorialNeighborhood, "Tutorial", "Os lotes do tutorial.");
    writeSecondNeighborhood(data);
    test::writeFrontEndFiles(data);
    test::writeMorvFiles(data);
    // Character creation's studio: its lot, models, lamps, cameras and "MORV" lighting;
    // parts for every chooser of the editing steps, children's and toddlers' bodies and
    // idles, skins of every tone, the overlays' textures and pictures for some of the parts.
    test::writeMorvStudio(data);
    test::writeMorvStepParts(data);
    std::vector<PackageResource> morvParts = test::morvAgeResources();
    for (PackageResource& r : test::morvSkinAndOverlayTextures()) morvParts.push_back(std::move(r));
    test::writePackage(data / "Skins" / "MorvAgeParts.package", morvParts);
    test::writePackage(data / "UserData" / "Thumbnails" / "MORVThumbnails.package", test::morvDemoThumbnailResources());
    writeDemoMedia(data);
    test::writePackage(data / "Objects" / "DemoDestination.package", destinationPackage());
    test::writePackage(data / "Catalog" / "DemoFences.package", fencePackage());
}

}  // namespace qvt::demo
