// The material-variant library: which records count, the subsets offered in the order the
// model's parts prefer, and each subset's choices, defaults first.
#include "scene/material_variants.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "tests/support/package_builder.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

// Serialises one variant record. defaultMaterial is written as the text "true" or "false", not as
// a boolean, and the default arguments give a record that the library accepts and offers as an
// ordinary choice.
std::vector<uint8_t> variant(const std::string& model, const std::string& subset, const std::string& name,
                             uint32_t flags = 0, const std::string& isDefault = "false", const std::string& kind = "modelMaterial") {
    return test::PropertySetBuilder()
        .string("type", kind)
        .string("modelName", model)
        .string("subsetName", subset)
        .string("name", name)
        .uint32("materialStateFlags", flags)
        .string("defaultMaterial", isDefault)
        .uint32("objectGUID", 0x1234)
        .build();
}

TEST(MaterialVariants, SubsetsAndChoices) {
    MaterialVariantLibrary library;
    // Model names match without regard to case or the _CRES ending, so this record belongs with
    // those for "sofa".
    EXPECT_TRUE(library.add(variant("Sofa_CRES", "Frame", "wood_b")));
    EXPECT_TRUE(library.add(variant("sofa", "cushions", "red")));
    EXPECT_TRUE(library.add(variant("sofa", "legs", "steel")));
    EXPECT_TRUE(library.add(variant("sofa", "frame", "wood_a")));
    EXPECT_TRUE(library.add(variant("sofa", "frame", "WOOD_B", 0, "true")));  // replaces wood_b, as the default
    EXPECT_TRUE(library.add(variant("sofa", "glow", "lit", 2)));              // a state's material: not offered
    // An empty material name, or a type other than modelMaterial, makes add() return false, and
    // the record is not counted.
    EXPECT_FALSE(library.add(variant("sofa", "frame", "")));
    EXPECT_FALSE(library.add(variant("sofa", "frame", "x", 0, "false", "other")));
    // The six accepted records all count, the replaced wood_b and the state's material included.
    EXPECT_EQ(library.size(), 6u);

    // Preferred first (those it has, in their order), then the rest in record order; at most two.
    EXPECT_EQ(library.subsets("SOFA_cres", {"Legs", "Nope"}, 2), (std::vector<std::string>{"legs", "frame"}));
    // Subset names come back in lower case, and frame leads because its first record was added
    // first.
    EXPECT_EQ(library.subsets("sofa", {}, 5), (std::vector<std::string>{"frame", "cushions", "legs"}));
    EXPECT_TRUE(library.subsets("chair", {}, 2).empty());

    const std::vector<const MaterialVariant*> frame = library.choices("sofa", "FRAME");
    ASSERT_EQ(frame.size(), 2u);
    // Material names are matched without case too, but the spelling of the replacing record is the
    // one kept.
    EXPECT_EQ(frame[0]->materialName, "WOOD_B") << "the default first";
    EXPECT_TRUE(frame[0]->isDefault);
    EXPECT_EQ(frame[1]->materialName, "wood_a");
    EXPECT_EQ(frame[0]->objectGuid, 0x1234u);
    EXPECT_TRUE(library.choices("sofa", "glow").empty());
}

TEST(MaterialVariants, ABrokenResourceIsReportedAndSkipped) {
    // A report made earlier in the process could otherwise keep this one from being printed.
    resetReportOnceForTesting();
    test::MemoryIndex index({{{kMaterialVariantType, 1, 7, 0}, variant("chair", "seat", "blue")},
                             {{kMaterialVariantType, 1, 8, 0}, {0xE0, 0x50, 0xE7, 0xCB, 0xFF}}});
    // The constructor reads the index and does the reporting, so the capture has to start before
    // it.
    testing::internal::CaptureStderr();
    const MaterialVariantLibrary library(*index.index);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(library.size(), 1u);
    EXPECT_NE(err.find("design catalog"), std::string::npos) << err;
    EXPECT_NE(err.find("8"), std::string::npos);
    // add() itself throws on the same bytes; the constructor reports them and goes on to the other
    // resources.
    EXPECT_THROW(MaterialVariantLibrary().add({0xE0, 0x50, 0xE7, 0xCB, 0xFF}), FormatError);
}

}  // namespace
}  // namespace qvt
