// Part thumbnail ids: the id under which a prepared part picture is stored is the name
// hash of a text made of the life stage, the gender and the part's identity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/body_parts.h"
#include "scene/thumbnail_cache.h"

namespace qvt::morv {

inline constexpr std::string_view kZeroFamily = "00000000-0000-0000-0000-000000000000";

// "toddler", "child", "teen", "adult", "elder", "youngadult" or nothing, then "female",
// "male" or nothing.
std::string lifeStageGenderName(uint32_t age, uint32_t gender);
// Lower-cased, or the zero family when empty.
std::string familyOrZero(std::string_view text);
// "%d-%d-%d" of the key's group, type and instance as signed 32-bit numbers.
std::string keyText(const BodyPart& part);
// The text partThumbnailId hashes.
std::string partThumbnailText(const BodyPart& part, uint32_t age, uint32_t gender);
uint32_t partThumbnailId(const BodyPart& part, uint32_t age, uint32_t gender);
// A face archetype's: name, family and suffix with no separator.
uint32_t thumbnailKey(uint32_t age, uint32_t gender, std::string_view family, std::string_view suffix);
// "%x-%x-%x-%d" of the words and the byte.
uint32_t binTaviThumbnailId(uint32_t type, uint32_t group, uint32_t instance, uint8_t byte);

}  // namespace qvt::morv
