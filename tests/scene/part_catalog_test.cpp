/*
 * Checks the part catalogue from loading to lookup, filtering and thumbnail text. One test writes
 * resources into an in-memory index and runs the loader over them, which shows how parts and key
 * lists are paired. The filter tests skip loading and assign lists of hand-made parts to a
 * catalogue, so each filter sees just the properties under test. Expected names are compared in
 * order, which makes sorting part of what is checked. Results are pointers into the catalogue's
 * lists, so a catalogue has to stay alive and unchanged while they are used.
 */
#include "scene/part_catalog.h"

#include <gtest/gtest.h>

#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "scene/part_filters.h"
#include "scene/part_thumbnails.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::morv {
namespace {

using test::Fields;

// Fields are assigned in order, so a repeated field name keeps its last value; the category test
// relies on this to override its base fields. The default key list holds one blank key, which
// makes "resourcekeyidx" 0 a valid index and 5 an index past the end.
BodyPart part(const Fields& fields, ResourceKey key = {body_type::VXPS, 1, 1, 0}, std::vector<ResourceKey> keys = {{}}) {
    BodyPart p;
    p.key = key;
    for (const auto& [k, v] : fields) p.properties[k] = v;
    p.keys = std::move(keys);
    return p;
}

std::vector<std::string> namesOf(const PartList& parts) {
    std::vector<std::string> out;
    for (const BodyPart* p : parts) out.push_back(property_set::name(p->properties));
    return out;
}

// A part and its key list are paired by the two middle numbers of their keys. The last number need
// not agree: the part ending in 3 takes the list ending in 7.
TEST(PartCatalog, ListsByTypeWithTheFirstKeyListThatParses) {
    const uint32_t archetype = kPartListTypes[part_list::FaceArchetypes];
    const auto set = [](const std::string& name) { return test::PropertySetBuilder().string("name", name).build(); };
    const test::MemoryIndex index({
        // For (1, 5) the first 3IDR is broken; the next one, of another instance-high, wins.
        {{body_type::IDR3, 1, 5, 0}, {9, 9}},
        {{body_type::IDR3, 1, 5, 7}, writeResourceKeyList({{1, 1, 1, 1}})},
        {{body_type::IDR3, 1, 5, 0}, writeResourceKeyList({{2, 2, 2, 2}})},
        {{archetype, 1, 5, 3}, set("b")},
        {{archetype, 1, 6, 0}, {0xE0, 0x50, 0xE7, 0xCB}},  // malformed: left out
        {{archetype, 1, 7, 0}, set("a")},
        {{kPartListTypes[part_list::MeshOverlays], 2, 1, 0}, set("m")},
    });
    const PartCatalog catalog = loadPartCatalog(*index.index);
    const std::vector<BodyPart>& faces = catalog.list(part_list::FaceArchetypes);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].key, (ResourceKey{archetype, 1, 5, 3}));
    EXPECT_EQ(faces[0].keys, (std::vector<ResourceKey>{{1, 1, 1, 1}}));
    EXPECT_EQ(property_set::name(faces[1].properties), "a");
    // Nothing of type 3IDR exists for (1, 7), yet the part is still listed, just without keys.
    EXPECT_TRUE(faces[1].keys.empty());
    EXPECT_EQ(catalog.list(part_list::MeshOverlays).size(), 1u);
    EXPECT_TRUE(catalog.list(part_list::Group0).empty());
    EXPECT_TRUE(catalog.bodyParts().empty());
}

