/*
 * Builds the voice name letter by letter, returning early for the two youngest age groups, whose
 * names are a single letter.
 */
#include "vm/vox_name.h"

#include "vm/object.h"

namespace qvt::vm {

std::string voxNameOf(const Object& object) {
    if (!object.person) return {};
    const auto& data = object.person->data;
    const int age = data[person::LifeStage];
    if (age <= 1) return "b";
    if (age == 2) return "p";
    std::string name = age <= 15 ? "c" : age <= 18 ? "t" : age <= 50 ? "a" : "e";
    if (age >= 16) name += data[person::Gender] == 1 ? 'f' : 'm';
    if (data[person::Flags] & 1) {
        name += 'g';
    } else if (age >= 19 && age <= 50) {
        // The remainder keeps the sign in C++: -3 % 2 is -1, and adding 2 makes it 1, so 'b'.
        name += static_cast<char>('a' + (data[person::VoiceVariant] % 2 + 2) % 2);
    } else {
        name += 'a';
    }
    return name;
}

}  // namespace qvt::vm
