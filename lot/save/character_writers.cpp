/*
 * Composes the look of a newborn or an NPC, exports it as a character package and records where it
 * went. The two installed hooks share one CharacterWriterState, whose catalogue and face builder
 * are filled by firstUse before anything dereferences them. A baby's look comes from its parents'
 * packages, found through filesByGuid, and from its genome; an NPC's comes from a seeded
 * generator, from which its genome is then derived. Both writers end alike: pick a name, create
 * the folder, export, rename the object definition, note the file under the neighbor id.
 */
#include "lot/save/character_writers.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "files/character_names.h"
#include "lot/save/lot_save.h"
#include "res/hex_string.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/appearance.h"
#include "scene/character_export.h"
#include "scene/default_parts.h"
#include "scene/face_assembly.h"
#include "scene/face_inheritance.h"
#include "scene/part_filters.h"
#include "scene/genetics.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace fs = std::filesystem;

namespace {

void firstUse(CharacterWriterState& state) {
    if (state.catalogue) return;
    state.catalogue = morv::loadPartCatalog(state.resources);
    // The face builder is constructed from the catalogue, so the catalogue has to be loaded first.
    state.faces = std::make_unique<morv::FaceBuilder>(state.resources, *state.catalogue);
}

void createFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // An existing folder is no error to create_directories; it just returns false, so the error
    // code alone tells a failure.
    if (error) throw fs::filesystem_error("create_directories", folder, error);
}

std::string nextName(const CharacterWriterState& state) {
    return hood::nextCharacterName(state.characters, state.temporary, state.temporary / "NPCs");
}

void indexCharacterFiles(CharacterWriterState& state) {
    // A filled map means the scan is done. It must therefore run before parentAppearance on a new
    // state: an entry added there first would keep the folder from being scanned at all.
    if (!state.filesByGuid.empty() || state.characters.empty()) return;
    std::error_code error;
    fs::directory_iterator it(state.characters, error);
    // A folder that cannot be opened counts as one without characters, whereas a failure later in
    // the listing throws.
    if (error) return;
    std::vector<fs::path> files;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) throw fs::filesystem_error("directory_iterator::operator++", state.characters, error);
        if (it->path().extension() == ".package") files.push_back(it->path());
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop before
    // its own check runs, so the error has to be looked at again here.
    if (error) throw fs::filesystem_error("directory_iterator::operator++", state.characters, error);
    // Directory order is unspecified. Sorting makes the outcome repeatable when two files carry
    // the same GUID: the one later by path wins.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // The try is inside the loop, so a package that cannot be read is reported and passed over
        // while the rest are still indexed.
        try {
            if (const uint32_t guid = characterPackageGuid(file); guid != 0) state.filesByGuid[guid] = file;
        } catch (const std::exception& e) {
            reportOnce("character files", file.filename().string(), e.what());
        }
    }
}

morv::FaceStructure faceOf(CharacterWriterState& state, const Character& parent) {
    // A structure stored with the character is preferred; it is built from the face parts and
    // gender only when there is none.
    if (parent.face.faceStructure) return *parent.face.faceStructure;
    return morv::buildFaceStructure(*state.faces, parent.face, parent.gender);
}

// Outfits of one of the group's character templates that fit the NPC; "" when none fits.
std::string dressFromGroup(CharacterWriterState& state, Character& tavi, const NpcRequest& request,
                           std::mt19937& random) {
    std::vector<ResourceRef> kept;
    for (const ResourceRef& ref : state.resources.entriesOfType(morv::kAgedType)) {
        if (ref.entry->group != request.outfitGroup) continue;
        try {
            const Character look =
                morv::readCharacter(*ref.package, request.outfitGroup, *state.catalogue, ref.entry->instance);
            // Ages are bits, so a template made for several ages fits if it shares one with the
            // request; the gender must be equal.
            if ((look.age & static_cast<uint32_t>(request.age)) != 0 && look.gender == tavi.gender) {
                kept.push_back(ref);
            }
        } catch (const std::exception& e) {
            reportOnce("baby outfit", std::to_string(ref.entry->instance), e.what());
        }
    }
    // Leaves before the draw, since a remainder by 0 is undefined.
    if (kept.empty()) return {};
    const ResourceRef& picked = kept[random() % kept.size()];
    const Character look =
        morv::readCharacter(*picked.package, request.outfitGroup, *state.catalogue, picked.entry->instance);
    for (const auto& [category, slots] : look.outfits) {
        Outfit& own = tavi.outfits[category];
        // Slot 8 and slots 4 and 16 exclude each other: an incoming 8 removes the Tavi's own 4 and
        // 16, and an incoming 4 or 16 removes its 8. Without this the merged outfit would hold
        // both. Slots the template does not mention keep their parts.
        if (slots.count(8)) own.erase(4), own.erase(16);
        if (slots.count(4) || slots.count(16)) own.erase(8);
        for (const auto& [slot, part] : slots) own[slot] = part;
    }
    return hexString(request.outfitGroup) + ":" + std::to_string(picked.entry->instance);
}

}  // namespace

