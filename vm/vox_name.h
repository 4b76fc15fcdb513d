// The voice a person's spoken sounds are chosen by: an age letter, from a teen on a gender
// letter, and a variant letter.
#pragma once

#include <string>

namespace qvt::vm {

class Object;

// Empty for an object that is no person; else "b" (age up to 1), "p" (2), or "c", "t",
// "a", "e" (up to 15, 18, 50, above) with "f"/"m" from 16 on and the variant: "a" plus
// the voice variant modulo 2 for ages 19 to 50, "a" otherwise, "g" for a person whose
// flag bit 0 is set. The age is the life-stage word.
std::string voxNameOf(const Object& object);

}  // namespace qvt::vm
