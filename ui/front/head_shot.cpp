/*
 * Builds a character's body from its package, poses it and renders its head with the scene's own
 * renderer, from a point away from the scene. The pose follows from a hash of the package's file
 * name, so a character keeps the same one from shot to shot. The light rig is read from a scene
 * resource, corrected by a text script, and kept in OffscreenPictures with the model and instance
 * handles that later shots reuse. A shot borrows the renderer: its light sets are extended for the
 * one render and then put back, and the model is emptied after a successful shot.
 */
#include "ui/front/head_shot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/environment.h"
#include "render/lightmap/light_overrides.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/warn_once.h"
#include "scene/aged_data.h"
#include "scene/lights.h"
#include "scene/matrix.h"
#include "scene/rcol.h"
#include "scene/tavi_actor.h"
#include "scene/tavi_body.h"
#include "scene/transform_node.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCategory = 1;  // everyday, as on a lot
// The actor gets a single update of this length, longer than the 0.25 fade requested for the pose
// track.
constexpr double kPoseTime = 0.4;
constexpr float kHalfField = 0.17453294f;  // 10 degrees
constexpr simd_float4 kClear{0, 0, 0, 0};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 0x7F can be.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A missing attribute and one with an empty list both give none, so the caller keeps the light's
// own value.
std::optional<float> firstNumber(const std::map<std::string, std::vector<float>>& attributes, const char* name) {
    const auto found = attributes.find(name);
    if (found == attributes.end() || found->second.empty()) return std::nullopt;
    return found->second.front();
}

// Height of the head above the ground, used when the skeleton has no usable "head" bone. Any other
// age letter gets 1.55.
float standInHeight(char age) {
    switch (age) {
        case 'b': return 0.2f;
        case 'p': return 0.35f;
        case 'c': return 1.05f;
        default: return 1.55f;
    }
}

}  // namespace

// Works in two passes, since a node may come later in the block list than its children: the first
// notes each node's placement and parent, the second climbs those links from each light. Errors in
// reading the scene itself are not caught here but in makeHeadRigLights.
std::vector<HeadRigLight> readHeadSceneLights(const ResourceIndex& index, const LightAttributeOverrides& overrides) {
    std::vector<HeadRigLight> rig;
    const std::optional<ResourceRef> found = index.findByName("UIPieMenu_cres", type::CRES);
    if (!found) return rig;
    const std::vector<uint8_t> bytes = index.readEntry(*found);
    const Rcol scene = parseRcol(bytes);
    const size_t count = scene.blocks.size();

    std::vector<std::optional<Xform>> placements(count);
    // Indexed by block number like the placements; -1 marks a node that no other names as its
    // child.
    std::vector<int> parents(count, -1);
    for (size_t b = 0; b < count; ++b) {
        const RcolBlock& block = scene.blocks[b];
        // Caught block by block, so one bad node does not cost the rest. Such a node records no
        // children, so the climb from a light beneath it ends there.
        try {
            std::vector<uint32_t> children;
            if (block.className == "cTransformNode") {
                const TransformNode node = parseTransformNodeBlock(block.body);
                placements[b] = node.placement;
                children = node.children;
            } else if (block.className == "cLightRefNode") {
                const LightRefNode node = parseLightRefNodeBlock(block.body);
                placements[b] = node.placement;
                children = node.children;
            } else {
                continue;
            }
            // Child numbers beyond the block list are ignored. When two nodes name the same child,
            // the later one becomes its parent.
            for (const uint32_t child : children)
                if (child < count) parents[child] = static_cast<int>(b);
        } catch (const std::exception& error) {
            reportOnce("head shot light rig", block.className, error.what());
        }
    }

    for (size_t b = 0; b < count; ++b) {
        if (scene.blocks[b].className != "cLightRefNode") continue;
        try {
            const LightRefNode node = parseLightRefNodeBlock(scene.blocks[b].body);
            // The node holds an index into the scene's link table, and the light itself is a
            // separate resource loaded through that link. An index outside the table means there
            // is nothing to load.
            if (node.light < 0 || static_cast<size_t>(node.light) >= scene.links.size()) continue;
            const std::optional<std::vector<uint8_t>> lightBytes = index.load(scene.links[static_cast<size_t>(node.light)]);
            if (!lightBytes) continue;
            const Rcol lights = parseRcol(*lightBytes);

            // The node's place in the world: each node above it once, so that parent links
            // that loop end where they come round.
            Xform world = node.placement;
            std::vector<bool> seen(count, false);
            seen[b] = true;
            for (int parent = parents[b]; parent >= 0 && !seen[static_cast<size_t>(parent)];
                 parent = parents[static_cast<size_t>(parent)]) {
                seen[static_cast<size_t>(parent)] = true;
                // The climb goes outwards, so each parent is composed on the left: for A above B
                // above the light the result is A * (B * light).
                if (const std::optional<Xform>& above = placements[static_cast<size_t>(parent)])
                    world = Xform::compose(*above, world);
            }
            // A stored rotation need not be of unit length; the shading wants a direction.
            const simd_float3 direction = m4::normalise(Quat::rotate(world.rotation, {0, 0, 1}));

            const std::string name = lowered(node.name);
            const auto attributes = overrides.find(name);
            for (const RcolBlock& block : lights.blocks) {
                if (block.className != "cDirectionalLight") continue;
                const LightBlock data = parseLightBlock(block.className, block.body);
                // The first value is the intensity and the third to fifth are the colour, so a
                // shorter list cannot be read and the light is skipped without a report.
                if (data.values.size() < 5) continue;
                float intensity = data.values[0];
                simd_float3 colour{data.values[2], data.values[3], data.values[4]};
                if (attributes != overrides.end()) {
                    if (const std::optional<float> value = firstNumber(attributes->second, "intensity")) intensity = *value;
                    // A colour override with fewer than three numbers is ignored and the stored
                    // colour stays. Intensity and colour are overridden independently.
                    if (const auto c = attributes->second.find("color"); c != attributes->second.end() && c->second.size() >= 3)
                        colour = {c->second[0], c->second[1], c->second[2]};
                }
                // The rig has no field for intensity, so it is folded into the colour: 0.5 times
                // (1, 0.8, 0.6) is stored as (0.5, 0.4, 0.3).
                rig.push_back({name, direction, {intensity * colour.x, intensity * colour.y, intensity * colour.z, 0}});
            }
        } catch (const std::exception& error) {
            reportOnce("head shot light rig", "light " + std::to_string(b), error.what());
        }
    }
    return rig;
}