void installBabyCharacterWriter(const ResourceIndex& resources, const fs::path& characters, const fs::path& temporary,
                                std::map<int16_t, fs::path>* writtenFiles) {
    // Both hooks hold the shared pointer, so the state lives as long as either of them. It refers
    // to the resources by reference and to writtenFiles by plain pointer, so these two must
    // outlive the hooks.
    auto state = std::make_shared<CharacterWriterState>(resources, characters, temporary);
    state->writtenFiles = writtenFiles;
    babyCharacterWriter() = [state](VM& vm, const BabyRequest& request) { writeBabyCharacter(*state, vm, request); };
    npcCharacterWriter() = [state](VM& vm, const NpcRequest& request) { writeNpcCharacter(*state, vm, request); };
}

// Needs a state on which firstUse has run, because the catalogue is dereferenced when the package
// is read.
Character parentAppearance(CharacterWriterState& state, uint32_t guid) {
    fs::path path;
    if (const auto it = state.filesByGuid.find(guid); it != state.filesByGuid.end()) {
        path = it->second;
    } else {
        char name[32];
        // The GUID is padded to eight upper-case digits: 0x1A2B gives Unique_00001A2B.package,
        // which fits the buffer.
        std::snprintf(name, sizeof name, "Unique_%08X.package", guid);
        path = state.temporary / "NPCs" / name;
        std::error_code error;
        const bool exists = fs::exists(path, error);
        if (error) throw fs::filesystem_error("exists", path, error);
        // A file extracted earlier is used again; extraction is tried only when it is absent. The
        // path is remembered below after this has succeeded, so a failed GUID leaves no entry.
        if (!exists && !morv::extractCharacterPackage(state.resources, guid, path)) {
            throw std::runtime_error("no character file for neighbor GUID " + hexString(guid));
        }
        state.filesByGuid[guid] = path;
    }
    DbpfPackage package(path);
    return morv::readCharacter(package, morv::kCharacterGroup, *state.catalogue, 1);
}

void nameCharacterObjd(VM& vm, uint32_t guid, const std::string& name, const std::string& firstName) {
    if (const std::optional<ObjdRef> ref = vm.library.findObjdByGuid(guid)) {
        vm.library.renameObjd(ref->group, ref->instance, name + " - " + firstName);
    }
}

// Age and gender must be set beforehand, as they filter the parts. The draws come from one
// generator in a fixed order, so adding or moving one changes the look that a given seed produces.
void randomizeNpcAppearance(const morv::PartCatalog& catalogue, Character& tavi, std::mt19937& random) {
    const auto faces = morv::partsForAgeGender(catalogue, tavi.age, tavi.gender, 9);
    if (!faces.empty()) tavi.face.archetype = morv::partFamily(*faces[random() % faces.size()]);
    // The two low bits plus 1 give a tone from 1 to 4.
    tavi.hairToneId = (random() & 3) + 1;
    const auto eyes = morv::partsOfSubtype(catalogue, 3, tavi.age, tavi.gender);
    // The choice is limited to the first five eye parts in the list, or to fewer if there are not
    // so many.
    if (!eyes.empty()) tavi.eyeColor = morv::partFamily(*eyes[random() % std::min<size_t>(eyes.size(), 5)]);
    morv::chooseDefaultParts(catalogue, tavi, random() | 1);
}

