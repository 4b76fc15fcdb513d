// What making a new character needs beside the primitive: the requests handed to the
// character-file writers and their process-wide hooks, the babies' gene mixing, and the
// counter of the definition instances given to new characters.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "res/property_set.h"

namespace qvt::vm {

class VM;

struct BabyRequest {
    int16_t baby = 0;
    int16_t firstParent = 0;  // whose family name and skin the baby takes
    int16_t secondParent = 0;
    bool female = false;
    PropertySet genome;  // Genome::toProperties
    // One entry per face region: its name and 1 when it comes from the second parent.
    std::vector<std::pair<std::string, int32_t>> faceRegions;
};

struct NpcRequest {
    int16_t neighbor = 0;
    uint32_t templateGuid = 0;
    uint32_t outfitGroup = 0;  // 0 for none
    int16_t age = 0;           // life-stage bit
    bool female = false;
    int16_t skin = 0;  // 0 to 3
};

using BabyCharacterWriter = std::function<void(VM&, const BabyRequest&)>;
using NpcCharacterWriter = std::function<void(VM&, const NpcRequest&)>;

// Empty until a scene installs a writer; main thread only.
BabyCharacterWriter& babyCharacterWriter();
NpcCharacterWriter& npcCharacterWriter();

// New characters' definitions take instances from here upwards, far above the instances
// the game's own groups use.
inline constexpr uint32_t kFirstCharacterInstance = 0x4000;
// The next instance to try; process-wide, as the definitions live in the shared library.
uint32_t& characterInstanceCounter();
// Empties both hooks and puts the counter back to its start (tests).
void resetNewCharacterState();

// 1 -> 2, 2 -> 3, 4 -> 16, 16 -> 51, 32 -> 0, any other flag -> 19.
int16_t lifeStageOfAgeFlag(int32_t ageFlag);

struct BabyGenes {
    PropertySet genome;  // with the face-region marks of the blend as gene 5
    int32_t gender = 0;  // 0 or 1 (a girl): the random number modulo 2 drawn after the genes
    std::vector<std::pair<std::string, int32_t>> faceRegions;
};

// Entry `genderIndex` of the UI's first-name table (STR# 149 of group 0x7F96C284) in the
// UI language, through the process-wide STR# provider; empty without one.
std::string characterFirstName(int genderIndex);
// A new neighbor of its own definition, a copy of the template's with a fresh GUID, with the
// template's catalog names (or random ones from the UI's name tables); its id. VMError 122
// for an unknown template, 148 for an unlinked one.
int16_t createCharacter(VM& vm, uint32_t templateGuid, int32_t ageFlag, int32_t gender, int32_t variant);

// Mixes two parents' stored genetics with draws from the VM's generator: the child's
// genome, then the face regions, then the gender.
BabyGenes mixBabyGenes(const PropertySet& parentA, const PropertySet& parentB, std::mt19937& random);

}  // namespace qvt::vm
