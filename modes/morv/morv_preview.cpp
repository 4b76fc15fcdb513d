// The live preview and the portraits: a member is written as a temporary character
// package, read back into an animated body, posed with its idle and handed to the
// renderer, standing in the studio or rendered offscreen into a still picture.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "modes/morv/morv_mode.h"
#include "render/graphics_switches.h"
#include "render/renderer.h"
#include "render/shadow_table.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/character_export.h"
#include "scene/matrix.h"
#include "scene/random_tavi.h"
#include "scene/tavi_actor.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

// Builds renderer instances for the edited member, or for the whole family when none is being
// edited, and keeps them animated. buildActor is the shared path: rebuildPreview calls it for each
// shown member, renderPortrait for a single still. rebuildPreview replaces models_, whose slots
// own the actors and remember their renderer instances; updatePreview then only advances, turns
// and places those actors. Portraits keep one instance of their own, portraitInstance_, and share
// with the preview the empty model that hides an instance not in use.
constexpr uint32_t kClothesCategories[6] = {1, 32, 64, 16, 8, 512};

std::string lower(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a
    // byte above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The variable only has to exist; even an empty value turns the output on.
bool debugOn() { return std::getenv("QVT_MORV_DEBUG") != nullptr; }

}  // namespace

namespace morv {

std::shared_ptr<const Animation> loadIdleAnimation(TaviBody& body, const ResourceIndex& resources,
                                                   const std::string& ageCode, bool male) {
    std::vector<std::string> names;
    // Only the first letter counts and it must be lower case, which is why buildActor lowers the
    // skeleton name first. An empty code and letters without a case of their own take the "a-"
    // names.
    switch (ageCode.empty() ? '\0' : ageCode[0]) {
        case 'c':
            names = {male ? "c-UIpose-M0" : "c-UIpose-F0", "c-idle-neutral-armsSide-wtC-breatheLoop50",
                     "c-idle-neutral-armsSide-wtC-breatheLoop"};
            break;
        case 'p':
            names = {male ? "p-UIpose-m0" : "p-UIpose-F0", "p-idle-neutral-breatheLoop-MORV", "p-idle-standing-loopBreathe",
                     "p-idle-neutral-lookAround"};
            break;
        case 'b': names = {"b-floor-idle-loopBreathe", "b-idle-carryBaby-breathe"}; break;
        default: names = {male ? "a-UIpose-M0" : "a-UIpose-F0", "a-idle-neutral-armsSide-wtC-breatheLoop"}; break;
    }
    for (const std::string& name : names) {
        try {
            // A null result and an exception both lead to the next name, so the order of the list
            // is the order of preference.
            if (std::shared_ptr<const Animation> animation = body.animation(resources, name)) return animation;
        } catch (const std::exception&) {
            // The next candidate.
        }
    }
    reportOnce("MORV idle", ageCode, "none of the age's idles loads");
    return nullptr;
}

}  // namespace morv

// The four members are defaulted here and not in the header, where TaviActor is only declared:
// unique_ptr needs the complete type to delete it.
MorvMode::PreviewModel::PreviewModel() = default;
MorvMode::PreviewModel::PreviewModel(PreviewModel&&) noexcept = default;
MorvMode::PreviewModel& MorvMode::PreviewModel::operator=(PreviewModel&&) noexcept = default;
MorvMode::PreviewModel::~PreviewModel() = default;

uint32_t MorvMode::previewCategory() const {
    // The preview wears the clothes tab's category only while a member is edited at step 4: index
    // 2 there gives 64. The family view and the other steps show category 1.
    if (editedIndex_ >= 0 && step_ == 4) return kClothesCategories[std::clamp(categoryIndex_, 0, 5)];
    return 1;
}

int MorvMode::emptyModel() {
    // Added on first use and then shared by every instance that has to show nothing.
    if (emptyModel_ < 0) emptyModel_ = renderer_.addModel(ObjectModel{}, resources_, false);
    return emptyModel_;
}