void writeBabyCharacter(CharacterWriterState& state, VM& vm, const BabyRequest& request) {
    firstUse(state);
    indexCharacterFiles(state);
    const auto first = vm.neighborhood.neighbors.find(request.firstParent);
    const auto second = vm.neighborhood.neighbors.find(request.secondParent);
    const auto baby = vm.neighborhood.neighbors.find(request.baby);
    // If a parent or the baby is no longer among the neighbors, nothing is written or printed.
    if (first == vm.neighborhood.neighbors.end() || second == vm.neighborhood.neighbors.end() || baby == vm.neighborhood.neighbors.end()) return;
    try {
        const Character a = parentAppearance(state, first->second.guid);
        const Character b = parentAppearance(state, second->second.guid);
        const morv::FaceStructure faceA = faceOf(state, a);
        const morv::FaceStructure faceB = faceOf(state, b);
        std::vector<genetics::RegionChoice> regions;
        for (const auto& [region, parent] : request.faceRegions) regions.push_back({region, parent});
        Character look;
        look.age = morv::kBabyAge;
        look.gender = request.female ? 1 : 2;
        look.face.faceStructure =
            std::make_shared<const morv::FaceStructure>(morv::blendFaceStructures(*state.faces, faceA, faceB, regions));
        const genetics::Genome genome = genetics::parseGenome(request.genome);
        // A hair allele that parses to 0 leaves the default tone; others are forced into 1 to 4,
        // so 7 becomes 4.
        if (const uint32_t hair = morv::parseGuidId(genome.allele(1)); hair != 0) {
            look.hairToneId = std::clamp<uint32_t>(hair, 1, 4);
        }
        look.skinToneId = a.skinToneId;
        look.skinToneText = a.skinToneText;
        // The skin starts as the first parent's. The genome's allele replaces it only when it is 1
        // to 4 and that parent has no skin tone text, which would otherwise be paired with a
        // different id.
        if (const uint32_t skin = morv::parseGuidId(genome.allele(2)); skin >= 1 && skin <= 4 && a.skinToneText.empty()) {
            look.skinToneId = skin;
        }
        if (const std::string eyes = genome.allele(3); !eyes.empty()) look.eyeColor = eyes;
        look.firstName = baby->second.firstName;
        look.familyName = baby->second.lastName;
        look.guid = baby->second.guid;
        // The seed depends on the neighbor id alone, so the same baby gets the same default parts
        // each time. The final bit keeps it from being 0: id 2 gives 0x3C6EF363.
        morv::chooseDefaultParts(*state.catalogue, look,
                                 (static_cast<uint32_t>(static_cast<int32_t>(request.baby)) * 0x9E3779B1u) | 1u);
        const std::string name = nextName(state);
        createFolder(state.temporary);
        const fs::path file = state.temporary / (name + ".package");
        morv::exportTavi(state.resources, *state.catalogue, *state.faces, look, name, file, true);
        // Recorded after the export, so a failed one leaves no entry; if this character later
        // becomes a parent, its look is read from this file.
        state.filesByGuid[look.guid] = file;
        nameCharacterObjd(vm, look.guid, name, look.firstName);
        if (state.writtenFiles) (*state.writtenFiles)[request.baby] = file;
        std::string line = "baby " + std::to_string(request.baby) + ": character " + file.filename().string() +
                           " (face: parents' LxNR by region";
        for (const auto& [region, parent] : request.faceRegions) line += " " + region + "<" + std::to_string(parent);
        std::printf("%s)\n", line.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "baby %d: character not written: %s\n", request.baby, e.what());
    }
}

void writeNpcCharacter(CharacterWriterState& state, VM& vm, const NpcRequest& request) {
    const auto entry = vm.neighborhood.neighbors.find(request.neighbor);
    if (entry == vm.neighborhood.neighbors.end()) return;
    try {
        firstUse(state);
        Character look;
        look.age = static_cast<uint32_t>(request.age);
        look.gender = request.female ? 1 : 2;
        // The request counts skins from 0 and the tones from 1: 0 gives 1, 3 gives 4, and values
        // outside are held to the nearest end.
        look.skinToneId = static_cast<uint32_t>(std::clamp(request.skin + 1, 1, 4));
        // Seeded from the neighbor id and the GUID with wrapping unsigned arithmetic, so the same
        // pair draws the same sequence again.
        std::mt19937 random(static_cast<uint32_t>(static_cast<int32_t>(request.neighbor)) -
                            entry->second.guid * 0x61C8864Fu);
        randomizeNpcAppearance(*state.catalogue, look, random);
        // Taken from the look after it was randomized, so that the stored genes agree with the
        // hair, skin and eyes that are exported.
        const genetics::Genome genome = genetics::genomeFromCharacter(
            morv::guidText(look.hairToneId), morv::guidText(look.skinToneId), look.eyeColor, request.female,
            [&random](uint32_t n) { return n == 0 ? 0u : static_cast<uint32_t>(random() % n); });
        entry->second.genetics = genome.toProperties();
        // Runs after the default parts were chosen, because the template's outfits are laid over
        // them. Group 0 asks for no template and keeps the random clothes.
        const std::string outfit = request.outfitGroup != 0 ? dressFromGroup(state, look, request, random) : "";
        look.firstName = entry->second.firstName;
        look.familyName = entry->second.lastName;
        look.guid = entry->second.guid;
        look.templateGuid = request.templateGuid;
        const std::string name = nextName(state);
        createFolder(state.temporary / "NPCs");
        const fs::path file = state.temporary / "NPCs" / (name + ".package");
        morv::exportTavi(state.resources, *state.catalogue, *state.faces, look, name, file, true);
        nameCharacterObjd(vm, look.guid, name, look.firstName);
        if (state.writtenFiles) (*state.writtenFiles)[request.neighbor] = file;
        std::printf("NPC %d: character %s (template %s, %s %s, outfit %s)\n", request.neighbor,
                    file.filename().string().c_str(), hexString(request.templateGuid).c_str(),
                    std::string(lifeStageName(static_cast<uint32_t>(request.age))).c_str(),
                    request.female ? "female" : "male", outfit.empty() ? "random" : outfit.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "NPC %d: character not written: %s\n", request.neighbor, e.what());
    }
}

}  // namespace qvt::vm