// A missing script is normal and passes silently, while one that fails to load is reported; either
// way the scene's lights are still read, with their own values.
std::vector<HeadRigLight> makeHeadRigLights(const fs::path& dataFolder, const ResourceIndex& index) {
    LightAttributeOverrides overrides;
    if (!dataFolder.empty()) {
        const fs::path script = dataFolder / "Lights" / "LightRigs" / "PieMenu.txt";
        // The error-code form of exists returns false on a file system error instead of throwing,
        // which matters because this call stands outside the try.
        std::error_code error;
        if (fs::exists(script, error)) {
            try {
                overrides = loadLightAttributeOverrides(script);
            } catch (const std::exception& failure) {
                reportOnce("head shot light rig", "PieMenu.txt", failure.what());
            }
        }
    }
    std::vector<HeadRigLight> rig;
    // Catches what readHeadSceneLights lets through, such as a scene that does not parse. The
    // result is then an empty rig, which renderTaviHead takes as having no lights of its own.
    try {
        rig = readHeadSceneLights(index, overrides);
    } catch (const std::exception& error) {
        reportOnce("head shot light rig", "UIPieMenu_cres", error.what());
    }
    if (env::isSet("QVT_HEAD_DEBUG"))
        for (const HeadRigLight& light : rig)
            std::fprintf(stderr, "head rig light %s dir (%.2f %.2f %.2f) colour (%.2f %.2f %.2f)\n", light.name.c_str(),
                         static_cast<double>(light.direction.x), static_cast<double>(light.direction.y),
                         static_cast<double>(light.direction.z), static_cast<double>(light.colour.x),
                         static_cast<double>(light.colour.y), static_cast<double>(light.colour.z));
    return rig;
}

// The ambient is a fixed value, not one read from the scene. An empty rig would give a set with
// ambient alone, so renderTaviHead does not call this for one.
LightSet headLightSet(const std::vector<HeadRigLight>& rig) {
    LightSet set;
    set.ambient = {0.08f, 0.08f, 0.08f, 0};
    for (const HeadRigLight& light : rig) {
        DirectionalLight directional;
        const simd_float3 d = m4::normalise(light.direction, {0, 0, 1});
        directional.direction = {d.x, d.y, d.z, 0};
        directional.color = light.colour;
        directional.specular = 1.0f;
        set.directionalLights.push_back(directional);
    }
    return set;
}

