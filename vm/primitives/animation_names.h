// The life-stage and gender words that person animation names are built from.
#pragma once

#include <string>

namespace qvt::vm {

class Object;

// "b", "p", "c", "t" or "e" for the exact life stages 1, 2, 3, 16 and 51; "a" for any
// other stage and for objects that are not persons.
std::string agePrefix(const Object& object);
// The letter of a Tavi-to-Tavi animation, by life-stage range; 'a' for non-persons.
char taviToTaviLetter(const Object& object);
// "female" when person data 65 is 1, else "male".
std::string genderWord(const Object& person);

}  // namespace qvt::vm
