/*
 * Checks the letters and words that a person's life stage and gender contribute to animation
 * names, and the replaceable lookup for string tables. The name tests need only a bare Object with
 * a person record, so no VM is opened. The lookup is shared state, so its test resets it at both
 * ends.
 */
#include "vm/primitives/animation_names.h"

#include <gtest/gtest.h>

#include "vm/object.h"
#include "vm/string_table_lookup.h"

namespace qvt::vm {
namespace {

Object personAt(int16_t lifeStage, int16_t gender = 0) {
    Object object;
    object.person = std::make_unique<PersonRecord>();
    object.person->data[person::LifeStage] = lifeStage;
    object.person->data[person::Gender] = gender;
    return object;
}

TEST(AnimationNames, LifeStageLetters) {
    struct Case {
        int16_t stage;
        const char* prefix;
        char pairLetter;
    };
    // The prefix knows exact stages only, while the pair letter works by ranges: 18 gives prefix
    // "a" but letter 't', and 90 gives "a" but 'e'.
    const Case cases[] = {
        {0, "a", 'a'},  {-3, "a", 'b'}, {1, "b", 'b'},  {2, "p", 'p'},  {3, "c", 'c'},  {15, "a", 'c'},
        {16, "t", 't'}, {18, "a", 't'}, {19, "a", 'a'}, {50, "a", 'a'}, {51, "e", 'e'}, {90, "a", 'e'},
    };
    for (const Case& c : cases) {
        const Object person = personAt(c.stage);
        EXPECT_EQ(agePrefix(person), c.prefix) << c.stage;
        EXPECT_EQ(taviToTaviLetter(person), c.pairLetter) << c.stage;
    }
    Object thing;
    // Without a person record the data is ignored, so 16 still yields 'a'.
    thing.data[0] = 16;
    EXPECT_EQ(agePrefix(thing), "a");
    EXPECT_EQ(taviToTaviLetter(thing), 'a');
}

TEST(AnimationNames, GenderWordIsFemaleOnlyForOne) {
    EXPECT_EQ(genderWord(personAt(27, 1)), "female");
    EXPECT_EQ(genderWord(personAt(27, 0)), "male");
    EXPECT_EQ(genderWord(personAt(27, 2)), "male");
}

TEST(StringTableLookup, EmptyUntilInstalledAndAfterReset) {
    resetStringTableLookup();
    EXPECT_EQ(lookupStringTable(149, 0x7F96C284), nullptr);
    auto table = std::make_shared<StringTable>();
    table->entries.push_back({1, "Ana", "", 0});
    // Capturing the shared pointer keeps the table alive as long as the lookup is installed.
    stringTableLookup() = [table](uint32_t instance, uint32_t group) -> std::shared_ptr<const StringTable> {
        return instance == 149 && group == 0x7F96C284 ? table : nullptr;
    };
    ASSERT_NE(lookupStringTable(149, 0x7F96C284), nullptr);
    EXPECT_EQ(lookupStringTable(149, 0x7F96C284)->get(0, 1), "Ana");
    EXPECT_EQ(lookupStringTable(150, 0x7F96C284), nullptr);
    resetStringTableLookup();
    EXPECT_EQ(lookupStringTable(149, 0x7F96C284), nullptr);
}

}  // namespace
}  // namespace qvt::vm
