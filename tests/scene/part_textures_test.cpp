/*
 * Checks how texture names are found, how overlays are blended onto a face, and how a body is put
 * together from part names. Names come from a material where a suitable one exists and are
 * otherwise built from the part's or face's own name. Small in-memory textures of one colour make
 * each blended pixel easy to work out by hand. The last test joins these pieces: it loads parts,
 * builds a body from a spec, then changes the spec and builds again.
 */
#include "scene/part_textures.h"

#include <gtest/gtest.h>

#include "res/resource_index.h"
#include "scene/tavi_body.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/scene_fixtures.h"

namespace qvt::morv {
namespace {

TEST(PartTextures, FaceAndOverlayNames) {
    const test::MemoryIndex index({test::taviMaterial("afface_s3", "TaviSkin", "afface-s2"),
                                   test::taviMaterial("afface_s4", "TaviSkin", "AFFace-S4"),
                                   test::taviMaterial("brow_txmt_src", "TaviStandardMaterial", "Brow-Dark")});
    // The material's texture "afface-s2" does not fit tone 3, so the name is built from code and
    // tone instead. With "AFFace-S4" the tone fits, and the result is in lower case either way.
    EXPECT_EQ(faceTextureName(*index.index, "af", 3), "afface-s3");  // the material names another tone
    EXPECT_EQ(faceTextureName(*index.index, "AF", 4), "afface-s4");
    EXPECT_EQ(faceTextureName(*index.index, "em", 1), "emface-s1");

    BodyPart plain;
    plain.properties = {{"name", "Brow_Thick_Dark"}};
    // Without a material the part's own name is used, in lower case and with hyphens for
    // underscores.
    EXPECT_EQ(overlayTextureName(*index.index, plain), "brow-thick-dark");
    BodyPart named = plain;
    const ResourceKey material = test::namedKey(type::TXMT, "brow_txmt_src_txmt");
    named.properties["materialkeyidx"] = "0";
    named.keys = {material};
    // A name taken from a material keeps its capitals, unlike the built one.
    EXPECT_EQ(overlayTextureName(*index.index, named), "Brow-Dark");
    // Index 0 is still valid but now leads to a texture key. The key's type is checked before use,
    // and the built name takes over.
    named.keys = {test::namedKey(type::TXTR, "x_txtr")};  // not a material
    EXPECT_EQ(overlayTextureName(*index.index, named), "brow-thick-dark");
}

TEST(PartTextures, ComposedThumbnailBlendsByTheOverlaysAlpha) {
    const test::MemoryIndex index({test::plainTexture("face", 1, 1, {200, 100, 0, 255}),
                                   test::plainTexture("clear", 1, 1, {0, 0, 255, 0}),
                                   test::plainTexture("solid", 1, 1, {0, 0, 255, 255}),
                                   test::plainTexture("half", 1, 1, {0, 0, 255, 128})});
    const auto pixel = [&](const char* overlay) {
        const std::optional<RgbaImage> image = composeOverlayThumbnail(*index.index, "face", overlay, 4);
        EXPECT_TRUE(image);
        if (!image) return std::array<uint8_t, 4>{};
        EXPECT_EQ(image->width, 96);
        EXPECT_EQ(image->pixels.size(), 36864u);
        // 36864 is 96 * 96 * 4 bytes. The sources are one pixel each, so every output pixel must
        // equal the first, channel by channel.
        for (size_t i = 4; i < image->pixels.size(); ++i) EXPECT_EQ(image->pixels[i], image->pixels[i % 4]);
        return std::array<uint8_t, 4>{image->pixels[0], image->pixels[1], image->pixels[2], image->pixels[3]};
    };
    EXPECT_EQ(pixel("clear"), (std::array<uint8_t, 4>{200, 100, 0, 255}));
    EXPECT_EQ(pixel("solid"), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    // Alpha 128 leaves 127/255 of the face: 200 becomes 99.6 and 100 becomes 49.8, rounded to 100
    // and 50. The overlay adds 255 * 128/255 = 128 in blue. The result stays opaque.
    EXPECT_EQ(pixel("half"), (std::array<uint8_t, 4>{100, 50, 128, 255}));
    // A missing overlay gives no image at all, not the bare face.
    EXPECT_FALSE(composeOverlayThumbnail(*index.index, "face", "missing", 1));
    EXPECT_EQ(cropSquareOf(4).size, 400.0f);
    EXPECT_EQ(cropSquareOf(3).y0, 24.0f);
}

TEST(PartTextures, LayersOverABaseAtItsSize) {
    RgbaImage base{2, 1, {10, 10, 10, 255, 20, 20, 20, 255}};
    const RgbaImage layer{1, 1, {255, 0, 0, 255}};
    const RgbaImage clear{1, 1, {0, 255, 0, 0}};
    // The one-pixel layers are stretched over both base pixels and laid in list order, so the
    // opaque red on top decides the result. A layer with alpha 0 changes nothing, whatever its
    // colour.
    const RgbaImage out = layTexturesOver(base, {&clear, &layer});
    EXPECT_EQ(out.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
    EXPECT_EQ(layTexturesOver(base, {&clear}).pixels, base.pixels);
    // The order of the layers is part of the name, so the same textures in another order are named
    // differently.
    EXPECT_EQ(composedTextureName("skin_txtr", {"brow_txtr", "lips_txtr"}), "skin_txtr+brow_txtr+lips_txtr");
}

TEST(NamedBody, PartsByNameInAnyCaseAndTheCodesFace) {
    std::vector<test::PackageResource> resources = test::taviPartResources(24);
    MeshData face;
    face.name = "face";
    face.positions = {{0, 0, 1.6f}};
    // The model is called "afFace" while the spec below says "af", so the face is found in spite
    // of the capital. Its material ends in "s1" to fit the spec's tone 1.
    for (test::PackageResource& r : test::modelResources("afFace", {face}, {"afface_s1"})) resources.push_back(std::move(r));
    const test::MemoryIndex index(resources);
    const std::vector<BodyPart> parts = loadBodyParts(*index.index);
    NamedBodySpec spec{"af", "AFBODY_demo", "", 1, "", ""};
    const TaviBody plain = buildNamedBody(*index.index, parts, spec);
    EXPECT_TRUE(plain.model.warnings.empty());
    ASSERT_EQ(plain.model.parts.size(), 2u);
    // The body comes first and the face second. The skin tone picks the body's texture through an
    // override, while the face carries it in its material name.
    EXPECT_EQ(plain.model.parts[0].baseTextureOverride, "afbodynaked-nude-s1_txtr");
    EXPECT_EQ(plain.model.parts[1].materialName, "afface_s1");
    EXPECT_TRUE(plain.model.parts[1].compositeTextures.empty());
    EXPECT_EQ(plain.model.name, "AFBODY_demo");

    spec.hairName = "afhair_demo";
    spec.overlayTexture2 = "brow";
    spec.bodyName = "nobody";
    const TaviBody dressed = buildNamedBody(*index.index, parts, spec);
    // An unknown part adds a warning and the build goes on with the rest. The face therefore moves
    // up to index 0, where it gets the overlay with "_txtr" added, and hair comes last.
    EXPECT_EQ(dressed.model.warnings, (std::vector<std::string>{"body part not found: nobody"}));
    ASSERT_EQ(dressed.model.parts.size(), 3u);
    EXPECT_EQ(dressed.model.parts[0].compositeTextures, (std::vector<std::string>{"brow_txtr"}));
    EXPECT_TRUE(dressed.model.parts[2].hair);
}

}  // namespace
}  // namespace qvt::morv
