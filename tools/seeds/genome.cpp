// Genome seeds: the stored genetics of made and inherited Tavis, in both property forms.
#include "res/resource_writers.h"
#include "scene/genetics.h"
#include "tests/support/property_set_builder.h"
#include "tools/seeds/seeds.h"

#include <random>

namespace {

using namespace qvt::genetics;

// Makes two parent genomes and a child that inherits from them, then stores their properties as
// binary or XML. The draws go through one generator with a fixed seed, so the seeds come out alike
// on each run, but adding or moving a draw changes the ones after it.
std::vector<uint8_t> binary(const qvt::PropertySet& properties) {
    qvt::test::PropertySetBuilder builder;
    for (const auto& [key, value] : properties) builder.string(key, value);
    return builder.build();
}

}  // namespace

QVT_FUZZ_SEEDS(genome) {
    std::mt19937 engine(5);
    const RandomBelow random = randomBelow(engine);
    const Genome mother = genomeFromCharacter(toneGuidText(1), toneGuidText(4),
                                              "12d4f3e1-fdbe-4fe7-ace3-46dd9ff52b51", true, random);
    const Genome father = genomeFromCharacter(toneGuidText(3), toneGuidText(2),
                                              "0758508c-7111-40f9-b33b-706464626ac9", false, random);
    Genome child = inheritGenome(mother, father, baseGameGeneticValues(), random, placeholderGenomeWeights());
    child.genes[gene::RegionMarks] = {faceRegionBlend(mother, father, random).marks, {}};
    // Keys at the edges of number parsing: digits followed by letters, 2^32 (one more than 32 bits
    // hold), no digits at all, and 268435461, which is 0x10000005, with a list value ending in a
    // comma.
    const qvt::PropertySet odd{{"12abc", "x"}, {"4294967296", "y"}, {"letters", "z"}, {"268435461", "nose,"}};
    return {
        binary(mother.toProperties()),
        binary(child.toProperties()),
        qvt::writePropertySetXml(father.toProperties()),
        qvt::writePropertySetXml(odd),
        binary({}),
    };
}
