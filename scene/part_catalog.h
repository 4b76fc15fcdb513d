// The part catalogue: every Tavi part the game offers, in nine lists (eight fixed part
// types, then the body parts), loaded once and then only read; and the vocabulary its users
// share: life-stage bits, gender values, family texts and numbered families, the lookups
// of one part by family or name, and the two-letter age/gender code of resource names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/body_parts.h"

namespace qvt {

class ResourceIndex;

// The name of one life-stage bit: 0x01 "toddler", 0x02 "child", 0x04 "teen", 0x08
// "adult", 0x10 "elder", 0x20 "baby", 0x40 "young adult"; "?" for anything else.
std::string_view lifeStageName(uint32_t bits);

}  // namespace qvt

namespace qvt::morv {

inline constexpr uint32_t kToddlerAge = 0x01;
inline constexpr uint32_t kChildAge = 0x02;
inline constexpr uint32_t kTeenAge = 0x04;
inline constexpr uint32_t kAdultAge = 0x08;
inline constexpr uint32_t kElderAge = 0x10;
inline constexpr uint32_t kBabyAge = 0x20;
inline constexpr uint32_t kYoungAdultAge = 0x40;
inline constexpr uint32_t kFemale = 1;
inline constexpr uint32_t kMale = 2;

// The catalogue's lists, by the part type each holds; the last holds the body parts.
namespace part_list {
inline constexpr size_t Group0 = 0;           // 0x4C158081
inline constexpr size_t Group1 = 1;           // 0x8C1580B5
inline constexpr size_t FaceArchetypes = 2;   // 0x8C93E35C
inline constexpr size_t FaceModifiers = 3;    // 0x0C93E3DE
inline constexpr size_t FaceMasks = 4;        // 0x8C93BF6C
inline constexpr size_t NeutralFaces = 5;     // 0x6C93B566
inline constexpr size_t TextureOverlays = 6;  // 0x2C1FD8A1
inline constexpr size_t MeshOverlays = 7;     // 0x0C1FE246
inline constexpr size_t BodyParts = 8;        // the VXPS body parts
inline constexpr size_t Count = 9;
}  // namespace part_list

// The part type ids of lists 0 to 7.
inline constexpr std::array<uint32_t, 8> kPartListTypes = {0x4C158081, 0x8C1580B5, 0x8C93E35C, 0x0C93E3DE,
                                                           0x8C93BF6C, 0x6C93B566, 0x2C1FD8A1, 0x0C1FE246};

struct PartCatalog {
    std::array<std::vector<BodyPart>, part_list::Count> lists = {};

    const std::vector<BodyPart>& list(size_t i) const { return lists[i]; }
    const std::vector<BodyPart>& bodyParts() const { return lists[part_list::BodyParts]; }
};

// Lists 0 to 7 in entriesOfType's order, each part with the key list of the first 3IDR of
// its group and instance that parses (empty without one); list 8 from loadBodyParts.
// Malformed resources are left out silently; an entry whose package cannot give its bytes
// is left out and reported once under "Tavi parts". Out of memory reaches the caller.
PartCatalog loadPartCatalog(const ResourceIndex& index);

// "%08x-0000-0000-0000-000000000000".
std::string guidText(uint32_t id);
// The id of a 36-character text of that form (digits of either case); 0 for any other.
uint32_t parseGuidId(std::string_view text);
// parseGuidId, or 5 for the family "6baf064a-85ad-4e37-8d81-a987e9f8da46" in any case;
// 0 for any other text.
uint32_t skinToneId(std::string_view text);

// The part's "family", lower-cased; its "type" as stored.
std::string partFamily(const BodyPart& part);
std::string partType(const BodyPart& part);

// The first part whose family equals the text byte for byte (pass it lower-cased), or null.
const BodyPart* findPartByFamily(const std::vector<BodyPart>& parts, std::string_view family);
// The first part whose "name" equals the name, both lower-cased, or null.
const BodyPart* findPartByName(const std::vector<BodyPart>& parts, std::string_view name);
const BodyPart* findGroup0PartById(const PartCatalog& catalog, uint32_t id);
const BodyPart* findGroup1PartById(const PartCatalog& catalog, uint32_t id);

// Age letter ('p' 0x01, 'c' 0x02, 't' 0x04, 'e' 0x10, 'b' 0x20, else 'a'), then 'u' when
// unisex and the letter is 'p', 'c' or 'b', else 'f' for gender 1 and 'm' for any other.
std::string ageGenderCode(uint32_t age, uint32_t gender, bool unisex);

}  // namespace qvt::morv