TEST(PartCatalog, FamiliesAndCodes) {
    EXPECT_EQ(guidText(2), "00000002-0000-0000-0000-000000000000");
    EXPECT_EQ(parseGuidId("0000000A-0000-0000-0000-000000000000"), 10u);
    // The last group is one digit short here, and in the next case the tail is not zero. Both give
    // 0, so 0 means "not an id" as well as the id zero.
    EXPECT_EQ(parseGuidId("0000000a-0000-0000-0000-00000000000"), 0u);
    EXPECT_EQ(parseGuidId("0000000a-0000-0000-0000-000000000001"), 0u);
    // This GUID has a non-zero tail, which parseGuidId would turn into 0, so the tone has to be
    // recognised from the GUID as a whole.
    EXPECT_EQ(skinToneId("6BAF064A-85AD-4E37-8D81-A987E9F8DA46"), 5u);
    EXPECT_EQ(skinToneId(guidText(3)), 3u);
    EXPECT_EQ(skinToneId("nonsense"), 0u);
    EXPECT_EQ(lifeStageName(0x40), "young adult");
    // 0x0C is 0x04 and 0x08 together. A mask of two stages has no single name.
    EXPECT_EQ(lifeStageName(0x0C), "?");
    EXPECT_EQ(ageGenderCode(0x20, 2, true), "bu");
    // The last argument decides between the unisex letter and the gender's own: age 0x20 with
    // gender 2 gives "bu" when it is true and "bm" when it is false.
    EXPECT_EQ(ageGenderCode(0x20, 2, false), "bm");
    EXPECT_EQ(ageGenderCode(0x40, 1, true), "af");
    EXPECT_EQ(ageGenderCode(0x04, 1, true), "tf");

    const std::vector<BodyPart> parts = {part({{"name", "Nameless"}}), part({{"family", "ABC"}, {"name", "Shirt"}})};
    EXPECT_EQ(findPartByFamily(parts, "abc"), &parts[1]);
    // The part's family is lowered before comparing but the argument is not, so callers must pass
    // lower case. An empty family matches the first part that has none, not a null result.
    EXPECT_EQ(findPartByFamily(parts, "ABC"), nullptr);
    EXPECT_EQ(findPartByFamily(parts, ""), &parts[0]);
    EXPECT_EQ(findPartByName(parts, "SHIRT"), &parts[1]);
}

// Each entry differs from the accepted "zTop" in one property or in its name, so a wrong result
// points to a single rule. Age 24 is 8 + 16 and therefore passes for both 0x08 and 0x10.
TEST(PartFilters, BodyPartsOfACategory) {
    PartCatalog catalog;
    const Fields base = {{"type", "skin"}, {"outfit", "4"}, {"age", "24"}, {"gender", "1"}, {"category", "1"},
                         {"resourcekeyidx", "0"}};
    const auto with = [&](Fields more) {
        Fields f = base;
        for (auto& m : more) f.push_back(std::move(m));
        return part(f);
    };
    catalog.lists[part_list::BodyParts] = {
        with({{"name", "zTop"}}),
        with({{"name", "MORVIE_top"}}),
        with({{"name", "topNULLish"}}),
        with({{"name", ""}}),
        with({{"name", "ZTOP"}}),
        with({{"name", "flagged"}, {"flags", "1"}}),
        with({{"name", "fit"}, {"fitness", "1"}}),
        with({{"name", "nokey"}, {"resourcekeyidx", "5"}}),
        with({{"name", "cloth"}, {"type", "Skin"}}),
        with({{"name", "atop"}, {"category", "8"}}),
        with({{"name", "nogender"}, {"gender", ""}}),
    };
    EXPECT_EQ(namesOf(partsOfCategory(catalog, 4, 0x10, 1, 1, true)), (std::vector<std::string>{"zTop", "ZTOP"}));
    // Category 0 matches any category, which lets "atop" in, and the false lets "flagged" in. The
    // fitness, key index, type and gender rules still apply. Sorting ignores case, and "zTop" and
    // "ZTOP", equal that way, stay in list order.
    EXPECT_EQ(namesOf(partsOfCategory(catalog, 4, 0x08, 1, 0, false)),
              (std::vector<std::string>{"atop", "flagged", "zTop", "ZTOP"}));
    EXPECT_TRUE(partsOfCategory(catalog, 16, 0x08, 1, 0, false).empty());
}

TEST(PartFilters, HairStylesOncePerStemInTheTone) {
    PartCatalog catalog;
    const auto hair = [](std::string name, std::string tone) {
        return part({{"name", std::move(name)}, {"type", "skin"}, {"outfit", "1"}, {"age", "8"}, {"gender", "3"},
                     {"hairtone", std::move(tone)}, {"resourcekeyidx", "0"}});
    };
    catalog.lists[part_list::BodyParts] = {hair("long_black", "00000001-0000-0000-0000-000000000000"),
                                           hair("long_brown", "00000002-0000-0000-0000-000000000000"),
                                           hair("bob_black", "00000001-0000-0000-0000-000000000000")};
    // The stem "long" exists in tones 1 and 2, and the requested tone 2 wins. "bob" exists in tone
    // 1 alone and is still offered, so the tone is a preference between variants and not a filter.
    EXPECT_EQ(namesOf(hairStyles(catalog, 8, 1, guidText(2))), (std::vector<std::string>{"bob_black", "long_brown"}));
}

