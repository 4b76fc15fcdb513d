// Character: one Tavi's description as character creation edits it, the character reader
// fills it and the dressers and the export read it: life stage, gender, skin and hair
// tones, the face (archetype, modifier weights, region archetypes and the face data),
// overlays, the part worn in each slot of each outfit category, names and ids. A plain
// value: a copy shares the face data and copies everything else.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scene/face_structure.h"

namespace qvt {

// Slot (1 hair, 2 skin, 4 top, 8 full body, 16 bottom) -> the part's "name".
using Outfit = std::map<uint32_t, std::string>;

struct Character {
    struct Face {
        std::string archetype = {};  // family text of the face archetype part; empty for none
        std::map<std::string, float> modifiers = {};  // modifier family text -> weight
        // Region names joined by ';' -> the archetype family the regions take.
        std::map<std::string, std::string> regionArchetypes = {};
        std::shared_ptr<const morv::FaceStructure> faceStructure = {};  // may be null
    };

    uint32_t age = 8;         // a life-stage bit
    uint32_t gender = 1;      // 1 female, 2 male
    uint32_t skinToneId = 1;  // 1 to 4, or 5 for the one family tone
    std::string skinToneText;  // a skin tone given by family text; empty for a numbered one
    uint32_t hairToneId = 2;   // 1 to 5
    uint32_t fitness = 0;
    std::string eyeColor;  // family text of the eye part
    std::vector<std::string> skinOverlays;  // family texts, each once
    std::vector<std::string> meshOverlays;  // family texts, each once
    Face face;
    std::map<uint32_t, Outfit> outfits;  // outfit category bit -> its outfit
    std::string firstName;
    std::string familyName;
    std::string description;
    uint32_t guid = 0;          // 0: not assigned yet
    uint32_t templateGuid = 0;  // 0: the default template
    std::vector<uint8_t> portrait;  // an image's bytes; may be empty

    // Carried for character creation.
    std::vector<std::string> partNames;
    std::vector<std::string> partKeys;
    int32_t counters[2] = {0, 0};
    std::vector<uint8_t> extraBytes;
};

}  // namespace qvt
