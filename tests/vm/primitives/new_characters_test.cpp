/*
 * Checks three pieces used for new characters: the life stage for an age flag, the reset of shared
 * hooks and counter, and the mixing of a baby's genes. The hooks and the counter are reached by
 * reference through plain functions, so their values persist between calls until they are reset.
 * Mixing draws from the engine it is given, so a seed makes it repeatable.
 */
#include "vm/primitives/new_characters.h"

#include <gtest/gtest.h>

#include "scene/genetics.h"

namespace qvt::vm {
namespace {

TEST(NewCharacters, LifeStageOfAgeFlag) {
    // Flags without a case of their own, such as 0 and 64, give 19, the same as flag 8.
    const std::pair<int32_t, int16_t> cases[] = {{1, 2},  {2, 3},  {4, 16}, {8, 19},
                                                 {16, 51}, {32, 0}, {64, 19}, {0, 19}};
    for (const auto& [flag, stage] : cases) EXPECT_EQ(lifeStageOfAgeFlag(flag), stage) << flag;
}

TEST(NewCharacters, HooksAndCounterStartEmptyAfterReset) {
    babyCharacterWriter() = [](VM&, const BabyRequest&) {};
    npcCharacterWriter() = [](VM&, const NpcRequest&) {};
    characterInstanceCounter() = 0x4321;
    resetNewCharacterState();
    EXPECT_FALSE(babyCharacterWriter());
    EXPECT_FALSE(npcCharacterWriter());
    EXPECT_EQ(characterInstanceCounter(), kFirstCharacterInstance);
}

TEST(NewCharacters, BabyGenesDrawGenomeThenFaceThenGender) {
    using namespace genetics;
    Genome mother;
    mother.genes[1] = {toneGuidText(1), toneGuidText(3)};
    mother.genes[2] = {toneGuidText(2), toneGuidText(2)};
    mother.genes[5] = {"nose,", ""};
    Genome father;
    father.genes[1] = {toneGuidText(4), toneGuidText(4)};
    father.genes[2] = {toneGuidText(3), toneGuidText(3)};

    std::mt19937 engine(20786);
    const BabyGenes baby = mixBabyGenes(mother.toProperties(), father.toProperties(), engine);

    // The same draws by hand, in the same order.
    std::mt19937 replay(20786);
    const RandomBelow below = randomBelow(replay);
    Genome expected = inheritGenome(mother, father, baseGameGeneticValues(), below, placeholderGenomeWeights());
    const FaceRegionBlend blend = faceRegionBlend(mother, father, below);
    expected.genes[5] = {blend.marks, ""};
    EXPECT_EQ(parseGenome(baby.genome), expected);
    EXPECT_EQ(baby.gender, static_cast<int32_t>(replay() % 2));
    ASSERT_EQ(baby.faceRegions.size(), 8u);
    EXPECT_EQ(baby.faceRegions[0].first, "nose");
    EXPECT_EQ(baby.faceRegions[0].second, blend.regions[0].fromSecondParent);
    EXPECT_TRUE(parseGenome(baby.genome).has(6));  // both skin tones are known
}

}  // namespace
}  // namespace qvt::vm
