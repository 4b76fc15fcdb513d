/*
 * Carries out outfit and age changes for a Tavi on the lot, both ending in
 * LotTavis::rebuildTaviActor. An outfit change is just that rebuild. Ageing first grows the
 * character file, moves it into place and registers its path, because the rebuild has to find the
 * new file. Both catch standard exceptions and print them.
 */
#include "app/lot/tavi_changes.h"

#include <cstdio>
#include <exception>

#include "app/lot/lot_tavis.h"
#include "platform/file_write.h"
#include "scene/face_meshes.h"
#include "scene/life_stage_change.h"
#include "scene/part_catalog.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kEverydayCategory = 1;
constexpr uint32_t kSeedStep = 7919;

}  // namespace

TaviChanges::TaviChanges(const ResourceIndex& index, LotTavis& tavis, fs::path tempCharacters)
    : index_(index), tavis_(tavis), tempCharacters_(std::move(tempCharacters)) {}

// Defined here, where PartCatalog and FaceBuilder are complete types. The header only declares
// them, and unique_ptr cannot delete an incomplete type.
TaviChanges::~TaviChanges() = default;

void TaviChanges::changeOutfit(int16_t id, uint32_t category, double time) {
    try {
        if (!tavis_.rebuildTaviActor(id, category, time)) return;
        std::printf("quolvet: Tavi %d now wears outfit category 0x%03X\n", id, category);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: Tavi %d: outfit 0x%03X: %s\n", id, category, error.what());
    }
}

void TaviChanges::ageTavi(int16_t id, uint32_t age, double time) {
    const auto source = tavis_.characterFile(id);
    // Without both a character file and a drawn actor there is nothing to grow or rebuild, and the
    // request ends silently.
    if (!source || tavis_.actors().count(id) == 0) return;
    try {
        if (!catalog_) {
            catalog_ = std::make_unique<morv::PartCatalog>(morv::loadPartCatalog(index_));
            faces_ = std::make_unique<morv::FaceBuilder>(index_, *catalog_);
        }
        // An NPC's file stays among the NPCs; every other grows into the temporary folder,
        // where the save finds the household's characters. A second ageing replaces the
        // file the first wrote.
        const fs::path npcs = tempCharacters_ / "NPCs";
        const fs::path folder = source->parent_path() == npcs ? npcs : tempCharacters_;
        const std::string stem = source->stem().string();
        const fs::path final = folder / (stem + ".package");
        // On a second ageing the source and final are the same path, so the growth writes to a
        // separate file. If it throws, the file in use is still whole.
        const fs::path work = folder / (stem + ".new.package");
        fs::create_directories(folder);
        morv::growCharacterFile(index_, *catalog_, *faces_, *source, age, work,
                                age + static_cast<uint32_t>(id) * kSeedStep);
        replaceFileAtomically(work, final);
        tavis_.setCharacterFile(id, final);
        tavis_.rebuildTaviActor(id, kEverydayCategory, time);
        std::printf("quolvet: Tavi %d grew into age 0x%02X (%s)\n", id, age, stem.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: Tavi %d: age 0x%02X: %s\n", id, age, error.what());
    }
}

}  // namespace qvt
