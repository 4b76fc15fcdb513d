/*
 * Turns a person's life stage and gender into name parts; one stage function matches exact values,
 * the other ranges.
 */
#include "vm/primitives/animation_names.h"

#include "vm/object.h"

namespace qvt::vm {

std::string agePrefix(const Object& object) {
    if (!object.isPerson()) return "a";
    switch (object.person->data[person::LifeStage]) {
        case 1: return "b";
        case 2: return "p";
        case 3: return "c";
        case 16: return "t";
        case 51: return "e";
        default: return "a";
    }
}

// The order of the tests matters, as each bound relies on the earlier ones having failed. Stage 10
// gives 'c' here but "a" from agePrefix.
char taviToTaviLetter(const Object& object) {
    if (!object.isPerson()) return 'a';
    const int16_t stage = object.person->data[person::LifeStage];
    if (stage == 0) return 'a';
    if (stage <= 1) return 'b';
    if (stage == 2) return 'p';
    if (stage <= 15) return 'c';
    if (stage <= 18) return 't';
    if (stage <= 50) return 'a';
    return 'e';
}

std::string genderWord(const Object& person) {
    return person.isPerson() && person.person->data[person::Gender] == 1 ? "female" : "male";
}

}  // namespace qvt::vm
