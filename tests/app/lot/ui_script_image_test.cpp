/*
 * Looks through UI scripts for an image to show and checks both the image and the rectangle it
 * came with. The first package holds candidates that each fail for one reason next to one that
 * fits; the second offers none, and the caller's rectangle must then stay as it was.
 */
#include "app/lot/ui_script_image.h"

#include <gtest/gtest.h>

#include "media/ui_resources.h"
#include "res/resource_index.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

using test::uiWindow;

std::string imageRef(uint32_t instance) {
    char text[32];
    std::snprintf(text, sizeof text, "{%08x,%08x}", kUiImageGroup, instance);
    return text;
}

TEST(FindUiScriptImage, FirstLargeImageInALargeWindowDepthFirst) {
    test::TempDir dir("qvt-ui-image");
    // Image 1 is only 63 wide and SMALLRECT's area is only 63 wide, so both are passed over.
    // WINNER lies deeper than LATER but is reached first, because a window's children are visited
    // before its next sibling.
    const UiScriptTree first{{uiWindow("ROOT", {{"area", "(0,0,800,600)"}}, {
        uiWindow("SMALLIMAGE", {{"image", imageRef(1)}, {"area", "(0,0,100,100)"}}),
        uiWindow("SMALLRECT", {{"image", imageRef(2)}, {"area", "(0,0,63,100)"}}),
        uiWindow("GROUP", {{"area", "(5,5,400,400)"}}, {uiWindow("WINNER", {{"image", imageRef(2)}, {"area", "(30,40,130,104)"}})}),
        uiWindow("LATER", {{"image", imageRef(3)}, {"area", "(0,0,200,200)"}}),
    })}};
    // This text is no complete script. It sits at instance 1, ahead of the good script at 2, and
    // must be skipped without ending the search.
    const std::string broken = "<A>";
    const std::filesystem::path package = test::writePackage(dir / "Res" / "UI" / "ui.package", {
        {{type::UI, kUiScriptGroup, 1, 0}, std::vector<uint8_t>(broken.begin(), broken.end())},
        test::uiScriptResource(kUiScriptGroup, 2, first),
        test::uiImageResource(kUiImageGroup, 1, test::solidImage(63, 80, {1, 1, 1, 255})),
        test::uiImageResource(kUiImageGroup, 2, test::solidImage(64, 64, {2, 2, 2, 255})),
        test::uiImageResource(kUiImageGroup, 3, test::solidImage(128, 128, {3, 3, 3, 255})),
    });
    const ResourceIndex index(dir / "Res", "English");
    const UiResources resources(index, dir / "Res", "English");
    int32_t x = 16, y = 16, w = 128, h = 128;
    const RgbaImage* image = findUiScriptImage(resources, index, x, y, w, h);
    ASSERT_NE(image, nullptr);
    // Each image has its own red value, so 2 tells that image 2 was picked.
    EXPECT_EQ(image->pixels[0], 2);
    // The area holds corners, so the size is 130 - 30 = 100 by 104 - 40 = 64. The position is
    // WINNER's own; GROUP's offset of 5 is not added.
    EXPECT_EQ((std::array<int32_t, 4>{x, y, w, h}), (std::array<int32_t, 4>{30, 40, 100, 64}));

    test::TempDir empty("qvt-ui-image");
    test::writePackage(empty / "Res" / "UI" / "ui.package",
                       {test::uiScriptResource(kUiScriptGroup, 2, UiScriptTree{{uiWindow("SMALL", {{"image", imageRef(1)}, {"area", "(0,0,9,9)"}})}})});
    const ResourceIndex noImages(empty / "Res", "English");
    const UiResources none(noImages, empty / "Res", "English");
    x = 16, y = 16, w = 128, h = 128;
    EXPECT_EQ(findUiScriptImage(none, noImages, x, y, w, h), nullptr);
    EXPECT_EQ((std::array<int32_t, 4>{x, y, w, h}), (std::array<int32_t, 4>{16, 16, 128, 128}));
}

}  // namespace
}  // namespace qvt
