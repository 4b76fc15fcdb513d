/*
 * Checks how a child's genes, skin tone and face regions follow from two parents when each random
 * draw is known beforehand. ScriptedRandom stands in for the generator: it feeds the code a fixed
 * list of draws and keeps the bounds it was asked for. A test can thus pin both the result and the
 * number and order of draws, so adding, dropping or swapping a draw in the code shifts the script
 * and breaks the expectations. The remaining tests cover gene values, the stored form and the real
 * generator.
 */
#include "scene/genetics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

namespace qvt::genetics {
namespace {

// Hands out scripted draws and records every bound asked for; an exhausted script
// answers 0.
struct ScriptedRandom {
    explicit ScriptedRandom(std::initializer_list<uint32_t> script) : draws(script) {}

    std::deque<uint32_t> draws;
    std::vector<uint32_t> bounds;

    // The returned function holds a pointer to this object, so the object must stay alive and in
    // place while the function is used. Draws are handed out as written and not reduced to the
    // bound, so a script has to keep within the range itself.
    RandomBelow source() {
        return [this](uint32_t n) -> uint32_t {
            // Recorded before the script is checked, so draws beyond its end are counted too.
            bounds.push_back(n);
            if (draws.empty()) return 0;
            const uint32_t r = draws.front();
            draws.pop_front();
            return r;
        };
    }
};

const std::string kBlueEyes = "12d4f3e1-fdbe-4fe7-ace3-46dd9ff52b51";
const std::string kBrownEyes = "0758508c-7111-40f9-b33b-706464626ac9";

TEST(Genetics, GeneticValuesByGeneAndText) {
    const GeneticValues values = baseGameGeneticValues();
    struct Case {
        uint32_t gene;
        std::string text;
        float value;
    };
    // Genes 1 and 2 are looked up by the number at the start of the text, gene 3 by the whole text
    // including its case. Whatever is not recognised, such as an unknown id, a text that is too
    // short or another gene, has the value 0.
    const std::vector<Case> cases{
        {1, toneGuidText(1), 1.0f},
        {1, toneGuidText(2), 1.0f},
        {1, toneGuidText(4), 2.0f},
        {1, toneGuidText(5), 0.0f},
        {2, toneGuidText(1), 0.1f},
        {2, toneGuidText(3), 0.6f},
        {2, toneGuidText(4), 0.9f},
        {2, "0000002", 0.0f},                                // seven characters
        {2, "zz000002-0000-0000-0000-000000000000", 0.0f},  // no leading hex digit
        {2, "0002zzzz", 0.3f},                              // leading digits only
        {3, kBlueEyes, 1.0f},
        {3, kBrownEyes, 2.0f},
        {3, "12D4F3E1-FDBE-4FE7-ACE3-46DD9FF52B51", 0.0f},
        {3, toneGuidText(1), 0.0f},
        {7, toneGuidText(1), 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(values(c.gene, c.text), c.value) << c.gene << " " << c.text;
}

TEST(Genetics, InitialMarksDrawEightTimesAgainstTheGenderColumn) {
    // 50 passes a threshold of 50 but not 66; the rows are nose, brow, mouth, cheek,
    // cheekbones, eyes, jaw, ears.
    ScriptedRandom female{50, 50, 50, 50, 50, 50, 50, 50};
    EXPECT_EQ(initialRegionMarks(true, female.source()), "nose,brow,cheek,jaw,ears,");
    EXPECT_EQ(female.bounds, std::vector<uint32_t>(8, 100));
    // The same draw of 50 marks other regions in the other column. The final 49 leaves the ears
    // unmarked.
    ScriptedRandom male{50, 50, 50, 50, 50, 50, 50, 49};
    EXPECT_EQ(initialRegionMarks(false, male.source()), "mouth,cheek,cheekbones,eyes,");
}

TEST(Genetics, GenomeFromCharacterFillsTheToneGenesAndMarks) {
    // Only the first draw is high enough to set a mark, so gene 5 holds the nose alone. Each name
    // is followed by a comma, even the last.
    ScriptedRandom random{99, 0, 0, 0, 0, 0, 0, 0};
    const Genome genome = genomeFromCharacter(toneGuidText(3), toneGuidText(2), kBlueEyes, true, random.source());
    EXPECT_EQ(genome.genes.at(1), (AllelePair{toneGuidText(3), toneGuidText(3)}));
    EXPECT_EQ(genome.genes.at(2), (AllelePair{toneGuidText(2), toneGuidText(2)}));
    EXPECT_EQ(genome.genes.at(3), (AllelePair{kBlueEyes, kBlueEyes}));
    EXPECT_EQ(genome.genes.at(5), (AllelePair{"nose,", ""}));
    // The skin tone is stored twice, as the inherited gene 2 and as the expressed gene 6. Each
    // tone fills both alleles, since a character shows just one.
    EXPECT_EQ(genome.genes.at(6), (AllelePair{toneGuidText(2), toneGuidText(2)}));
}

TEST(Genetics, LowerHairValueIsExpressedWhicheverAllelesAreDrawn) {
    const AllelePair first{toneGuidText(1), toneGuidText(3)};
    const AllelePair second{toneGuidText(3), toneGuidText(4)};
    for (uint32_t a = 0; a < 2; ++a) {
        for (uint32_t b = 0; b < 2; ++b) {
            // The first two draws pick an allele from each parent, 0 for the first and 1 for the
            // second. The third asks for the swapped order, so a result in drawn order proves that
            // the values decided and not the draw.
            ScriptedRandom random{a, b, 1};
            const AllelePair child = inheritGene(1, first, second, baseGameGeneticValues(), random.source(),
                                                 placeholderGenomeWeights(), nullptr);
            const std::string drawnA = a ? first.second : first.first;
            const std::string drawnB = b ? second.second : second.first;
            if (drawnA == toneGuidText(1)) {
                EXPECT_EQ(child, (AllelePair{drawnA, drawnB}));
            } else {
                // Equal values (ids 3 and 3, or 3 and 4) fall to the random order.
                EXPECT_EQ(child, (AllelePair{drawnB, drawnA}));
            }
        }
    }
}

TEST(Genetics, SkinToneCandidatesLieBetweenTheParents) {
    const GeneticValues values = baseGameGeneticValues();
    const SkinTones tones = placeholderGenomeWeights();
    {
        ScriptedRandom random{0, 0, 2};
        std::string chosen;
        const AllelePair child = inheritGene(2, {toneGuidText(1), toneGuidText(1)},
                                             {toneGuidText(4), toneGuidText(4)}, values, random.source(), tones,
                                             &chosen);
        EXPECT_EQ(child, (AllelePair{toneGuidText(1), toneGuidText(4)}));
        // Two draws pick the alleles and the third picks among four candidates, the tones with
        // values from 0.1 to 0.9, ends included. Index 2 is tone 3. The alleles need no draw for
        // their order because their values differ.
        EXPECT_EQ(random.bounds, (std::vector<uint32_t>{2, 2, 4}));
        EXPECT_EQ(chosen, toneGuidText(3));
    }
    {
        ScriptedRandom random{0, 0, 0};
        std::string chosen;
        inheritGene(2, {toneGuidText(2), toneGuidText(2)}, {toneGuidText(2), toneGuidText(2)}, values,
                    random.source(), tones, &chosen);
        // Equal parents leave one candidate, yet a draw with bound 1 is still made. Identical
        // alleles need no draw for their order.
        EXPECT_EQ(random.bounds, (std::vector<uint32_t>{2, 2, 1}));
        EXPECT_EQ(chosen, toneGuidText(2));
    }
}

TEST(Genetics, UnknownSkinToneDrawsNoCandidateAndKeepsGeneTwoExpressed) {
    // Ids 0 and 5 lie just outside the known tones on either side, and both have the value 0.
    for (const uint32_t badId : {0u, 5u}) {
        Genome first;
        first.genes[2] = {toneGuidText(badId), toneGuidText(badId)};
        Genome second;
        second.genes[2] = {toneGuidText(2), toneGuidText(2)};
        ScriptedRandom random{0, 0, 1};
        const Genome child =
            inheritGenome(first, second, baseGameGeneticValues(), random.source(), placeholderGenomeWeights());
        EXPECT_FALSE(child.has(6));
        // Different texts with a zero value: a random order, drawn as (b, a).
        EXPECT_EQ(child.genes.at(2), (AllelePair{toneGuidText(2), toneGuidText(badId)}));
        EXPECT_EQ(child.allele(2), toneGuidText(2));
        // The last bound of 2 is the draw for the order. A candidate draw would have added a
        // fourth entry.
        EXPECT_EQ(random.bounds, (std::vector<uint32_t>{2, 2, 2}));
    }
}

TEST(Genetics, InheritGenomeTakesOneSidedGenesAndDropsFourFiveSixAndEleven) {
    Genome first;
    first.genes[7] = {"f7a", "f7b"};
    first.genes[4] = {"x", "x"};
    first.genes[5] = {"nose,", ""};
    first.genes[6] = {"y", "y"};
    first.genes[16] = {"z", "z"};
    Genome second;
    second.genes[11] = {"w", "w"};
    // Gene 7 exists in one parent only, so both alleles come from there, and the leading 1 puts
    // f7b in front.
    ScriptedRandom random{1, 0, 0};
    const Genome child =
        inheritGenome(first, second, baseGameGeneticValues(), random.source(), placeholderGenomeWeights());
    // The single remaining gene shows that 16 is left out as well.
    ASSERT_EQ(child.genes.size(), 1u);
    EXPECT_EQ(child.genes.at(7), (AllelePair{"f7b", "f7a"}));
}

TEST(Genetics, AlleleOfGeneTwoPrefersTheExpressedTone) {
    Genome genome;
    genome.genes[2] = {"inherited", "other"};
    EXPECT_EQ(genome.allele(2), "inherited");
    // An expressed tone that is present but empty counts as missing, so the lookup falls back to
    // gene 2.
    genome.genes[6] = {"", ""};
    EXPECT_EQ(genome.allele(2), "inherited");
    genome.genes[6] = {"expressed", "expressed"};
    EXPECT_EQ(genome.allele(2), "expressed");
    EXPECT_EQ(genome.allele(9), "");
}

TEST(Genetics, FaceBlendWithoutMarksIsAFairDrawPerGroup) {
    // Groups nose, brow, mouth (+cheek), eyes (+cheekbones), jaw, ears.
    ScriptedRandom random{49, 50, 0, 99, 49, 50};
    const FaceRegionBlend blend = faceRegionBlend({}, {}, random.source());
    EXPECT_EQ(random.bounds, std::vector<uint32_t>(6, 100));
    EXPECT_EQ(blend.marks, "");
    std::vector<RegionChoice> expected{{"nose", 0}, {"brow", 1},       {"mouth", 0}, {"cheek", 0},
                                       {"eyes", 1}, {"cheekbones", 1}, {"jaw", 0},   {"ears", 1}};
    EXPECT_EQ(blend.regions, expected);
    // In the text form the nose, whose choice is 0, is written with a 1.
    EXPECT_EQ(regionBlendText(blend).substr(0, 7), "nose,1;");
}

TEST(Genetics, FaceBlendMarksFollowTheChosenParent) {
    Genome first;
    first.genes[5] = {"nose,mouth,cheek,", ""};
    Genome second;
    // The stray commas check that empty pieces do not count as marks. The cheekbones are not
    // listed, yet they are marked below because they share the draw of the eyes.
    second.genes[5] = {",eyes,,", ""};
    // nose: first only, r 50 -> second parent, no mark; mouth: first only, r 0 -> first,
    // marked with its cheek; eyes: second only, r 66 -> second, marked; r 67 would not.
    ScriptedRandom random{50, 0, 0, 66, 0, 0};
    FaceRegionBlend blend = faceRegionBlend(first, second, random.source());
    EXPECT_EQ(blend.regions[0], (RegionChoice{"nose", 1}));
    EXPECT_EQ(blend.marks, "mouth,cheek,eyes,cheekbones,");

    // Both deciding draws move by one: 49 keeps the nose with the first parent and its mark, and
    // 67 costs the eyes theirs.
    ScriptedRandom other{49, 0, 0, 67, 0, 0};
    blend = faceRegionBlend(first, second, other.source());
    EXPECT_EQ(blend.marks, "nose,mouth,cheek,");
}

TEST(Genetics, RegionMarksDropEmptyPieces) {
    Genome genome;
    EXPECT_TRUE(regionMarks(genome).empty());
    // Marks are read from the first allele only.
    genome.genes[5] = {",nose,,jaw", "ignored,"};
    EXPECT_THAT(regionMarks(genome), testing::ElementsAre("nose", "jaw"));
}

TEST(Genetics, StoredFormKeysAndParsing) {
    const PropertySet stored{
        {"1", "A"}, {"268435457", "B"}, {"hair", "skipped"}, {"12abc", "twelve"}, {"4294967296", "too big"},
        {"268435462", "six only second"},
    };
    const Genome genome = parseGenome(stored);
    EXPECT_EQ(genome.genes.size(), 3u);
    EXPECT_EQ(genome.genes.at(1), (AllelePair{"A", "B"}));
    EXPECT_EQ(genome.genes.at(12), (AllelePair{"twelve", ""}));
    EXPECT_EQ(genome.genes.at(6), (AllelePair{"", "six only second"}));

    Genome marks;
    marks.genes[5] = {"nose,", ""};
    // Both alleles are written even when one is empty.
    EXPECT_EQ(marks.toProperties(), (PropertySet{{"5", "nose,"}, {"268435461", ""}}));
    EXPECT_EQ(parseGenome(genome.toProperties()), genome);
}

TEST(Genetics, MersenneSourceIsZeroForAnEmptyRange) {
    std::mt19937 engine(7);
    std::mt19937 copy(7);
    const RandomBelow random = randomBelow(engine);
    EXPECT_EQ(random(0), 0u);
    // The untouched copy gives the same number, so the call with 0 used up no draw from the
    // engine.
    EXPECT_EQ(random(100), copy() % 100);
}

}  // namespace
}  // namespace qvt::genetics