namespace {

// Each rebuild of the preview exports its Tavis again: a warning is kept once, not once a rebuild.
void addWarningsOnce(std::vector<std::string>& warnings, const std::vector<std::string>& more) {
    for (const std::string& warning : more)
        if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) warnings.push_back(warning);
}

}  // namespace

std::unique_ptr<TaviActor> MorvMode::buildActor(const Character& character, const std::string& stem, uint32_t category,
                                                double idleTime, std::vector<std::string>* warnings) {
    // The counter gives each build its own file name, so two builds never write to the same
    // package in this folder.
    const fs::path path = tempFolder_ / ((stem == "MORV_Portrait" ? "portrait" : "tavi") + std::to_string(tempCounter_++) + ".package");
    // Declared before the export, so the package is deleted on return and also when the export or
    // the body builder throws. The error code overload keeps a failed removal from throwing out of
    // the destructor.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code error;
            fs::remove(path, error);
        }
    } remove{path};
    Character copy = character;
    if (copy.firstName.empty()) copy.firstName = "Tavi";
    const morv::TaviExportResult exported = morv::exportTavi(resources_, catalog_, faceBuilder(), copy, stem, path, true);
    if (warnings) addWarningsOnce(*warnings, exported.warnings);
    auto actor = std::make_unique<TaviActor>(TaviBody::build(resources_, catalog_.bodyParts(), path, category));
    if (warnings) addWarningsOnce(*warnings, actor->body.model.warnings);
    const std::string skeleton = lower(actor->body.skeletonName);
    if (debugOn()) std::fprintf(stderr, "morv: skeleton '%s'\n", skeleton.c_str());
    // Without an idle the actor is still returned, just with nothing queued.
    if (std::shared_ptr<const Animation> idle =
            morv::loadIdleAnimation(actor->body, resources_, skeleton, character.gender == morv::kMale)) {
        TrackRequest request;
        request.fade = 0.25f;
        request.loop = true;
        actor->body.queueTimedEvent(idleTime, std::move(idle), request);
    }
    return actor;
}

void MorvMode::rebuildModel() {
    dirty_ = true;
    rebuildPreview();
    renderHairThumbnails();
}

