// Genetics: a Tavi's genome (gene number -> two alleles as text), its stored form in a
// character's genetics properties, and drawing a child's genome and face make-up from
// two parents with a random source the caller owns.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "res/property_set.h"

namespace qvt::genetics {

// Genes in use.
namespace gene {
inline constexpr uint32_t HairTone = 1;
inline constexpr uint32_t SkinTone = 2;
inline constexpr uint32_t EyeColour = 3;
inline constexpr uint32_t RegionMarks = 5;
inline constexpr uint32_t ExpressedSkinTone = 6;
}  // namespace gene

// Bit 28 of a stored key marks the second allele.
inline constexpr uint32_t kSecondAlleleBit = 0x10000000;

struct AllelePair {
    std::string first;  // expressed
    std::string second;
    friend bool operator==(const AllelePair&, const AllelePair&) = default;
};

struct Genome {
    std::map<uint32_t, AllelePair> genes;

    // The expressed text: gene 6's first allele for gene 2 when that is set, else the
    // gene's first allele; empty when absent.
    std::string allele(uint32_t gene) const;
    bool has(uint32_t gene) const { return genes.count(gene) != 0; }
    // Both keys of every gene, ascending, even for empty alleles.
    PropertySet toProperties() const;

    friend bool operator==(const Genome&, const Genome&) = default;
};

using GeneticValues = std::function<float(uint32_t gene, std::string_view allele)>;
// A number in [0, n); 0 for n = 0.
using RandomBelow = std::function<uint32_t(uint32_t n)>;
using SkinTones = std::vector<std::pair<std::string, float>>;

struct RegionChoice {
    std::string region;
    int32_t fromSecondParent = 0;
    friend bool operator==(const RegionChoice&, const RegionChoice&) = default;
};

struct FaceRegionBlend {
    std::vector<RegionChoice> regions;
    std::string marks;
};

// The source every caller uses: 0 for n = 0, else the engine's next output modulo n. The
// engine must outlive the function.
RandomBelow randomBelow(std::mt19937& engine);

// "%08x-0000-0000-0000-000000000000".
std::string toneGuidText(uint32_t id);
// The hexadecimal number of the leading digits of the first eight characters; 0 for a
// shorter text or one with no leading digit.
uint32_t alleleId(std::string_view text);

GeneticValues baseGameGeneticValues();
SkinTones placeholderGenomeWeights();

Genome genomeFromCharacter(const std::string& hairTone, const std::string& skinTone, const std::string& eyeColour,
                           bool female, const RandomBelow& random);
std::string initialRegionMarks(bool female, const RandomBelow& random);

std::string pickAllele(const AllelePair& pair, const RandomBelow& random);
AllelePair randomOrder(std::string a, std::string b, const RandomBelow& random);
// chosenTone (may be null) receives the expressed skin tone of gene 2.
AllelePair inheritGene(uint32_t gene, const AllelePair& firstPair, const AllelePair& secondPair,
                       const GeneticValues& values, const RandomBelow& random, const SkinTones& skinTones,
                       std::string* chosenTone);
Genome inheritGenome(const Genome& first, const Genome& second, const GeneticValues& values,
                     const RandomBelow& random, const SkinTones& skinTones);

std::vector<std::string> regionMarks(const Genome& genome);
FaceRegionBlend faceRegionBlend(const Genome& first, const Genome& second, const RandomBelow& random);
// "region,1;" per entry from the first parent, "region,0;" from the second.
std::string regionBlendText(const FaceRegionBlend& blend);

// Keys with no leading decimal digit or beyond 32 bits are skipped.
Genome parseGenome(const PropertySet& properties);

}  // namespace qvt::genetics