TEST(PartFilters, FaceListsByAgeGenderSubtypeAndFlags) {
    PartCatalog catalog;
    catalog.lists[part_list::FaceArchetypes] = {part({{"name", "b"}, {"age", "24"}, {"gender", "1"}}),
                                                part({{"name", "a"}, {"age", "8"}, {"gender", "1"}, {"flags", "8"}}),
                                                part({{"name", "c"}, {"age", "8"}})};
    EXPECT_EQ(namesOf(partsForAgeGender(catalog, 0x10, 1, 0)), (std::vector<std::string>{"b"}));
    // The list holds "b" before "a", so the result is sorted by name. "c" has no gender and is
    // left out.
    EXPECT_EQ(namesOf(partsForAgeGender(catalog, 0x08, 1, 0)), (std::vector<std::string>{"a", "b"}));
    // The last argument is a mask of unwanted flags: 8 & 9 is not zero, so "a" drops out, while
    // "b" has no flags.
    EXPECT_EQ(namesOf(partsForAgeGender(catalog, 0x08, 1, 9)), (std::vector<std::string>{"b"}));
    catalog.lists[part_list::TextureOverlays] = {
        part({{"name", "brow"}, {"subtype", "1"}, {"age", "8"}, {"gender", "1"}, {"family", "F"}, {"hairtone", ""}}),
        part({{"name", "eyes"}, {"subtype", "3"}, {"age", "8"}, {"gender", "1"}}),
        part({{"name", "brow dark"}, {"subtype", "1"}, {"age", "8"}, {"gender", "1"}, {"family", "f"},
              {"hairtone", "T"}})};
    EXPECT_EQ(namesOf(partsOfSubtype(catalog, 3, 8, 1)), (std::vector<std::string>{"eyes"}));
    EXPECT_TRUE(partsOfSubtype(catalog, 9, 8, 1).empty());
    const BodyPart* brow = &catalog.lists[part_list::TextureOverlays][0];
    // Families "F" and "f" count as the same, and the stored tone "T" is lowered before comparing.
    // The argument is taken as it is, so "T" finds nothing and the part passed in comes back
    // instead of null.
    EXPECT_EQ(partInHairtone(catalog, brow, "t"), &catalog.lists[part_list::TextureOverlays][2]);
    EXPECT_EQ(partInHairtone(catalog, brow, "T"), brow);
}

TEST(PartThumbnails, TextsOfEachKind) {
    EXPECT_EQ(lifeStageGenderName(0x08, 1), "adultfemale");
    // Age 0x20 adds no stage word, and gender 0 adds no gender word.
    EXPECT_EQ(lifeStageGenderName(0x20, 2), "male");
    EXPECT_EQ(lifeStageGenderName(0x04, 0), "teen");
    const BodyPart overlay = part({}, {kPartListTypes[part_list::TextureOverlays], 1, 2, 0});
    // A part without properties still fills both GUID places, with zeros.
    EXPECT_EQ(partThumbnailText(overlay, 8, 1),
              "adultfemale_00000000-0000-0000-0000-000000000000_00000000-0000-0000-0000-000000000000");
    const BodyPart body = part({{"hairtone", ""}}, {body_type::VXPS, 0xFFFFFFFF, 0x80000001, 0});
    // The numbers are group, type and instance printed as signed 32-bit decimals, so 0xFFFFFFFF
    // becomes -1 and 0x80000001 becomes -2147483647. The doubled hyphens are a separator followed
    // by a minus sign. An empty hairtone adds no suffix.
    EXPECT_EQ(partThumbnailText(body, 2, 2), "childmale_-1--338739673--2147483647");
    const BodyPart toned = part({{"hairtone", "ABC"}}, {body_type::VXPS, 1, 2, 0});
    EXPECT_EQ(partThumbnailText(toned, 8, 2), "adultmale_1--338739673-2_abc");
    EXPECT_EQ(partThumbnailId(toned, 8, 2), nameInstanceHighId("adultmale_1--338739673-2_abc"));
    // The empty text is replaced by the zero GUID, and the pieces are joined with no separator.
    // Any change in this format changes the hashed id.
    EXPECT_EQ(thumbnailKey(8, 1, "", "x"), nameInstanceHighId("adultfemale00000000-0000-0000-0000-000000000000x"));
    // Here the numbers are unsigned lower-case hex without leading zeros, unlike the signed
    // decimals in partThumbnailText.
    EXPECT_EQ(binTaviThumbnailId(0xAC598EAC, 0xFFFFFFFF, 1, 0), nameInstanceHighId("ac598eac-ffffffff-1-0"));
}

}  // namespace
}  // namespace qvt::morv