void MorvMode::rebuildPreview() {
    dirty_ = true;
    // These pointers reach into family_ and edited_, so neither may be changed before the loop
    // below is done.
    std::vector<const Character*> shown;
    if (editedIndex_ < 0) {
        for (const Member& m : family_) shown.push_back(&m.character);
    } else {
        shown.push_back(&edited_.character);
    }
    const simd_float2 facing = modelFacing();
    const simd_float3 centre = modelPosition();
    const size_t n = shown.size();
    const uint32_t category = previewCategory();
    std::vector<PreviewModel> next;
    for (size_t i = 0; i < n; ++i) {
        // The try is per member: one that cannot be built is reported and left out while the
        // others still appear.
        try {
            // Each Tavi's idle starts 0.3 earlier than the one before (0, -0.3, -0.6), so that a
            // family does not breathe in step.
            std::unique_ptr<TaviActor> actor =
                buildActor(*shown[i], "MORV_Preview", category, -0.3 * static_cast<double>(i), &warnings_);
            // Spreads the row evenly about the centre, 0.8 apart: three Tavis get -0.8, 0 and 0.8,
            // two get -0.4 and 0.4. The offset runs at right angles to the facing, so they stand
            // side by side.
            const float s = n < 2 ? 0 : (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * 0.8f;
            simd_float3 position{centre.x - s * facing.y, centre.y + s * facing.x, centre.z};
            // Angle 0 faces along +y: a facing of (0, 1) gives 0 and (1, 0) gives a quarter turn
            // to the negative side. The user's turn counts only for the edited member.
            float angle = std::atan2(-facing.x, facing.y) + (editedIndex_ >= 0 ? turn_ : 0);
            // In the family view the studio's marks, when it has some, replace both the row
            // position and the angle worked out above.
            if (editedIndex_ < 0 && studio_ && !studio_->familyMarks().empty()) {
                const morv::StudioMark& mark = studio_->familyMarks()[markSlot(i)];
                position = mark.position;
                angle = std::atan2(-mark.facing.x, mark.facing.y);
            }
            actor->body.x = position.x;
            actor->body.y = position.y;
            actor->body.z = position.z;
            actor->body.facing = angle;
            actor->update(lastTime_);
            actor->rendererModel = renderer_.addModel(actor->posedModel(), resources_, true);
            // The slot is the number built so far, not i, so a member that failed leaves no gap
            // and the next one takes its instance.
            const size_t at = next.size();
            int instance = -1;
            // The posed copy is in the body's model space: the instance places it.
            const simd_float4x4 placed = actor->body.placementMatrix();
            if (at < models_.size() && models_[at].instance >= 0) {
                instance = models_[at].instance;
                renderer_.setInstanceModel(instance, actor->rendererModel);
                renderer_.setInstanceTransform(instance, placed);
            } else {
                instance = renderer_.addInstance(actor->rendererModel, placed);
            }
            actor->rendererInstance = instance;
            PreviewModel entry;
            entry.actor = std::move(actor);
            entry.instance = instance;
            next.push_back(std::move(entry));
        } catch (const std::exception& error) {
            reportOnce("MORV: rebuild", error.what(), error.what());
            warnings_.push_back(std::string("rebuild: ") + error.what());
        }
    }
    // Instances are never removed: the surplus ones show nothing until they are used again.
    for (size_t i = next.size(); i < models_.size(); ++i) {
        if (models_[i].instance < 0) continue;
        renderer_.setInstanceModel(models_[i].instance, emptyModel());
        PreviewModel kept;
        kept.instance = models_[i].instance;
        next.push_back(std::move(kept));
    }
    // The old actors are destroyed only here, after their instances have been given other models.
    models_ = std::move(next);
    if (studio_) {
        studio_->applyLighting(modelPosition(), editedIndex_ < 0);
        // Set again after each rebuild because some of the instances may have just been added.
        for (const PreviewModel& m : models_)
            if (m.instance >= 0) renderer_.setInstanceLightSet(m.instance, 1);
    }
    aimCamera(true);
}

void MorvMode::updatePreview(double t) {
    std::vector<ShadowDraw> shadows;
    for (PreviewModel& entry : models_) {
        if (!entry.actor) continue;
        // Recomputed on each update so that a change of turn_ shows without a rebuild. In the
        // family view the angle set by rebuildPreview stays.
        if (editedIndex_ >= 0) entry.actor->body.facing = std::atan2(-modelFacing().x, modelFacing().y) + turn_;
        entry.actor->update(t);
        renderer_.updateModelMeshes(entry.actor->rendererModel, entry.actor->posedModel());
        renderer_.setInstanceTransform(entry.instance, entry.actor->body.placementMatrix());
        if (studio_ && entry.instance >= 0 && graphicsSwitches().actorShadows) {
            // The studio's lamps hang overhead: the shadow falls straight down.
            ShadowDraw shadow;
            shadow.instance = entry.instance;
            shadow.position = {entry.actor->body.x, entry.actor->body.y, entry.actor->body.z};
            shadow.heading = entry.actor->body.facing;
            shadow.lightDirection = {0, 0, -1};
            shadow.outside = true;
            shadow.colour = {0.5f, 0.5f, 0.55f};
            shadows.push_back(shadow);
        }
    }
    // Handed over even when empty, so that switching actor shadows off reaches the renderer too.
    renderer_.setShadows(std::move(shadows));
}

size_t MorvMode::previewCount() const {
    // Counts actors, not slots: after going from five shown to two this is 2, while
    // previewInstances still lists five.
    return static_cast<size_t>(std::count_if(models_.begin(), models_.end(), [](const PreviewModel& m) { return m.actor != nullptr; }));
}

std::vector<std::pair<simd_float3, float>> MorvMode::previewPlacements() const {
    std::vector<std::pair<simd_float3, float>> out;
    for (const PreviewModel& m : models_)
        if (m.actor) out.push_back({{m.actor->body.x, m.actor->body.y, m.actor->body.z}, m.actor->body.facing});
    return out;
}

std::vector<int> MorvMode::previewInstances() const {
    std::vector<int> out;
    for (const PreviewModel& m : models_) out.push_back(m.instance);
    return out;
}

std::shared_ptr<const RgbaImage> MorvMode::renderPortrait(const Member& member, int size, float scale) {
    const Character& c = member.character;
    // Portraits always use category 1, whatever the clothes tab shows, and the null pointer keeps
    // their export warnings out of warnings_.
    std::unique_ptr<TaviActor> actor = buildActor(c, "MORV_Portrait", 1, 0, nullptr);
    // The body stands far out at (1000, 1000); with the camera's far plane at 50, only things near
    // that spot can get into the picture.
    actor->body.x = 1000;
    actor->body.y = 1000;
    actor->body.z = 0;
    actor->body.facing = 0;
    actor->update(0.4);
    const int model = renderer_.addModel(actor->posedModel(), resources_, true);
    const simd_float4x4 placed = actor->body.placementMatrix();
    if (portraitInstance_ < 0) {
        portraitInstance_ = renderer_.addInstance(model, placed);
    } else {
        renderer_.setInstanceModel(portraitInstance_, model);
        renderer_.setInstanceTransform(portraitInstance_, placed);
    }
    renderer_.updateModelMeshes(model, actor->posedModel());
    renderer_.setInstanceLightSet(portraitInstance_, studio_ ? 1 : 0);
    float h = 1.64f, k = 1.0f;
    // h is the height aimed at and k shortens the camera distance; ages not listed keep 1.64 and
    // 1.
    switch (c.age) {
        case 1: h = 0.4f, k = 0.8f; break;
        case 2: h = 1.17f; break;
        case 4: h = 1.5f; break;
        case 32: h = 0.25f, k = 0.8f; break;
        default: break;
    }
    // A smaller scale moves the camera closer and aims higher: 0.5 with the default values looks
    // at 1.79 from 0.5 away, 1 looks at 1.64 from 1 away. The eye is on the +y side because a body
    // with facing 0 looks that way.
    const simd_float3 target{1000, 1000, h + (1 - scale) * 0.3f};
    const simd_float3 eye{1000, 1000 + k * scale, target.z + 0.03f};
    const RenderCamera camera{m4::lookAlong(eye, m4::normalise(m4::sub(target, eye), {0, 1, 0})),
                              m4::squarePerspective(30 * 3.14159265f / 180, 0.05f, 50)};
    suppressRefresh_ = true;
    RgbaImage image;
    try {
        image = renderer_.renderToImage(size, size, camera, {0, 0, 0, 0});
    } catch (...) {
        suppressRefresh_ = false;
        renderer_.setInstanceModel(portraitInstance_, emptyModel());
        throw;
    }
    suppressRefresh_ = false;
    renderer_.setInstanceModel(portraitInstance_, emptyModel());
    // An empty image also comes back as null, so callers must check for it even when nothing was
    // thrown.
    if (image.empty()) return nullptr;
    return std::make_shared<const RgbaImage>(std::move(image));
}

std::shared_ptr<const RgbaImage> MorvMode::tryPortrait(const Member& member, int size, float scale) {
    try {
        return renderPortrait(member, size, scale);
    } catch (const std::exception& error) {
        // A member whose picture cannot be made goes on without one.
        reportOnce("MORV: portrait", error.what(), error.what());
        return nullptr;
    }
}

void MorvMode::randomize(uint32_t seed) {
    // Zero means no seed given: the current one stays in use, and the clock supplies it only the
    // first time. seeded_ is a separate flag because the clock can yield 0 as well.
    if (seed != 0) {
        randomSeed_ = seed;
        seeded_ = true;
    } else if (!seeded_) {
        randomSeed_ = static_cast<uint32_t>(std::clock() * 1000 / 100);
        seeded_ = true;
    }
    morv::randomizeCharacter(catalog_, edited_.character, randomSeed_);
    rebuildModel();
}

}  // namespace qvt
