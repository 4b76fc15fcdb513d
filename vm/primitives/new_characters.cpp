/*
 * Holds the process-wide writer hooks and instance counter for new characters, converts age flags
 * to life-stage codes, and mixes a baby's genes from two parents. The hooks and the counter are
 * function-local statics returned by reference, so callers install or advance them by assignment.
 */
#include "vm/primitives/new_characters.h"

#include "scene/genetics.h"

namespace qvt::vm {

BabyCharacterWriter& babyCharacterWriter() {
    static BabyCharacterWriter writer;
    return writer;
}

NpcCharacterWriter& npcCharacterWriter() {
    static NpcCharacterWriter writer;
    return writer;
}

uint32_t& characterInstanceCounter() {
    static uint32_t counter = kFirstCharacterInstance;
    return counter;
}

void resetNewCharacterState() {
    babyCharacterWriter() = nullptr;
    npcCharacterWriter() = nullptr;
    characterInstanceCounter() = kFirstCharacterInstance;
}

int16_t lifeStageOfAgeFlag(int32_t ageFlag) {
    switch (ageFlag) {
        case 1: return 2;
        case 2: return 3;
        case 4: return 16;
        case 16: return 51;
        case 32: return 0;
        default: return 19;
    }
}

BabyGenes mixBabyGenes(const PropertySet& parentA, const PropertySet& parentB, std::mt19937& random) {
    using namespace genetics;
    const Genome first = parseGenome(parentA);
    const Genome second = parseGenome(parentB);
    const RandomBelow below = randomBelow(random);
    // Each step from here on draws from the same generator, so changing their order changes the
    // babies that a given seed produces.
    Genome child = inheritGenome(first, second, baseGameGeneticValues(), below, placeholderGenomeWeights());
    FaceRegionBlend blend = faceRegionBlend(first, second, below);
    // Has to be stored before toProperties below, or the genome handed out would lack the blend's
    // marks.
    child.genes[gene::RegionMarks] = {std::move(blend.marks), {}};
    BabyGenes baby;
    baby.genome = child.toProperties();
    baby.gender = static_cast<int32_t>(below(2));
    baby.faceRegions.reserve(blend.regions.size());
    for (RegionChoice& choice : blend.regions) baby.faceRegions.emplace_back(std::move(choice.region), choice.fromSecondParent);
    return baby;
}

}  // namespace qvt::vm
