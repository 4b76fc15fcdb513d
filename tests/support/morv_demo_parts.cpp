/*
 * Makes resources in memory for the younger ages, the skin and overlay textures and the chooser
 * pictures, and returns each set as a list for a package. The age parts reuse the adult's bones
 * and materials at a smaller scale, so one factor has to reach both the skeleton and the meshes
 * bound to it. The pictures come last in the chain: the age parts are built again, loaded with the
 * other demo parts through the part catalog, and the scene code is asked for each picture's id.
 * Nothing is kept between calls.
 */
#include "tests/support/morv_demo_parts.h"

#include <array>
#include <cmath>
#include <string>

#include "media/image.h"
#include "res/resource_key.h"
#include "scene/animation.h"
#include "scene/part_catalog.h"
#include "scene/part_thumbnails.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

// The counter is raised before each use, so the four parts take 0x3801 to 0x3804. Other parts in
// kTaviPartGroup have to stay clear of that range.
constexpr uint32_t kAgePartInstance = 0x3800;

// Scales the joint offsets alone, which shortens the limbs. Rotations stay as they are, so an
// animation made of turns fits the smaller skeleton too. An offset of 1.0 becomes 0.66 for the
// child.
std::vector<BoneSpec> scaledBones(float k) {
    std::vector<BoneSpec> bones = taviBones();
    for (BoneSpec& bone : bones) {
        bone.rest.translation.x *= k;
        bone.rest.translation.y *= k;
        bone.rest.translation.z *= k;
    }
    return bones;
}

// The breathing of the adult idle under another name.
PackageResource idle(const std::string& name) {
    Animation animation;
    animation.name = name;
    animation.length = 2000;
    // Sine and cosine of half the angle, as a unit quaternion about one axis has them: 0 gives {0,
    // 1} and 0.3 gives about {0.149, 0.989}.
    const auto turn = [](float angle) { return std::array<float, 2>{std::sin(angle / 2), std::cos(angle / 2)}; };
    AnimationChannel chest{"spine1", {Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}, Curve{}}};
    // The last key repeats the first and falls on the animation's length, so the loop closes
    // without a jump. The five curves before these two have no keys.
    chest.curves[5] = Curve{{{0, turn(0)[0]}, {1000, turn(0.3f)[0]}, {2000, turn(0)[0]}}};
    chest.curves[6] = Curve{{{0, turn(0)[1]}, {1000, turn(0.3f)[1]}, {2000, turn(0)[1]}}};
    animation.channels = {chest};
    return {namedKey(type::ANIM, animationResourceName(name)), writeAnimation(animation)};
}

}  // namespace

std::vector<PackageResource> morvAgeResources() {
    std::vector<PackageResource> out;
    const auto add = [&](std::vector<PackageResource> more) {
        for (PackageResource& r : more) out.push_back(std::move(r));
    };
    const struct {
        const char* code;  // the skeleton's and the parts' prefix
        float scale;       // of the adult's height
        uint32_t age;
        const char* idle;
    } ages[] = {{"cu", 0.66f, 0x02, "c-idle-neutral-armsSide-wtC-breatheLoop"},
                {"pu", 0.43f, 0x01, "p-idle-neutral-breatheLoop-MORV"}};
    // Declared outside the loop so that the numbers run on from the child's parts to the
    // toddler's. Restarting it for each age would give two parts the same key.
    uint32_t instance = kAgePartInstance;
    for (const auto& a : ages) {
        const std::vector<BoneSpec> bones = scaledBones(a.scale);
        const std::string code = a.code;
        out.push_back({namedKey(type::CRES, code + "skel_cres"), rcolBytes({}, skeletonBlocks(code + "skel", bones))});
        const float k = a.scale;
        // The adult's heights times the scale: the child's body runs from 0.033 to 0.99.
        add(skinnedModelResources(code + "body_demo", {bandedMesh("body", 96, 0.05f * k, 1.5f * k, {9, 10, 1, 3, 7, 8})},
                                  {"afbody_demo_skin"}, bones));
        // The hairline band straddles the lower edge of the hair: for the child 1.109 to 1.135
        // around 1.122.
        add(skinnedModelResources(code + "hair_demo",
                                  {bandedMesh("hair", 96, 1.7f * k, 1.9f * k, {6}),
                                   bandedMesh("hairline", 32, 1.68f * k, 1.72f * k, {6})},
                                  {"afhair_demo", "afhair_demo_skin"}, bones));
        // The name ties a part to its model, so it has to be the one given to
        // skinnedModelResources above. The key list has a single entry, which is why the index is
        // 0. Gender "3" is 1 | 2, both genders.
        const auto part = [&](const std::string& name, uint32_t outfit) {
            add(bodyPartResources(kTaviPartGroup, ++instance,
                                  {{"name", name}, {"age", std::to_string(a.age)}, {"gender", "3"}, {"type", "skin"},
                                   {"outfit", std::to_string(outfit)}, {"category", "1"}, {"resourcekeyidx", "0"}},
                                  {namedKey(type::CRES, name + "_cres")}));
        };
        part(code + "body_demo", 8);
        part(code + "hair_demo", 1);
        out.push_back(idle(a.idle));
    }
    return out;
}

