// Choosing a Tavi's parts: the generator and pickers, the outfit queries, the default
// parts and the random look.
#include <gtest/gtest.h>

#include "scene/default_parts.h"
#include "scene/life_stage_change.h"
#include "scene/part_selection.h"
#include "scene/random_tavi.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::morv {
namespace {

constexpr uint32_t kGroup = 0x7F0C0001;
// A character refers to its eyes and brows by overlay family, so these values serve both as input
// to the catalogue and as the expected eyeColor and skinOverlays.
constexpr const char* kEyes = "0de0fa00-6666-4a00-8000-000000000001";
constexpr const char* kSelectedBrows = "0de0fa00-6666-4a00-8000-000000000002";

// One wardrobe row. Outfit, category, age and gender are bit masks; the default age 24 covers 8
// and 16, so a row fits both of those ages unless it says otherwise.
struct Part {
    std::string name;
    uint32_t outfit, category;
    test::Fields extra = {};
    uint32_t age = 24, gender = 1;
};

// Writes the rows as resources and runs the real loader over them, so the tests also depend on
// loading. Instances count up from 1 in row order, and the loaded body parts keep that order,
// which lets tests address them by row index. The index ends with this function while the
// catalogue lives on.
PartCatalog catalogOf(const std::vector<Part>& parts, bool overlays = true) {
    std::vector<test::PackageResource> game;
    uint32_t instance = 1;
    for (const Part& p : parts) {
        test::Fields fields = {{"name", p.name},
                               {"type", "skin"},
                               {"outfit", std::to_string(p.outfit)},
                               {"category", std::to_string(p.category)},
                               {"age", std::to_string(p.age)},
                               {"gender", std::to_string(p.gender)},
                               {"resourcekeyidx", "0"}};
        fields.insert(fields.end(), p.extra.begin(), p.extra.end());
        // The single key here is what "resourcekeyidx" 0 points to. Without it the outfit queries
        // would pass the part over for lack of a resource key.
        for (test::PackageResource& r : test::bodyPartResources(kGroup, instance++, fields, {test::namedKey(type::CRES, p.name + "_cres")}))
            game.push_back(std::move(r));
    }
    if (overlays) {
        const auto overlay = [&](test::Fields fields) {
            for (test::PackageResource& r : test::bodyPartResources(kGroup, instance++, fields, {})) {
                // The helper makes body parts, so the part's own resource is given another type to
                // land in a different catalogue list. Its companion resources keep their types.
                if (r.key.type == 0xEBCF3E27) r.key.type = 0x2C1FD8A1;
                game.push_back(std::move(r));
            }
        };
        // Age 127 includes 32, so babies get these eyes. The brows below have 31 = 1 + 2 + 4 + 8 +
        // 16, which leaves babies without any.
        overlay({{"name", "uuface_eye_dkbrown"}, {"family", kEyes}, {"subtype", "3"}, {"age", "127"}, {"gender", "3"}});
        overlay({{"name", "afbrow_a"}, {"family", kSelectedBrows}, {"subtype", "1"}, {"age", "31"}, {"gender", "3"}, {"hairtone", guidText(2)}});
        // The same brows in tone 5.
        overlay({{"name", "afbrow_b"}, {"family", kSelectedBrows}, {"subtype", "1"}, {"age", "31"}, {"gender", "3"}, {"hairtone", guidText(5)}});
    }
    const test::MemoryIndex index(game);
    return loadPartCatalog(*index.index);
}

// Row order matters: tests use rows 0 and 1 and rows 5 to 8 by index, and "first of each choice"
// means first here. Add new rows at the end. 0x7FF sets the bits from 1 to 1024, so those hair
// styles fit every outfit category used in these tests.
const std::vector<Part> kWardrobe = {
    {"afhairshort_brown", 1, 0x7FF, {{"hairtone", guidText(2)}, {"family", "short"}}},
    {"afhairshort_grey", 1, 0x7FF, {{"hairtone", guidText(5)}, {"family", "short"}}},
    {"afhairbald_brown", 1, 0x7FF, {{"hairtone", guidText(2)}}},
    {"afhairlong_brown", 1, 1, {{"hairtone", guidText(2)}, {"flags", "4"}, {"family", "long"}}, 8, 1},
    {"afhairlong_swim", 1, 16, {{"hairtone", guidText(2)}}},
    {"aftopshirt_a", 4, 1},
    {"afbottomjeans_a", 16, 1},
    {"afbodydress_a", 8, 1 | 8},
    {"afbodyswim_a", 8, 16},
    {"afbodysleep_a", 8, 32},
    {"afbodygym_a", 8, 64},
    {"afbodyhot_a", 8, 256},
    {"afbodycold_a", 8, 512},
    {"afbodyflagged_a", 8, 8, {{"flags", "1"}}},
    {"afbodyfat_a", 8, 8, {{"fitness", "2"}}},
    {"morvie_AFtopnaked_nude_s3", 4, 128},
    {"MORVIE_afbottomnaked_nude_s3", 16, 128},
    {"MORVIE_cutopnaked_nude_s3", 4, 128, {}, 2, 3},
    {"buhair_a", 1, 1, {{"hairtone", guidText(2)}}, 32, 3},
    {"bubody_a", 8, 1, {}, 32, 3},
    {"afhaircurl_a", 1, 0x7FF, {{"hairtone", guidText(1)}}},
    {"afhaircurl_c", 1, 0x7FF, {{"hairtone", guidText(3)}}},
    {"afhaircurl_d", 1, 0x7FF, {{"hairtone", guidText(4)}}},
};

std::vector<std::string> partNames(const PartList& parts) {
    std::vector<std::string> out;
    for (const BodyPart* p : parts) out.push_back(property_set::name(p->properties));
    return out;
}

TEST(PartSelection, TheGeneratorAndItsPicks) {
    uint32_t state = 77;
    EXPECT_EQ(random(state, 0), 0u);
    EXPECT_EQ(state, 77u) << "n = 0 leaves the state";
    // With n = 1 the result can only be 0, yet the state moves on. A caller that skipped this draw
    // would shift all later ones.
    EXPECT_EQ(random(state, 1), 0u);
    EXPECT_NE(state, 77u);
    state = 0;
    // 12345 % 100 would be 45, so the result is not simply the new state's remainder.
    EXPECT_EQ(random(state, 100), 0u) << "x = 12345";
    EXPECT_EQ(state, 12345u);
    EXPECT_EQ(randomPick({}, state), nullptr);
    EXPECT_EQ(state, 12345u) << "no draw for an empty list";
    std::mt19937 engine(1);
    const PartCatalog catalog = catalogOf(kWardrobe);
    const PartList tops = outfitParts(catalog, 4 | 16, 8, 1, 1);
    EXPECT_EQ(firstOrRandomPick(tops, false, engine), tops.front());
    // A second engine with the same seed predicts the pick. This works only if the call with false
    // drew nothing from the first engine.
    std::mt19937 copy(1);
    EXPECT_EQ(firstOrRandomPick(tops, true, engine), tops[copy() % tops.size()]);
}

TEST(PartSelection, OutfitQueriesAndTheFlagFilter) {
    const PartCatalog catalog = catalogOf(kWardrobe);
    // Slot 8, age 8, gender 1, category 8. The dress matches because its mask 9 contains 8, and
    // "afbodyfat_a" fails on fitness. The flagged body stays, since flags are not looked at until
    // outfitCandidates drops it.
    EXPECT_EQ(partNames(outfitParts(catalog, 8, 8, 1, 8)), (std::vector<std::string>{"afbodydress_a", "afbodyflagged_a"}))
        << "catalogue order, no fitness, a resource key";
    EXPECT_EQ(partNames(outfitCandidates(catalog, 8, 1, 8, 8)), std::vector<std::string>{"afbodydress_a"});
    EXPECT_EQ(partNames(hairCandidates(catalog, 8, 1, guidText(5), 1)), std::vector<std::string>{"afhairshort_grey"});
    const PartCatalog flagged = catalogOf({{"a", 8, 1, {{"flags", "1"}}}, {"b", 8, 1, {{"flags", "8"}}}, {"c", 8, 1, {{"flags", "12"}}}});
    // Plain parts come first, then those with flag 4. Flags 1 and 8 are neither, so nothing is
    // left; "c" qualifies in the next check because 12 = 8 + 4.
    EXPECT_TRUE(partFilter({&flagged.bodyParts()[0], &flagged.bodyParts()[1]}).empty());
    EXPECT_EQ(partNames(partFilter(outfitParts(flagged, 8, 8, 1, 1))), std::vector<std::string>{"c"}) << "flag 4, for want of plain ones";
    Outfit outfit = {{1, "hair"}, {4, "top"}, {16, "bottom"}};
    // Row 7 is the dress. A full body takes the place of both separates, while the hair in slot 1
    // is untouched.
    setFullBody(outfit, catalog.bodyParts()[7]);
    EXPECT_EQ(outfit, (Outfit{{1, "hair"}, {8, "afbodydress_a"}}));
    // The value does not grow with the category: 32 and 256 give 0 although 16, 64 and 512 give 1.
    const uint32_t flags[][2] = {{1, 0}, {8, 1}, {16, 1}, {64, 1}, {128, 1}, {512, 1}, {1024, 2}, {2048, 3}, {32, 0}, {256, 0}};
    for (const auto& [category, wanted] : flags) EXPECT_EQ(categoryFlags(category), wanted) << category;
}

TEST(PartSelection, TheClothesKeysAPartWornTwiceGivesOnce) {
    const PartCatalog catalog = catalogOf(kWardrobe);
    Character tavi;
    // The dress is written in capitals to show that worn names are matched in any case. The top
    // appears under categories 1 and 16 but may be listed once.
    tavi.outfits = {{1, {{1, "afhairshort_brown"}, {4, "aftopshirt_a"}, {16, "afbottomjeans_a"}}},
                    {8, {{8, "AFBODYDRESS_A"}}},
                    {16, {{4, "aftopshirt_a"}, {8, "afbodyswim_a"}}},
                    {128, {{4, "morvie_aftopnaked_nude_s3"}}},
                    {1024, {{8, "afbodycold_a"}}}};
    std::vector<ResourceKey> wanted;
    // Rows 5 to 8 are top, jeans, dress and swimsuit, in the order they are first worn. Hair gives
    // no key, and neither do the outfits of categories 128 and 1024.
    for (const size_t i : {5, 6, 7, 8}) wanted.push_back(catalog.bodyParts()[i].key);
    EXPECT_EQ(outfitPartKeys(catalog, tavi), wanted);
}

// Age 0x20 has everyday clothes alone. At gender 2, age 8 has category 512 while age 0x01 does
// not; age 8 with gender 1 has one category more.
TEST(DefaultParts, OutfitCategoriesOfEachLifeStage) {
    EXPECT_EQ(outfitCategories(0x20, 1), std::vector<uint32_t>{1});
    EXPECT_EQ(outfitCategories(0x01, 2), (std::vector<uint32_t>{1, 8, 16, 32, 64, 128, 1024}));
    EXPECT_EQ(outfitCategories(8, 2), (std::vector<uint32_t>{1, 8, 16, 32, 64, 128, 512, 1024}));
    EXPECT_EQ(outfitCategories(8, 1).size(), 9u);
}

TEST(DefaultParts, SeedZeroTakesTheFirstOfEachChoice) {
    const PartCatalog catalog = catalogOf(kWardrobe);
    Character tavi;
    // The naked parts in the wardrobe have names ending in "s3", so the skin tone has to be 3 for
    // them to be found.
    tavi.skinToneId = 3;
    chooseDefaultParts(catalog, tavi, 0);
    // The chosen hair is the only style in tone 1, so seed 0 also settles the hair tone,
    // independently of skin tone 3. The outfits of the other categories below hold clothes without
    // hair, except 1024, which copies category 1.
    EXPECT_EQ(tavi.outfits.at(1), (Outfit{{1, "afhaircurl_a"}, {4, "aftopshirt_a"}, {16, "afbottomjeans_a"}}))
        << "hair that is not bald, and separates whenever both exist";
    EXPECT_EQ(tavi.eyeColor, kEyes);
    EXPECT_EQ(tavi.skinOverlays, std::vector<std::string>{kSelectedBrows});
    EXPECT_EQ(tavi.outfits.at(8), (Outfit{{8, "afbodydress_a"}}));
    EXPECT_EQ(tavi.outfits.at(16), (Outfit{{8, "afbodyswim_a"}}));
    EXPECT_EQ(tavi.outfits.at(256), (Outfit{{8, "afbodyhot_a"}}));
    // The catalogue spells the top "morvie_AFtopnaked_nude_s3". The character stores the name put
    // together from code and tone, so the catalogue's spelling is not copied.
    EXPECT_EQ(tavi.outfits.at(128), (Outfit{{4, "MORVIE_aftopnaked_nude_s3"}, {16, "MORVIE_afbottomnaked_nude_s3"}}))
        << "the names as built";
    EXPECT_EQ(tavi.outfits.at(1024), tavi.outfits.at(1));
    Character again;
    again.skinToneId = 3;
    chooseDefaultParts(catalog, again, 0);
    EXPECT_EQ(again.outfits, tavi.outfits);
}

TEST(DefaultParts, WhatTheTaviHasIsKept) {
    const PartCatalog catalog = catalogOf(kWardrobe);
    Character full;
    // "mine" is not in the catalogue. A filled slot counts as a choice already made, whether or
    // not its name can be found.
    full.outfits[1] = {{8, "mine"}};
    chooseDefaultParts(catalog, full, 5);
    EXPECT_FALSE(full.outfits[1].count(4) || full.outfits[1].count(16));
    Character top;
    top.outfits[1] = {{4, "mine"}};
    chooseDefaultParts(catalog, top, 5);
    EXPECT_EQ(top.outfits[1].count(16), 0u) << "a top alone stays alone";
    // A child of gender 2 takes the unisex naked top when its own is missing.
    Character child;
    child.age = 2;
    child.gender = 2;
    child.skinToneId = 3;
    chooseDefaultParts(catalog, child, 0);
    // The wardrobe has a unisex child top but no matching bottom, so slot 16 stays out of the
    // outfit instead of holding an empty name.
    EXPECT_EQ(child.outfits.at(128), (Outfit{{4, "MORVIE_cutopnaked_nude_s3"}}));
}

TEST(DefaultParts, BabiesEldersAndHatsOnly) {
    const PartCatalog catalog = catalogOf(kWardrobe);
    Character baby;
    baby.age = 0x20;
    chooseDefaultParts(catalog, baby, 9);
    // Comparing the whole map shows that no other category was added. The wardrobe has one hair
    // and one body for age 32, so the seed has little to choose from.
    EXPECT_EQ(baby.outfits, (std::map<uint32_t, Outfit>{{1, {{1, "buhair_a"}, {8, "bubody_a"}}}}));
    EXPECT_EQ(baby.eyeColor, kEyes);
    EXPECT_TRUE(baby.skinOverlays.empty()) << "no brows";
    Character elder;
    elder.age = 0x10;
    // The catalogue is a temporary that ends with this statement. That is fine because the
    // character keeps names, not pointers to parts.
    chooseDefaultParts(catalogOf({kWardrobe[0], kWardrobe[1]}), elder, 0);
    EXPECT_EQ(elder.outfits.at(1).at(1), "afhairshort_grey") << "tone 5 whatever the Tavi's";
    const PartCatalog hats = catalogOf({{"afhairhat_a", 1, 1}, {"afhairbald_a", 1, 1}});
    Character tavi;
    chooseDefaultParts(hats, tavi, 0);
    // A bald style is normally passed over, but it is taken when the alternative is a hat.
    EXPECT_EQ(tavi.outfits.at(1).at(1), "afhairbald_a");
}

// A state whose first draw of 100 is `draw`.
uint32_t stateDrawing(uint32_t draw) {
    // Draws from a copy, so the returned state has yet to produce the wanted number and the code
    // under test draws it first. The wanted number must be below 100, or the search finds no end.
    for (uint32_t s = 1;; ++s) {
        uint32_t copy = s;
        if (random(copy, 100) == draw) return s;
    }
}

// The first draw of 100 decides between separates and a full body, with the border between 50 and
// 51. A baby gets no random hair, so no earlier draw gets in the way.
TEST(RandomTavi, FiftyGivesSeparatesAndFiftyOneAFullBody) {
    for (const auto& [draw, slots] : {std::pair{50u, std::vector<uint32_t>{4, 16}}, std::pair{51u, std::vector<uint32_t>{8}}}) {
        Character tavi;
        tavi.age = 0x20;  // one category
        uint32_t state = stateDrawing(draw);
        randomOutfits(catalogOf({{"bt", 4, 1, {}, 32, 3}, {"bb", 16, 1, {}, 32, 3}, {"bf", 8, 1, {}, 32, 3}}), tavi, state, true);
        std::vector<uint32_t> got;
        for (const auto& [slot, name] : tavi.outfits.at(1)) got.push_back(slot);
        EXPECT_EQ(got, slots) << draw;
    }
}

// 10 starts with separates and 90 with a full body. Neither exists, so the other way is tried and
// then the search must stop; the category is still entered, with an empty outfit.
TEST(RandomTavi, WithNoClothesAtAllEachWayIsTriedOnce) {
    const PartCatalog bare = catalogOf({}, false);
    for (const uint32_t draw : {10u, 90u}) {
        Character tavi;
        uint32_t state = stateDrawing(draw);
        randomOutfits(bare, tavi, state, true);
        EXPECT_TRUE(tavi.outfits.at(1).empty());
    }
}

TEST(RandomTavi, ARandomLookOfEveryCategory) {
    const PartCatalog catalog = catalogOf(kWardrobe);
    Character tavi;
    // The old face modifiers and skin tone text are set so that the test can see them cleared.
    // They must not survive next to a newly drawn tone.
    tavi.face.modifiers["m"] = 1;
    tavi.skinToneText = "family";
    uint32_t state = 12;
    randomizeCharacter(catalog, tavi, state);
    EXPECT_TRUE(tavi.face.modifiers.empty());
    EXPECT_TRUE(tavi.skinToneText.empty());
    EXPECT_GE(tavi.skinToneId, 1u);
    EXPECT_LE(tavi.skinToneId, 4u);
    EXPECT_EQ(tavi.eyeColor, kEyes);
    EXPECT_EQ(tavi.skinOverlays.size(), 1u);
    EXPECT_FALSE(tavi.outfits.at(128).count(1)) << "no random hair for the naked outfit";
    EXPECT_TRUE(tavi.outfits.at(1024).count(1));
    EXPECT_FALSE(tavi.outfits.at(1024).count(8) || tavi.outfits.at(1024).count(4)) << "no random clothes for 1024";
    // The same state gives the same Tavi; the state moved on gives another draw.
    Character again;
    uint32_t same = 12;
    randomizeCharacter(catalog, again, same);
    // This character began without the modifiers and tone text of the first, so the look depends
    // on the state and not on what was there before. Equal end states show that both runs made the
    // same draws.
    EXPECT_EQ(again.outfits, tavi.outfits);
    EXPECT_EQ(same, state);

    // A baby: no random hair and no brows.
    Character baby;
    baby.age = 0x20;
    uint32_t babyState = 3;
    randomizeCharacter(catalog, baby, babyState);
    EXPECT_TRUE(baby.skinOverlays.empty());
    EXPECT_EQ(baby.outfits.at(1).at(8), "bubody_a");
}

}  // namespace
}  // namespace qvt::morv

