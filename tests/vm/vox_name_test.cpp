/*
 * Builds a person from each row of age, gender, variant and flags and checks the name voxNameOf
 * gives it; an object with no person record must give an empty name.
 */
#include "vm/vox_name.h"

#include <gtest/gtest.h>

#include "vm/object.h"

namespace qvt::vm {
namespace {

TEST(VoxName, AgeGenderAndVariant) {
    // Rows sit on both sides of the age steps: 15 still gives "ca" and 16 "tfa", 50 gives "amb"
    // and 51 "efa". With flags 1 the last letter is g.
    struct Case {
        int age, gender, variant, flags;
        const char* name;
    } cases[] = {
        {0, 0, 0, 0, "b"},     {1, 1, 1, 0, "b"},     {2, 1, 1, 0, "p"},     {3, 1, 1, 0, "ca"},
        {15, 0, 1, 0, "ca"},   {16, 1, 1, 0, "tfa"},  {18, 0, 0, 0, "tma"},  {27, 1, 0, 0, "afa"},
        {27, 1, 1, 0, "afb"},  {50, 0, 3, 0, "amb"},  {51, 1, 1, 0, "efa"},  {27, 0, -1, 0, "amb"},
        {27, 1, 1, 1, "afg"},  {3, 0, 0, 1, "cg"},
    };
    for (const Case& c : cases) {
        Object tavi;
        tavi.person = std::make_unique<PersonRecord>();
        tavi.person->data[person::LifeStage] = static_cast<int16_t>(c.age);
        tavi.person->data[person::Gender] = static_cast<int16_t>(c.gender);
        tavi.person->data[person::VoiceVariant] = static_cast<int16_t>(c.variant);
        tavi.person->data[person::Flags] = static_cast<int16_t>(c.flags);
        EXPECT_EQ(voxNameOf(tavi), c.name) << c.age << " " << c.gender << " " << c.variant << " " << c.flags;
    }
    EXPECT_EQ(voxNameOf(Object{}), "");
}

}  // namespace
}  // namespace qvt::vm