std::vector<PackageResource> morvSkinAndOverlayTextures() {
    std::vector<PackageResource> out;
    constexpr std::array<std::array<uint8_t, 4>, 4> kSkins = {{{200, 160, 130, 255},
                                                               {170, 125, 95, 255},
                                                               {130, 90, 65, 255},
                                                               {90, 60, 45, 255}}};
    for (const char* gender : {"af", "am", "cu", "pu"}) {
        for (int tone = 1; tone <= 4; ++tone) {
            // The demo's own parts have the woman's first tone.
            if (tone == 1 && std::string(gender) == "af") continue;
            const std::array<uint8_t, 4> skin = kSkins[static_cast<size_t>(tone - 1)];
            const std::string t = std::to_string(tone);
            out.push_back(plainTexture(std::string(gender) + "bodynaked-nude-s" + t, 8, 8, skin));
            // The face is 10 lighter than the body in each channel. The highest value is 210; a
            // skin channel above 245 would wrap round in the byte.
            out.push_back(plainTexture(std::string(gender) + "face-s" + t, 64, 64,
                                       {static_cast<uint8_t>(skin[0] + 10), static_cast<uint8_t>(skin[1] + 10),
                                        static_cast<uint8_t>(skin[2] + 10), 255}));
        }
    }
    // The fourth number is the alpha: the blush's 60 of 255 leaves about three quarters of the
    // face showing, the beard's 140 a little under half.
    const struct {
        const char* name;
        std::array<uint8_t, 4> tint;
    } overlays[] = {{"uuface-blush-rose", {230, 110, 130, 60}},
                    {"uuface-lips-red", {200, 30, 50, 80}},
                    {"uuface-lashes-long", {30, 20, 20, 40}},
                    {"uuface-beard-full", {70, 45, 30, 140}}};
    for (const auto& o : overlays) out.push_back(plainTexture(o.name, 16, 16, o.tint));
    return out;
}

std::vector<PackageResource> morvDemoThumbnailResources() {
    std::vector<PackageResource> out = morvThumbnailResources();
    std::vector<PackageResource> resources = morvStepPartResources();
    for (PackageResource& r : taviPartResources()) resources.push_back(std::move(r));
    for (PackageResource& r : morvAgeResources()) resources.push_back(std::move(r));
    const MemoryIndex parts(resources);
    const morv::PartCatalog catalog = morv::loadPartCatalog(*parts.index);
    for (const BodyPart& part : catalog.bodyParts()) {
        const std::string name = property_set::name(part.properties);
        std::array<uint8_t, 4> colour{};
        int longHairTone = 0;
        for (uint32_t tone = 1; tone <= 5; ++tone)
            if (name == "afhairLongo_" + morvHairToneName(tone)) longHairTone = static_cast<int>(tone);
        // The adult woman's pictures of the long hair and the shirt; the demo's own hair and
        // bodies, which every Tavi of their ages may wear, in pictures for both genders.
        std::vector<uint32_t> ages = {8}, genders = {1};
        if (longHairTone != 0) {
            // Each tone gets its own colour, from 95, 65 for tone 1 to 235, 165 for tone 5. A
            // sixth tone would reach 270 and no longer fit the byte.
            colour = {static_cast<uint8_t>(60 + 35 * longHairTone), static_cast<uint8_t>(40 + 25 * longHairTone), 30, 255};
        } else if (name == "aftopCamiseta") {
            colour = {70, 130, 200, 255};
        } else if (name.ends_with("hair_demo") || name.ends_with("body_demo")) {
            colour = name.ends_with("hair_demo") ? std::array<uint8_t, 4>{70, 45, 30, 255}
                                                 : std::array<uint8_t, 4>{90, 110, 170, 255};
            // The default adult age gives way to the part's own age bits: 2 yields {2}, and 24
            // would yield {8, 16}. A part with no age bit gets no picture.
            ages.clear();
            const uint32_t partAges = property_set::uintField(part.properties, "age");
            for (uint32_t age = 1; age <= 64; age <<= 1)
                if (partAges & age) ages.push_back(age);
            genders = {1, 2};
        } else {
            continue;
        }
        // Age and gender both go into the id, so each pair needs its own picture: a demo body with
        // the one age bit 2 gets two.
        for (const uint32_t age : ages)
            for (const uint32_t gender : genders)
                out.push_back({{morv::kThumbnailType, 0, morv::partThumbnailId(part, age, gender), 0},
                               encodePng(solidImage(48, 48, colour))});
    }
    return out;
}

}  // namespace qvt::test