// The order matters: xor first, then multiply, with the product wrapping at 32 bits. The result
// picks the pose, so a change here would give characters different poses.
uint32_t fnv1a32(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        // Without the cast a char above 0x7F could be sign-extended and would flip the upper 24
        // bits of the hash as well.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// The hash only chooses where the round of numbered poses begins. For age 'c', male, hash 5, the
// names run from c-UIpose-M06 through M08, then M01 to M05, and the ninth is M06 again. Age 'b'
// has four numbers, so its round repeats sooner.
std::vector<std::string> headShotPoseCandidates(char age, bool female, uint32_t hash) {
    std::vector<std::string> names;
    char name[64];
    for (uint64_t i = 0; i < 9; ++i) {
        if (age == 'b') {
            std::snprintf(name, sizeof name, "b-UIpose-%02d", static_cast<int>((i + hash) % 4 + 1));
        } else {
            // The male letter is lower case for age 'p' and upper case for the other ages; the
            // female letter is upper case for all of them.
            const char gender = female ? 'F' : age == 'p' ? 'm' : 'M';
            std::snprintf(name, sizeof name, "%c-UIpose-%c%02d", age, gender, static_cast<int>((i + hash) % 8 + 1));
        }
        names.emplace_back(name);
    }
    switch (age) {
        case 'c': names.emplace_back("c-idle-neutral-armsSide-wtC-breatheLoop50"); break;
        case 'p': names.emplace_back("p-idle-neutral-breatheLoop-MORV"); break;
        case 'b': names.emplace_back("b-floor-idle-loopBreathe"); break;
        default: names.emplace_back("a-idle-neutral-armsSide-wtC-breatheLoop"); break;
    }
    return names;
}

// A pose that does not load is expected, so its exception only moves the search on to the next
// name. A report is made when the whole list has failed.
std::shared_ptr<const Animation> chooseHeadShotPose(TaviBody& body, const ResourceIndex& index, char age, bool female,
                                                    std::string_view packageFileName) {
    for (const std::string& name : headShotPoseCandidates(age, female, fnv1a32(packageFileName))) {
        try {
            return body.animation(index, name);
        } catch (const std::exception&) {
            // the next one
        }
    }
    reportOnce("head shot pose", std::string(1, age) + (female ? "F" : "M"), "none of the poses loads");
    return nullptr;
}

// The body is built and posed first, then the renderer is changed, so a failure in building leaves
// the renderer as it was. The size is used for both sides of the square picture.
std::optional<RgbaImage> renderTaviHead(Renderer& renderer, OffscreenPictures& pictures, const ResourceIndex& index,
                                        const std::vector<BodyPart>& parts, const fs::path& characterPackage, int size,
                                        const fs::path& dataFolder) {
    const std::string fileName = characterPackage.filename().string();
    // Declared outside the try so that the catch can reach it. It holds a value only while the
    // renderer has the borrowed light sets, and so also tells whether there is anything to put
    // back.
    std::optional<std::vector<LightSet>> before;
    try {
        TaviBody body = TaviBody::build(index, parts, characterPackage, kCategory);
        bool female = false;
        // Has its own try because the gender only affects which pose is chosen; when it cannot be
        // read the shot goes on as male.
        try {
            DbpfPackage package(characterPackage);
            female = skeletonKeyFor(package, index).gender == 1;
        } catch (const std::exception& error) {
            reportOnce("head shot: gender", fileName, error.what());
        }
        // The age is the first letter of the skeleton's name in lower case, or 'a' when the name
        // is empty.
        const char age = body.skeletonName.empty()
                             ? 'a'
                             : static_cast<char>(std::tolower(static_cast<unsigned char>(body.skeletonName.front())));
        // Without a pose the shot still goes on, with the body as it was built.
        if (const std::shared_ptr<const Animation> pose = chooseHeadShotPose(body, index, age, female, fileName)) {
            TrackRequest request;
            request.fade = 0.25f;
            request.loop = true;
            request.rate = 1;
            request.weight = 1;
            body.queueTimedEvent(0, pose, request);
        }
        body.x = kFarPoint.x;
        body.y = kFarPoint.y;
        body.z = kFarPoint.z;
        body.facing = 0;
        // The body is moved into the actor here, so its position has to be set before this line
        // and anything later must go through actor.body.
        TaviActor actor(std::move(body));
        actor.update(kPoseTime);

        // One model index and one instance for every shot.
        if (pictures.headModel < 0) pictures.headModel = renderer.addModel(actor.posed, index, false);
        else renderer.replaceModel(pictures.headModel, actor.posed, index);
        const simd_float4x4 placed = actor.body.placementMatrix();
        if (pictures.headInstance < 0) {
            pictures.headInstance = renderer.addInstance(pictures.headModel, placed);
        } else {
            renderer.setInstanceModel(pictures.headInstance, pictures.headModel);
            renderer.setInstanceTransform(pictures.headInstance, placed);
        }

        // Made once for the scene's pictures: they belong to one data folder.
        if (!pictures.headLightsMade) {
            const std::vector<HeadRigLight> rig = makeHeadRigLights(dataFolder, index);
            if (!rig.empty()) pictures.headLights = headLightSet(rig);
            // Set even when the rig came out empty, so a scene without usable lights is not read
            // again for every shot.
            pictures.headLightsMade = true;
        }
        // Set 0 lights the shot when there is no rig or the renderer already has kMaxLightSets
        // sets.
        int lightSet = 0;
        if (pictures.headLights && renderer.lightSets().size() < kMaxLightSets) {
            before = renderer.lightSets();
            std::vector<LightSet> sets = *before;
            // The rig goes after the existing sets, so their indices still hold: with three sets
            // it becomes number 3. When there are none, a default set takes place 0 and the rig
            // becomes number 1.
            if (sets.empty()) sets.emplace_back();
            lightSet = static_cast<int>(sets.size());
            sets.push_back(*pictures.headLights);
            renderer.setLightSets(std::move(sets));
        }
        renderer.setInstanceLightSet(pictures.headInstance, lightSet);

        simd_float3 head{kFarPoint.x, kFarPoint.y, standInHeight(age)};
        const int bone = actor.body.skeleton().boneIndex("head");
        if (bone >= 0 && static_cast<size_t>(bone) < actor.body.worldBones.size()) {
            head = actor.body.worldBones[static_cast<size_t>(bone)].translation;
            // A head more than 50 units from the far point on the ground plane is taken to be
            // measured from the body's origin, so the far point is added. One already near it is
            // used as it is.
            if (std::hypot(head.x - kFarPoint.x, head.y - kFarPoint.y) > 50) head = m4::add(head, kFarPoint);
        }
        const simd_float3 target = m4::add(head, {0, 0, 0.05f});
        // The distance at which a height of 0.3 fills the 20-degree view, 0.3 / (2 * 0.1763) =
        // about 0.85. The eye stands 0.6 further back, at about 1.45, where the view is about 0.51
        // high. The near and far planes, about 0.68 and 1.74, lie on either side of the target.
        const float d = std::max(0.3f / (2 * std::tan(kHalfField)), 0.01f);
        const simd_float3 eye = m4::add(target, {0, d + 0.6f, 0});
        const RenderCamera camera{m4::lookAlong(eye, m4::normalise(m4::sub(target, eye))),
                                  m4::squarePerspective(2 * kHalfField, 0.8f * d, 1.2f * (d + 0.6f))};
        RgbaImage image = renderer.renderToImage(size, size, camera, kClear);

        if (before) renderer.setLightSets(std::move(*before));
        // The value has been moved from, so it is cleared; otherwise an exception in the steps
        // below would make the catch install the moved-from sets.
        before.reset();
        if (const std::optional<std::string> debug = env::value("QVT_HEAD_DEBUG"); debug && !image.empty()) {
            try {
                writePngFile(*debug, image);
            } catch (const std::exception&) {
                // the picture is the debug file's; the shot stands
            }
        }
        // The instance stays in the renderer between shots, so its model is emptied to leave
        // nothing of the character to draw there. Both handles remain valid for the next shot.
        renderer.replaceModel(pictures.headModel, ObjectModel{}, index);
        return image;
    } catch (const std::exception& error) {
        if (before) renderer.setLightSets(std::move(*before));
        reportOnce("head shot", fileName, error.what());
        return std::nullopt;
    }
}

}  // namespace qvt
