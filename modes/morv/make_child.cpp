// Making a child of two adult or elder members: genes and face inherited, a random
// personality, kept as the preview until it is accepted into the family.
#include <algorithm>
#include <cstdio>
#include <random>

#include "modes/morv/morv_mode.h"
#include "res/warn_once.h"
#include "scene/default_parts.h"
#include "scene/face_assembly.h"
#include "scene/face_inheritance.h"
#include "scene/genetics.h"
#include "scene/personality.h"

namespace qvt {
namespace {

// Makes a child in two stages: makeChild reads the two chosen entries of family_ and leaves a
// finished candidate in childPreview_, and acceptChild moves that candidate into family_ under a
// fresh id. One random engine feeds the steps of makeChild, so adding, dropping or reordering a
// draw changes what a given seed yields. The child's ties to its parents are set with the preview,
// while the parents' ties back wait for acceptance, when the child gets its id.
genetics::Genome parentGenome(const genetics::RandomBelow& random, const MorvMode::Member& member) {
    const Character& c = member.character;
    return genetics::genomeFromCharacter(morv::guidText(c.hairToneId), morv::guidText(c.skinToneId), c.eyeColor,
                                         c.gender == 1, random);
}

}  // namespace

void MorvMode::makeChild() {
    const int n = static_cast<int>(family_.size());
    if (parentA_ < 0 || parentB_ < 0 || parentA_ >= n || parentB_ >= n) return;
    // A nonzero childSeed_ repeats the same sequence of draws; 0 takes a new seed from the system.
    std::mt19937 engine(childSeed_ != 0 ? childSeed_ : std::random_device{}());
    const genetics::RandomBelow random = genetics::randomBelow(engine);
    const Member& a = family_[static_cast<size_t>(parentA_)];
    const Member& b = family_[static_cast<size_t>(parentB_)];
    const genetics::Genome genomeA = parentGenome(random, a), genomeB = parentGenome(random, b);
    const genetics::Genome genome = genetics::inheritGenome(genomeA, genomeB, genetics::baseGameGeneticValues(), random,
                                                            genetics::placeholderGenomeWeights());
    const genetics::FaceRegionBlend blend = genetics::faceRegionBlend(genomeA, genomeB, random);

    Member child;
    Character& c = child.character;
    c.age = static_cast<uint32_t>(childAge_);
    // A fixed gender makes no draw here, so with the same seed the later draws differ from those
    // of a random gender.
    c.gender = childGender_ != 0 ? static_cast<uint32_t>(childGender_) : random(2) != 0 ? 1u : 2u;
    // An id of 0 leaves the tone the character started with; others are held to 1 to 4, so 5
    // becomes 4.
    if (const uint32_t hair = morv::parseGuidId(genome.allele(genetics::gene::HairTone)); hair != 0)
        c.hairToneId = std::clamp<uint32_t>(hair, 1, 4);
    if (const uint32_t skin = morv::parseGuidId(genome.allele(genetics::gene::SkinTone)); skin != 0)
        c.skinToneId = std::clamp<uint32_t>(skin, 1, 4);
    if (std::string eyes = genome.allele(genetics::gene::EyeColour); !eyes.empty()) c.eyeColor = std::move(eyes);
    // Both builds and the blend finish before the assignment, so an exception leaves the face
    // structure untouched.
    try {
        morv::FaceBuilder& builder = faceBuilder();
        const morv::FaceStructure faceA = morv::buildFaceStructure(builder, a.character.face, a.character.gender);
        const morv::FaceStructure faceB = morv::buildFaceStructure(builder, b.character.face, b.character.gender);
        c.face.faceStructure =
            std::make_shared<const morv::FaceStructure>(morv::blendFaceStructures(builder, faceA, faceB, blend.regions));
    } catch (const std::exception& error) {
        // The child keeps its archetype's face.
        reportOnce("MORV child face", error.what(), std::string("the parents' faces do not blend: ") + error.what());
    }
    c.familyName = familyName_;
    // Setting the lowest bit keeps the seed from being 0: a draw of 6 is passed as 7.
    morv::chooseDefaultParts(catalog_, c, engine() | 1u);

    child.personality = {0, 0, 0, 0, 0};
    child.aspiration = 0;
    // Spreads 25 points over five traits of at most 10. A full trait passes its point to the next,
    // wrapping round: a draw of 4 with trait 4 at 10 goes to trait 0. The search ends because 25
    // points cannot fill all 50 places.
    for (int k = 0; k < 25; ++k) {
        uint32_t d = random(5);
        while (child.personality[d] > 9) d = (d + 1) % 5;
        ++child.personality[d];
    }
    Personality points;
    points.traits = child.personality;
    child.sign = zodiacSignOf(points);
    child.parents = {a.id, b.id};
    child.ties[a.id] = 0;
    child.ties[b.id] = 1;
    child.portrait = tryPortrait(child, 256, 1);

    std::string text = "Filho: ";
    for (const genetics::RegionChoice& region : blend.regions) {
        const Member& from = region.fromSecondParent ? b : a;
        const std::string name = !from.character.firstName.empty() ? from.character.firstName
                                                                   : std::string(region.fromSecondParent ? "2" : "1");
        text += region.region + "<" + name + " ";
    }
    childPreview_ = std::move(child);
    message_ = text;
    dirty_ = true;
}

void MorvMode::acceptChild() {
    if (!childPreview_ || family_.size() >= morv::kMaxFamily) return;
    // Moving out of an optional leaves it engaged, so the reset is what ends the preview.
    Member child = std::move(*childPreview_);
    childPreview_.reset();
    childOpen_ = false;
    child.id = nextId();
    if (child.character.firstName.empty()) child.character.firstName = child.character.gender == 1 ? "Filha" : "Filho";
    child.aspiration = 64;
    ensurePortrait(child);
    message_ = child.character.firstName + " entrou na fam\xC3\xADlia";
    // Must run before the push_back, which moves child away along with its id and parents. An id
    // of 0 is skipped, and a parent no longer in the family simply finds no match.
    for (const int32_t parent : child.parents)
        for (Member& member : family_)
            if (member.id == parent && parent != 0) member.ties[child.id] = 4;
    family_.push_back(std::move(child));
    dirty_ = true;
    rebuildPreview();
}

}  // namespace qvt