namespace qvt::morv {
namespace {

// Age 0x10 forces hair tone 5, so each style has to be replaced by one of the same family in that
// tone, or by category 1's style when there is none.
TEST(LifeStageChange, HairStylesKeepTheirFamilyAndEveryOutfitIsDressedAnew) {
    const PartCatalog catalog = catalogOf(kWardrobe);
    Character tavi;
    tavi.hairToneId = 2;
    // Three cases: a style with a grey relative, a style whose family stops at age 8, and a name
    // the catalogue lacks. The last two end with the hair of category 1.
    tavi.outfits = {{1, {{1, "afhairshort_brown"}, {8, "afbodydress_a"}}}, {8, {{1, "afhairlong_brown"}}}, {16, {{1, "gone"}}}};
    tavi.skinOverlays = {kSelectedBrows, "not in the catalogue"};
    // Copied before the first call, because retargetAge changes the character in place and both
    // seeds must start from the same look.
    Character seedOne = tavi;
    retargetAge(catalog, tavi, 0x10, 0);
    EXPECT_EQ(tavi.age, 0x10u);
    EXPECT_EQ(tavi.hairToneId, 5u) << "before the clothes are matched";
    EXPECT_EQ(tavi.outfits.at(1).at(1), "afhairshort_grey") << "the family's style in tone 5";
    EXPECT_EQ(tavi.outfits.at(8).at(1), "afhairshort_grey") << "no long hair for elders: category 1's";
    EXPECT_EQ(tavi.outfits.at(16).at(1), "afhairshort_grey");
    // Known brows are removed and a new choice is appended, hence the changed order. A name the
    // catalogue lacks cannot be recognised as brows, so it is kept.
    EXPECT_EQ(tavi.skinOverlays, (std::vector<std::string>{"not in the catalogue", kSelectedBrows})) << "brows chosen again";
    retargetAge(catalog, seedOne, 0x10, 1);
    EXPECT_EQ(seedOne.outfits, tavi.outfits) << "seed 0 dresses as seed 1";
}

}  // namespace
}  // namespace qvt::morv
