// Animation lists and names: the STR# lists whose entries name what the animation
// primitives play, the form of an entry, and the names a person plays (adult forms for
// teens and elders, life-stage letters for animations of two Tavis).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvt::vm {

class VM;
class Object;
struct Context;

// Lists with a meaning of their own.
inline constexpr uint16_t kAgeAnimationList = 0x80;
inline constexpr uint16_t kAdultAnimationList = 0x81;
inline constexpr uint16_t kTaviToTaviList = 0x83;
inline constexpr uint16_t kObjectAnimationList = 0x86;

// The first item of an entry: "name(argument)", both trimmed and cut at "@".
struct AnimationSpec {
    std::string name;
    std::string argument;
    bool blank = true;  // empty or "." after trimming: plays nothing
};

std::string_view firstAnimationItem(std::string_view entry);
AnimationSpec parseAnimationSpec(std::string_view item);
// The slot kind of an argument: "carry" 3, "idle" 4, "gesture" 5, "reaction" 6, "facial"
// 7, "facialidle" or "facial idle" 8, "receptivity" 9, else 2.
uint8_t animationKind(std::string_view argument);
// True when the entry's first item plays nothing.
bool isBlankAnimationEntry(std::string_view entry);

// Entry `index` of animation list `list` for the person or object. VMError "no animation
// list 0x.." and "animation N out of range of list 0x.. (count)".
std::string animationFromList(Context& context, const Object& who, uint16_t list, int index);

// The name a person plays for an entry. VMError "Animation name is empty string.".
std::string personAnimationName(VM& vm, const Object& person, std::string_view entry);
// The name of a Tavi-to-Tavi entry for the person and its partner. VMError code 90 when
// the partner is no person.
std::string taviToTaviAnimationName(Context& context, const Object& person, std::string_view entry);

}  // namespace qvt::vm
