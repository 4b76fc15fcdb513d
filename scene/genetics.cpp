/*
 * Builds a genome from a character's tones and eye colour, converts it to and from numbered
 * properties, and mixes two parents into a child. inheritGenome walks the gene numbers while
 * inheritGene draws one allele from each parent and orders the pair by the values the caller's
 * function gives. faceRegionBlend works apart from that and picks a parent for each face region,
 * using the marks in gene 5. Random numbers come from the caller's RandomBelow, so the number and
 * order of draws decide what a given seed yields.
 */
#include "scene/genetics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

namespace qvt::genetics {
namespace {

struct FaceGroup {
    const char* primary;
    std::array<const char*, 2> regions;  // the second may be null
};

// The primary region's mark alone decides for its group, so cheek follows mouth and cheekbones
// follow eyes. Reordering the rows changes which draw each group gets.
constexpr std::array<FaceGroup, 6> kFaceGroups{{
    {"nose", {"nose", nullptr}},
    {"brow", {"brow", nullptr}},
    {"mouth", {"mouth", "cheek"}},
    {"eyes", {"eyes", "cheekbones"}},
    {"jaw", {"jaw", nullptr}},
    {"ears", {"ears", nullptr}},
}};

struct InitialMark {
    const char* region;
    uint32_t femaleThreshold;
    uint32_t maleThreshold;
};

// A region is marked when a draw from 0 to 99 reaches its threshold, so 66 marks 34 draws of 100.
constexpr std::array<InitialMark, 8> kInitialMarks{{
    {"nose", 50, 66},
    {"brow", 50, 66},
    {"mouth", 66, 50},
    {"cheek", 50, 50},
    {"cheekbones", 66, 50},
    {"eyes", 66, 50},
    {"jaw", 50, 66},
    {"ears", 50, 50},
}};

const std::unordered_map<std::string_view, float>& eyeColourValues() {
    static const std::unordered_map<std::string_view, float> table{
        {"12d4f3e1-fdbe-4fe7-ace3-46dd9ff52b51", 1.0f}, {"2d6839c5-0b7c-48a1-9c55-4bd9cc873b0f", 1.0f},
        {"32dee745-b6ce-419f-9e86-ae93802d2682", 1.0f}, {"0758508c-7111-40f9-b33b-706464626ac9", 2.0f},
        {"51c4a750-c9f4-4cfe-801c-898efc360cb7", 2.0f}, {"e43f3360-3a08-4755-8b83-a0d37a6c424b", 2.0f},
    };
    return table;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 0 means no known value. In inheritGene the lower value dominates for hair and eye colour, so an
// unknown text outranks a listed one; for skin tone a 0 turns the range draw off.
float geneticValue(uint32_t gene, std::string_view text) {
    if (gene == gene::EyeColour) {
        const auto& table = eyeColourValues();
        const auto it = table.find(text);
        return it == table.end() ? 0.0f : it->second;
    }
    const uint32_t id = alleleId(text);
    if (gene == gene::HairTone) {
        if (id == 1 || id == 2) return 1.0f;
        if (id == 3 || id == 4) return 2.0f;
        return 0.0f;
    }
    if (gene == gene::SkinTone) {
        switch (id) {
            case 1: return 0.1f;
            case 2: return 0.3f;
            case 3: return 0.6f;
            case 4: return 0.9f;
            default: return 0.0f;
        }
    }
    return 0.0f;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string Genome::allele(uint32_t gene) const {
    if (gene == gene::SkinTone) {
        const auto tone = genes.find(gene::ExpressedSkinTone);
        if (tone != genes.end() && !tone->second.first.empty()) return tone->second.first;
    }
    const auto it = genes.find(gene);
    return it == genes.end() ? std::string() : it->second.first;
}

PropertySet Genome::toProperties() const {
    PropertySet properties;
    for (const auto& [number, pair] : genes) {
        properties[std::to_string(number)] = pair.first;
        properties[std::to_string(number | kSecondAlleleBit)] = pair.second;
    }
    return properties;
}

RandomBelow randomBelow(std::mt19937& engine) {
    // For n = 0 the engine isn't called, so later draws are unaffected.
    return [&engine](uint32_t n) -> uint32_t { return n == 0 ? 0 : static_cast<uint32_t>(engine()) % n; };
}

std::string toneGuidText(uint32_t id) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-0000-0000-000000000000", id);
    return text;
}

uint32_t alleleId(std::string_view text) {
    if (text.size() < 8) return 0;
    uint32_t id = 0;
    for (size_t i = 0; i < 8; ++i) {
        const int digit = hexDigit(text[i]);
        // The number so far is kept: "0000001-" gives 1.
        if (digit < 0) break;
        id = id << 4 | static_cast<uint32_t>(digit);
    }
    return id;
}

GeneticValues baseGameGeneticValues() { return &geneticValue; }

// These are the values geneticValue gives ids 1 to 4. Keep both in step, or inheritGene compares
// parents and candidates on different scales.
SkinTones placeholderGenomeWeights() {
    return {{toneGuidText(1), 0.1f}, {toneGuidText(2), 0.3f}, {toneGuidText(3), 0.6f}, {toneGuidText(4), 0.9f}};
}

Genome genomeFromCharacter(const std::string& hairTone, const std::string& skinTone, const std::string& eyeColour,
                           bool female, const RandomBelow& random) {
    Genome genome;
    genome.genes[gene::HairTone] = {hairTone, hairTone};
    genome.genes[gene::SkinTone] = {skinTone, skinTone};
    genome.genes[gene::EyeColour] = {eyeColour, eyeColour};
    genome.genes[gene::ExpressedSkinTone] = {skinTone, skinTone};
    genome.genes[gene::RegionMarks] = {initialRegionMarks(female, random), {}};
    return genome;
}

std::string initialRegionMarks(bool female, const RandomBelow& random) {
    std::string marks;
    for (const InitialMark& row : kInitialMarks) {
        // Draws once a row, marked or not, so the sequence that follows doesn't depend on the
        // outcome.
        if (random(100) >= (female ? row.femaleThreshold : row.maleThreshold)) {
            marks += row.region;
            marks += ',';
        }
    }
    return marks;
}

std::string pickAllele(const AllelePair& pair, const RandomBelow& random) {
    return random(2) != 0 ? pair.second : pair.first;
}

AllelePair randomOrder(std::string a, std::string b, const RandomBelow& random) {
    if (random(2) == 0) return {std::move(a), std::move(b)};
    return {std::move(b), std::move(a)};
}

AllelePair inheritGene(uint32_t gene, const AllelePair& firstPair, const AllelePair& secondPair,
                       const GeneticValues& values, const RandomBelow& random, const SkinTones& skinTones,
                       std::string* chosenTone) {
    // Separate statements fix the draw order, first parent and then second; as arguments of one
    // call their order would be unspecified.
    std::string a = pickAllele(firstPair, random);
    std::string b = pickAllele(secondPair, random);
    if (gene == gene::HairTone || gene == gene::EyeColour) {
        // The lower value is dominant.
        const float va = values(gene, a);
        const float vb = values(gene, b);
        // With 1 for a and 2 for b, a is expressed and b carried; only a tie takes another draw.
        if (vb > va) return {std::move(a), std::move(b)};
        if (va > vb) return {std::move(b), std::move(a)};
        return randomOrder(std::move(a), std::move(b), random);
    }
    if (gene == gene::SkinTone) {
        const float va = values(gene, a);
        const float vb = values(gene, b);
        if (va != 0.0f && vb != 0.0f) {
            // The margin keeps tones equal to either end inside despite float rounding. Parents at
            // 0.3 and 0.9 admit listed tones of 0.3, 0.6 and 0.9, but not 0.1.
            const float low = std::min(va, vb) - 0.0001f;
            const float high = std::max(va, vb) + 0.0001f;
            std::vector<const std::string*> candidates;
            for (const auto& [text, value] : skinTones) {
                if (value != 0.0f && value >= low && value <= high) candidates.push_back(&text);
            }
            if (chosenTone && !candidates.empty()) {
                *chosenTone = *candidates[random(static_cast<uint32_t>(candidates.size()))];
            }
            // Not shuffled, because the expressed tone travels in chosenTone. With no candidate
            // that string is left untouched.
            return {std::move(a), std::move(b)};
        }
        if (a == b) return {std::move(a), std::move(b)};
        return randomOrder(std::move(a), std::move(b), random);
    }
    return randomOrder(std::move(a), std::move(b), random);
}

Genome inheritGenome(const Genome& first, const Genome& second, const GeneticValues& values,
                     const RandomBelow& random, const SkinTones& skinTones) {
    Genome child;
    for (uint32_t g = 1; g <= 15; ++g) {
        // Gene 6 is set below from gene 2's draw. Gene 5 isn't drawn allele by allele; the marks
        // faceRegionBlend returns have the format it holds.
        if (g == 4 || g == gene::RegionMarks || g == gene::ExpressedSkinTone || g == 11) continue;
        const auto inFirst = first.genes.find(g);
        const auto inSecond = second.genes.find(g);
        const bool hasFirst = inFirst != first.genes.end();
        const bool hasSecond = inSecond != second.genes.end();
        if (!hasFirst && !hasSecond) continue;
        // A gene only one parent has stands in for both sides, so the child draws twice from that
        // pair.
        const AllelePair& firstSide = hasFirst ? inFirst->second : inSecond->second;
        const AllelePair& secondSide = hasSecond ? inSecond->second : inFirst->second;
        std::string chosenTone;
        child.genes[g] = inheritGene(g, firstSide, secondSide, values, random, skinTones, &chosenTone);
        // Without a chosen tone gene 6 stays absent, and Genome::allele falls back to gene 2's
        // first allele.
        if (g == gene::SkinTone && !chosenTone.empty()) {
            child.genes[gene::ExpressedSkinTone] = {chosenTone, chosenTone};
        }
    }
    return child;
}

std::vector<std::string> regionMarks(const Genome& genome) {
    std::vector<std::string> names;
    const auto it = genome.genes.find(gene::RegionMarks);
    if (it == genome.genes.end()) return names;
    const std::string_view text = it->second.first;
    size_t start = 0;
    // Empty pieces are skipped, so "nose,,jaw," gives nose and jaw. A missing comma is clamped to
    // the end, which pushes start past the size and ends the loop.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) names.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

FaceRegionBlend faceRegionBlend(const Genome& first, const Genome& second, const RandomBelow& random) {
    const std::vector<std::string> marksFirst = regionMarks(first);
    const std::vector<std::string> marksSecond = regionMarks(second);
    FaceRegionBlend blend;
    for (const FaceGroup& group : kFaceGroups) {
        const bool inFirst = contains(marksFirst, group.primary);
        const bool inSecond = contains(marksSecond, group.primary);
        const uint32_t r = random(100);
        // A mark only the second parent has gives that parent draws 0 to 66, or 67 of 100;
        // otherwise each parent has 50.
        const bool fromSecond = !inFirst && inSecond ? r <= 66 : r >= 50;
        // Only the chosen parent's mark counts: with nose marked in the second alone, r = 80 takes
        // the first and leaves nose unmarked.
        const bool marked = fromSecond ? inSecond : inFirst;
        for (const char* region : group.regions) {
            if (!region) continue;
            blend.regions.push_back({region, fromSecond ? 1 : 0});
            if (marked) {
                blend.marks += region;
                blend.marks += ',';
            }
        }
    }
    return blend;
}

std::string regionBlendText(const FaceRegionBlend& blend) {
    std::string text;
    for (const RegionChoice& choice : blend.regions) {
        text += choice.region;
        text += choice.fromSecondParent ? ",0;" : ",1;";
    }
    return text;
}

Genome parseGenome(const PropertySet& properties) {
    Genome genome;
    for (const auto& [key, value] : properties) {
        if (key.empty() || key[0] < '0' || key[0] > '9') continue;
        uint64_t number = 0;
        bool overflow = false;
        for (const char c : key) {
            if (c < '0' || c > '9') break;
            number = number * 10 + static_cast<uint64_t>(c - '0');
            // Tested after each digit, so the 64-bit number can't wrap however long the key is.
            if (number > 0xFFFFFFFFu) {
                overflow = true;
                break;
            }
        }
        if (overflow) continue;
        const auto key32 = static_cast<uint32_t>(number);
        // "268435459" is 0x10000003 and fills gene 3's second allele. The two keys of a gene may
        // come in either order; an allele whose key is absent stays empty.
        if (key32 & kSecondAlleleBit) {
            genome.genes[key32 & ~kSecondAlleleBit].second = value;
        } else {
            genome.genes[key32].first = value;
        }
    }
    return genome;
}

}  // namespace qvt::genetics
