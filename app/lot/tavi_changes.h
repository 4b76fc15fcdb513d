// What the lot's VM changes about a drawn Tavi while the lot plays: another outfit, and a
// new life stage, for which the Tavi's character file is grown into that age first. Both
// build the actor's body again from its file. Errors are reported and leave the actor as
// it was; nothing reaches the VM's tick.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace qvt {

class LotTavis;
class ResourceIndex;
namespace morv {
class FaceBuilder;
struct PartCatalog;
}  // namespace morv

class TaviChanges {
public:
    // (the game's index, the lot's Tavis, the character temporary folder)
    TaviChanges(const ResourceIndex& index, LotTavis& tavis, std::filesystem::path tempCharacters);
    ~TaviChanges();
    TaviChanges(const TaviChanges&) = delete;
    TaviChanges& operator=(const TaviChanges&) = delete;

    // Dresses the Tavi of the VM object in the outfit category; nothing for an id without
    // an actor.
    void changeOutfit(int16_t id, uint32_t category, double time);
    // Grows the Tavi's character file into the age, into "<stem>.package" of the
    // temporary folder ("NPCs" there for a file already in "NPCs"), through
    // "<stem>.new.package" beside it, and dresses the Tavi in category 1 from it.
    void ageTavi(int16_t id, uint32_t age, double time);

private:
    const ResourceIndex& index_;
    LotTavis& tavis_;
    std::filesystem::path tempCharacters_;
    // Made on the first ageing.
    std::unique_ptr<morv::PartCatalog> catalog_;
    std::unique_ptr<morv::FaceBuilder> faces_;
};

}  // namespace qvt
