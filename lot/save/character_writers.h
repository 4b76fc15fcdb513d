// The character packages of Tavis made on a lot: a baby born to two parents, an NPC made
// from a character template. Each is exported into the temporary characters folder under
// the neighborhood's next "<hood>_User<n>" name (NPCs in its "NPCs" folder), its object
// named after the file, and recorded under its neighbor id; the next lot save copies it
// into the neighborhood.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "scene/character.h"
#include "scene/face_meshes.h"
#include "scene/part_catalog.h"
#include "vm/primitives/new_characters.h"

namespace qvt {
class ResourceIndex;
}

namespace qvt::vm {

struct CharacterWriterState {
    CharacterWriterState(const ResourceIndex& index, std::filesystem::path charactersFolder,
                         std::filesystem::path temporaryFolder)
        : resources(index), characters(std::move(charactersFolder)), temporary(std::move(temporaryFolder)) {}

    const ResourceIndex& resources;
    std::filesystem::path characters;  // the neighborhood's; may be empty
    std::filesystem::path temporary;
    std::optional<morv::PartCatalog> catalogue;  // made on first use
    std::unique_ptr<morv::FaceBuilder> faces;
    std::map<uint32_t, std::filesystem::path> filesByGuid;
    std::map<int16_t, std::filesystem::path>* writtenFiles = nullptr;
};

// Sets both hooks to writers sharing one new state.
void installBabyCharacterWriter(const ResourceIndex& resources, const std::filesystem::path& characters,
                                const std::filesystem::path& temporary,
                                std::map<int16_t, std::filesystem::path>* writtenFiles);

// Print what they wrote on standard output, and what failed on standard error.
void writeBabyCharacter(CharacterWriterState& state, VM& vm, const BabyRequest& request);
void writeNpcCharacter(CharacterWriterState& state, VM& vm, const NpcRequest& request);

// The parent read from its character file, extracting the game data's Tavi of the GUID
// first when it has none; std::runtime_error "no character file for neighbor GUID <hex>".
Character parentAppearance(CharacterWriterState& state, uint32_t guid);
// Names the definition of the GUID "<name> - <first name>"; nothing without one.
void nameCharacterObjd(VM& vm, uint32_t guid, const std::string& name, const std::string& firstName);
void randomizeNpcAppearance(const morv::PartCatalog& catalogue, Character& tavi, std::mt19937& random);

}  // namespace qvt::vm
