/*
 * Turns keys, mouse and step changes into edits of one member, edited_, and keeps the screen,
 * preview and camera in line with it. The screen is rebuilt on demand: edits set dirty_, and
 * refreshScreen or the next mouse press builds it again, which also renews the buttons a press is
 * tested against. Undo and redo exchange whole copies of the member, so a snapshot has to be
 * pushed before an edit. A negative editedIndex_ means that no member is being edited, and the
 * camera then frames the family. Where the studio has no matching camera, aimCamera works out a
 * view of its own.
 */
#include "modes/morv/morv_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "res/load_progress.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/default_parts.h"
#include "scene/part_filters.h"
#include "scene/part_thumbnails.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kScriptIds[] = {0xCB980E50, 0xCB980E81, 0xCB980E88, 0xCB980E82, 0xCB980E85, 0xCB980E84,
                                   0xCB980E83, 0xCB980E86, 0xCB980E87, 0x2C054EF0, 0x2C054EF3};
constexpr size_t kUndoLimit = 50;

// Key codes of the driver's translation.
constexpr int kKeyZ = 6, kKeyY = 16, kKeyComma = 43, kKeyPeriod = 47, kKeyBackspace = 51, kKeyReturn = 36;

// Works byte by byte on a copy. The cast matters because std::tolower is undefined for negative
// values, which plain char can hold for bytes above 127.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A private folder of the prefix in the system's temporary folder: a name planted or left
// over by another run is never taken.
fs::path makeTempFolder() {
    const fs::path base = fs::temp_directory_path();
    std::string pattern = (base / ("quolvet-morv-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp creates the folder and writes its real name over the X characters, so pattern holds
    // the final path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("create_directories", fs::path(pattern), std::error_code(errno, std::generic_category()));
    return fs::path(pattern);
}

}  // namespace

namespace morv {

// Appends the typed text one UTF-8 character at a time, leaving out control characters and
// malformed sequences. The limit counts bytes of the whole target, not characters. Returns whether
// anything was added.
bool appendTyped(std::string& target, const std::string& text, size_t limit) {
    bool changed = false;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        // A sequence cut off at the end of the text is dropped; stopping here also keeps the loop
        // below from reading past the end.
        if (i + length > text.size()) break;
        bool valid = lead >= 32 && lead != 127 && !(lead >= 0x80 && lead < 0xC0) && lead < 0xF8;
        for (size_t k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            valid = c >= 0x80 && c < 0xC0;
        }
        if (valid) {
            // A character is added whole or not at all: with 31 of 32 bytes used, a two-byte
            // letter ends the typing instead of being split.
            if (target.size() + length > limit) break;
            target.append(text, i, length);
            changed = true;
        }
        i += length;
    }
    return changed;
}

// Removes the continuation bytes first and then the lead byte, so a two-byte letter such as C3 A9
// goes in one step. Empty text stays empty.
void eraseLastCharacter(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

}  // namespace morv

// The order matters: the catalog view gets a pointer to catalog_, the scripts are read through
// uiResources_, and newTavi at the end picks parts from the catalog and needs the studio and
// camera presets settled.
MorvMode::MorvMode(Renderer& renderer, ResourceIndex& resources, fs::path gameRoot, std::vector<std::string> arguments)
    : renderer_(renderer), resources_(resources), gameRoot_(std::move(gameRoot)), arguments_(std::move(arguments)) {
    dataRoot_ = gameRoot_ / "DVData" / "Res";
    catalog_ = morv::loadPartCatalog(resources_);
    catalogView_ = std::make_unique<morv::PartCatalogView>(resources_, &catalog_);
    LoadProgress::milestone("morv: catalog");
    uiResources_ = std::make_unique<UiResources>(&resources_, dataRoot_, localeName());
    fonts_ = std::make_unique<FontLibrary>(dataRoot_ / "UI" / "Fonts");
    thumbnailCache_ =
        std::make_unique<morv::ThumbnailCache>(dataRoot_ / "UserData" / "Thumbnails" / "MORVThumbnails.package");
    for (const uint32_t id : kScriptIds) {
        std::optional<UiScriptTree> tree = uiResources_->script(morv::kMorvScriptGroup, id);
        // An id without a script, or with an empty one, gets no entry in uiScripts_.
        if (tree && !tree->elements.empty()) uiScripts_.emplace(id, std::move(tree->elements.front()));
    }
    LoadProgress::milestone("morv: ui");
    tempFolder_ = makeTempFolder();
    if (std::find(arguments_.begin(), arguments_.end(), "--morv-no-studio") == arguments_.end()) {
        studio_ = std::make_unique<morv::Studio>(&renderer_, &resources_, dataRoot_);
        // A studio that fails to build is dropped. The code below treats a null studio as valid:
        // the model then stands at the origin, facing {0, 1}.
        if (!studio_->build(0.0f, -1.0f)) studio_.reset();
    }
    try {
        cameraPresets_ = loadCameraConfig(dataRoot_ / "UserData" / "Cameras" / "MORVCamera.txt");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: MORVCamera.txt: %s\n", error.what());
        // An unreadable camera file is not fatal: with no presets, applyStudioCamera returns false
        // and aimCamera uses its own framing.
        cameraPresets_.clear();
    }
    LoadProgress::milestone("morv: studio");
    familyName_.clear();
    newTavi();
}

MorvMode::~MorvMode() {
    std::error_code error;
    // The error_code overload is used so that a failed removal does not throw out of the
    // destructor.
    if (!tempFolder_.empty()) fs::remove_all(tempFolder_, error);
}

morv::FaceBuilder& MorvMode::faceBuilder() {
    if (!faceBuilder_) faceBuilder_ = std::make_unique<morv::FaceBuilder>(resources_, catalog_);
    return *faceBuilder_;
}

// Looks for "archbase" in the part names, ignoring case. With several matches the last one wins,
// and with none the archetype becomes empty. Age and gender must be set before the call.
void MorvMode::faceArchetypeFor(Character& character) const {
    std::string family;
    for (const BodyPart* part : morv::partsForAgeGender(catalog_, character.age, character.gender, 0)) {
        if (lower(property_set::name(part->properties)).find("archbase") != std::string::npos) family = morv::partFamily(*part);
    }
    character.face.archetype = family;
}

void MorvMode::newTavi() {
    edited_ = Member{};
    bioOpen_ = false;
    // Alternates with the number of members already in the family: 0 gives 1, 1 gives 2, 2 gives 1
    // again.
    edited_.character.gender = family_.size() % 2 == 1 ? 2 : 1;
    edited_.character.familyName = familyName_;
    edited_.character.firstName.clear();
    faceArchetypeFor(edited_.character);
    morv::chooseDefaultParts(catalog_, edited_.character, 0);
    // One past the last family member, which marks the edited member as not yet part of family_.
    editedIndex_ = static_cast<int>(family_.size());
    // The old snapshots belong to another member; undoing into them would replace the new one.
    undoStack_.clear();
    redoStack_.clear();
    step_ = 0;
    partPanelFlag_ = false;
    dirty_ = true;
    rebuildPreview();
}

void MorvMode::update(double t) {
    // Limits the time step, so that a long pause turns the model by at most 0.625 instead of
    // making it jump; a clock that runs back counts as no time.
    const double dt = std::clamp(t - lastTime_, 0.0, 0.25);
    lastTime_ = t;
    if (turnDirection_ != 0 && editedIndex_ >= 0) turn_ += static_cast<float>(turnDirection_ * dt * 2.5);
    if (camera_ && studioCamera_.ready() && camera_->hasFixedView()) {
        studioCamera_.update(static_cast<float>(dt * 1000));
        const MorvPose pose = studioCamera_.pose();
        FixedView view;
        view.eye = pose.eye;
        // The view wants a point to look at, so the target is the eye moved along the forward
        // direction.
        view.target = {pose.eye.x + pose.forward.x, pose.eye.y + pose.forward.y, pose.eye.z + pose.forward.z, 1};
        view.up = pose.up;
        view.fov = pose.fov;
        camera_->setFixedView(view);
    }
    updatePreview(t);
}

void MorvMode::resize(int width, int height) {
    if (width == windowWidth_ && height == windowHeight_) return;
    windowWidth_ = width;
    windowHeight_ = height;
    dirty_ = true;
    // The sideways shift in aimCamera depends on the window size, so the camera is aimed again, at
    // once and without easing.
    aimCamera(false);
}

// Returns false and leaves out untouched when the window has no area or the last screen still
// holds; the caller can then keep what it has.
bool MorvMode::refreshScreen(int width, int height, UiScreen& out) {
    if (width <= 0 || height <= 0) return false;
    resize(width, height);
    if (!dirty_ && width == builtWidth_ && height == builtHeight_) return false;
    out = screen(width, height);
    return true;
}

void MorvMode::keyDown(int code, const std::string& text, bool ctrl) {
    // textFocus_ is 0 for no field, 1 for the first name, 2 for the family name and 3 for the
    // description. Shortcuts work just without focus, so that commas and full stops can be typed
    // into a field.
    if (textFocus_ == 0) {
        if (code == kKeyZ && ctrl) undo();
        else if (code == kKeyY && ctrl) redo();
        else if (code == kKeyComma) turnDirection_ = -1;
        else if (code == kKeyPeriod) turnDirection_ = 1;
        return;
    }
    std::string* target = textFocus_ == 1   ? &edited_.character.firstName
                          : textFocus_ == 2 ? &familyName_
                                            : &edited_.character.description;
    const size_t limit = textFocus_ == 3 ? 512 : 32;
    if (code == kKeyBackspace) morv::eraseLastCharacter(*target);
    else if (code == kKeyReturn) textFocus_ = 0;
    else morv::appendTyped(*target, text, limit);
    // Return has already set textFocus_ to 0 by now, so the target is compared as well.
    if (textFocus_ == 2 || target == &familyName_) setFamilyName(familyName_);
    dirty_ = true;
}

// The family name is stored in every member and in the edited copy, and this keeps them all equal
// to familyName_.
void MorvMode::setFamilyName(const std::string& name) {
    familyName_ = name;
    for (Member& member : family_) member.character.familyName = familyName_;
    if (editedIndex_ >= 0) edited_.character.familyName = familyName_;
}

void MorvMode::keyUp(int code) {
    if (code == kKeyComma || code == kKeyPeriod) turnDirection_ = 0;
}

namespace {
// The right and bottom edges are outside, so a point on the border of two touching rectangles hits
// one of them, not both.
bool inside(const UiRect& r, simd_float2 p) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; }
}  // namespace

void MorvMode::mouseDown(simd_float2 p) {
    // Makes sure the press is tested against buttons that match the current state and window size.
    // The screen built here is thrown away, so dirty_ is set again for refreshScreen to deliver a
    // new one.
    if (dirty_ || windowWidth_ != builtWidth_ || windowHeight_ != builtHeight_) {
        screen(windowWidth_, windowHeight_);
        dirty_ = true;
    }
    // Goes from the back, because what was added later lies on top: the first hit takes the press.
    for (size_t i = buttons_.size(); i-- > 0;) {
        if (!inside(buttons_[i].rect, p)) continue;
        // The handler may rebuild the list: keep what it needs.
        const Button button = buttons_[i];
        if (onPlaySound && !button.sound.empty()) onPlaySound(button.sound);
        button.handler(p);
        dirty_ = true;
        return;
    }
    // A press on a blocker ends here: it neither takes the focus from a text field nor starts a
    // drag.
    for (const UiRect& blocker : blockers_)
        if (inside(blocker, p)) return;
    textFocus_ = 0;
    if (dragArea_ && inside(*dragArea_, p) && editedIndex_ >= 0) {
        dragging_ = true;
        lastMouse_ = p;
    }
}

void MorvMode::mouseMoved(simd_float2 p) {
    if (!dragging_) return;
    turn_ += (p.x - lastMouse_.x) * 0.01f;
    lastMouse_ = p;
}

void MorvMode::mouseUp(simd_float2) {
    dragging_ = false;
    // Stops just what the held button started: 1 is zooming, 2 is turning. A turn begun with a key
    // goes on until keyUp.
    if (holdKind_ == 1) studioCamera_.zoomInput = 0;
    if (holdKind_ == 2) turnDirection_ = 0;
    holdKind_ = 0;
}

// Call this before changing edited_. It drops the oldest snapshot beyond 50, and clears the redo
// list because its states no longer follow from the new edit.
void MorvMode::pushUndo() {
    undoStack_.push_back(edited_);
    if (undoStack_.size() > kUndoLimit) undoStack_.erase(undoStack_.begin());
    redoStack_.clear();
}

void MorvMode::undo() {
    if (undoStack_.empty()) return;
    // The current state must be saved for redo before the next line overwrites it.
    redoStack_.push_back(edited_);
    edited_ = std::move(undoStack_.back());
    undoStack_.pop_back();
    dirty_ = true;
    rebuildPreview();
}

void MorvMode::redo() {
    if (redoStack_.empty()) return;
    undoStack_.push_back(edited_);
    edited_ = std::move(redoStack_.back());
    redoStack_.pop_back();
    dirty_ = true;
    rebuildPreview();
}

void MorvMode::setStep(int n) {
    if (editedIndex_ < 0) return;
    const int previous = step_;
    step_ = std::clamp(n, 0, 5);
    bioOpen_ = false;
    if (textFocus_ == 3) textFocus_ = 0;
    if (step_ != previous) {
        if (step_ == 2) step2Tab_ = 0;
        if (step_ == 3) step3Tab_ = firstCosmeticTab();
        if (step_ == 4) categoryState(categoryIndex_);
    }
    // Steps 1 to 3 show the face close up. step_ and zoomLevel_ must be set before aimCamera,
    // which reads both.
    zoomLevel_ = step_ >= 1 && step_ <= 3 ? 2 : 0;
    if (camera_) {
        camera_->resetPitch();
        camera_->zoomToLevel(zoomLevel_);
    }
    aimCamera(true);
    dirty_ = true;
    if (previous == 4 || step_ == 4) rebuildPreview();
    renderHairThumbnails();
    renderCosmeticThumbnails();
}

void MorvMode::setGender(int gender, bool snapshot) {
    // Tested before the snapshot, so choosing the current gender adds no empty undo step.
    if (static_cast<int>(edited_.character.gender) == gender) return;
    if (snapshot) pushUndo();
    Character& c = edited_.character;
    c.gender = static_cast<uint32_t>(gender);
    // Parts are filtered by age and gender, so the old choices are cleared before new defaults are
    // picked. The archetype is looked up with the new gender and therefore has to follow its
    // assignment.
    c.outfits.clear();
    c.partNames.clear();
    c.face.modifiers.clear();
    c.face.regionArchetypes.clear();
    faceArchetypeFor(c);
    morv::chooseDefaultParts(catalog_, c, 0);
    rebuildModel();
}

void MorvMode::setFitness(int sliderValue, bool snapshot) {
    if (snapshot) pushUndo();
    // The slider has two results: 501 gives 0 and 502 gives 2.
    edited_.character.fitness = sliderValue < 502 ? 0 : 2;
    rebuildModel();
}

// Chooses parts anew as setGender does, but keeps the face modifiers and region archetypes, and
// takes no undo snapshot itself.
void MorvMode::setAge(uint32_t age) {
    Character& c = edited_.character;
    c.age = age;
    c.outfits.clear();
    c.partNames.clear();
    faceArchetypeFor(c);
    morv::chooseDefaultParts(catalog_, c, 0);
    rebuildModel();
}

void MorvMode::setSkin(int tone) {
    Character& c = edited_.character;
    c.skinToneId = static_cast<uint32_t>(std::clamp(tone, 1, 4));
    c.skinToneText.clear();
    // Drops the entry of category 128 so that the one for the old tone does not carry over; the
    // other clothes stay.
    c.outfits.erase(128);
    morv::chooseDefaultParts(catalog_, c, 0);
    rebuildModel();
}

// Fills thumbnails_ with a portrait for each matching part that has neither a cached picture nor
// one from an earlier call. It works on copies, so edited_ is untouched. Outside steps 1 and 2 it
// does nothing.
void MorvMode::renderHairThumbnails() {
    if (editedIndex_ < 0 || (step_ != 1 && step_ != 2) || !thumbnailCache_) return;
    const Character& c = edited_.character;
    for (const BodyPart* part : morv::partsForAgeGender(catalog_, c.age, c.gender, 1)) {
        const std::string family = morv::partFamily(*part);
        if (thumbnailCache_->image(morv::partThumbnailId(*part, c.age, c.gender))) continue;
        // The trailing 2 is the skin tone given to the copy below, so one picture serves whatever
        // tone is being edited.
        const std::string key = morv::lifeStageGenderName(c.age, c.gender) + "|" + family + "|2";
        if (thumbnails_.count(key)) continue;
        Member copy = edited_;
        copy.character.skinToneId = 2;
        copy.character.face.archetype = family;
        copy.character.face.faceStructure.reset();
        copy.character.face.regionArchetypes.clear();
        copy.character.counters[0] = 0;
        for (auto& [category, outfit] : copy.character.outfits) {
            for (auto it = outfit.begin(); it != outfit.end();) {
                // erase returns the next entry, so the iterator advances just when nothing was
                // removed.
                if (lower(it->second).find("hair") != std::string::npos) it = outfit.erase(it);
                else ++it;
            }
        }
        // A failed portrait is not stored, so the next call tries again.
        if (std::shared_ptr<const RgbaImage> image = tryPortrait(copy, 160, 0.62f)) thumbnails_[key] = image;
    }
    dirty_ = true;
}

void MorvMode::aimCamera(bool eased) {
    if (!camera_ || applyStudioCamera(eased)) return;
    const float b = editedIndex_ < 0 ? 1.75f : bodyHeight();
    static constexpr float kFractions[] = {0.5f, 0.78f, 0.95f};
    static constexpr float kDistances[] = {4.8f, 2.6f, 1.45f};
    const int level = std::clamp(zoomLevel_, 0, 2);
    const float d = kFractions[level];
    float e = 0;
    if (editedIndex_ >= 0) {
        const float f = kDistances[level];
        const float w = static_cast<float>(std::max(windowWidth_, 1)), h = static_cast<float>(std::max(windowHeight_, 1));
        // Sideways shift that depends on the window width: at 600 it is 0, and at 1200 by 800 on
        // zoom level 0 it is about -0.96. It is applied below at right angles to the facing
        // direction.
        e = std::tan(15 * kPi / 180) * f * (w / h) * (600 / w - 1);
    }
    const simd_float2 facing = modelFacing();
    float difference = std::atan2(facing.y, facing.x) * 180 / kPi - camera_->heading();
    // Brings the turn into -180 to 180 so that the camera goes the short way: a wanted 90 from a
    // heading of 350 is -260, which becomes 100.
    difference = std::remainder(difference, 360.0f);
    if (difference <= -180) difference += 360;
    if (std::fabs(difference) > 0.01f) camera_->turnBy(difference);
    const simd_float3 position = modelPosition();
    const simd_float4 target{position.x + e * facing.y, position.y - e * facing.x, position.z + d * b, 1};
    if (eased) {
        camera_->queueMove(target);
    } else {
        camera_->setTarget(target);
        camera_->jumpToGoal();
    }
}

// Puts the camera on the studio mark for the current step and age. False means that no studio,
// preset or mark fits, and aimCamera goes on with its own framing.
bool MorvMode::applyStudioCamera(bool eased) {
    if (!studio_ || cameraPresets_.empty() || !camera_) return false;
    std::string presetName, markName;
    if (editedIndex_ < 0) {
        presetName = "MORV_Family";
        markName = "camera_family_0";
    } else {
        const uint32_t age = edited_.character.age;
        // One name builds both keys: age 2 on step 1 gives the preset "MORV_FaceChild" and the
        // mark "camera_face_child".
        const std::string ageName = age == 32 || age == 1 ? "Toddler" : age == 2 ? "Child" : age == 4 ? "Teen" : "Adult";
        if (step_ >= 1 && step_ <= 3) {
            presetName = "MORV_Face" + ageName;
            markName = "camera_face_" + lower(ageName);
        } else {
            presetName = "MORV_Clothes" + ageName;
            markName = "camera_clothes_" + lower(ageName);
        }
    }
    const CameraConfig* preset = findCameraPreset(cameraPresets_, presetName);
    if (!preset) return false;
    const auto mark = studio_->cameras().find(markName);
    if (mark == studio_->cameras().end()) return false;
    const std::string key = presetName + "@" + markName;
    // An eased call for the same view keeps the current pose, so a move under way is not started
    // again. A call without easing sets it anew.
    if (!(key == cameraKey_ && eased)) {
        const LotCamera presetCamera(*preset);
        const simd_float4 eye{mark->second.position.x, mark->second.position.y, mark->second.position.z, 1};
        studioCamera_.setPose(MorvCamera::settingsFrom(presetCamera), eye, mark->second.rotation, !eased);
        cameraKey_ = key;
    }
    const MorvPose pose = studioCamera_.pose();
    FixedView view;
    view.eye = pose.eye;
    view.target = {pose.eye.x + pose.forward.x, pose.eye.y + pose.forward.y, pose.eye.z + pose.forward.z, 1};
    view.up = pose.up;
    view.fov = pose.fov;
    camera_->setFixedView(view);
    return true;
}

simd_float2 MorvMode::modelFacing() const {
    if (!studio_) return {0, 1};
    if (editedIndex_ >= 0 || studio_->familyMarks().empty()) return studio_->podiumFacing();
    const simd_float3 p = modelPosition();
    const auto camera = studio_->cameras().find("camera_family_0");
    if (camera != studio_->cameras().end()) {
        const float dx = camera->second.position.x - p.x, dy = camera->second.position.y - p.y;
        // Avoids dividing by a length near zero when the camera stands right over the model; the
        // first mark's facing is used then.
        if (std::fabs(dx) > 0.01f || std::fabs(dy) > 0.01f) {
            const float length = std::sqrt(dx * dx + dy * dy);
            return {dx / length, dy / length};
        }
    }
    return studio_->familyMarks().front().facing;
}

simd_float3 MorvMode::modelPosition() const {
    if (!studio_) return {0, 0, 0};
    if (editedIndex_ < 0 && !studio_->familyMarks().empty()) {
        // Averages the marks in use, at least one and no more than there are: three members and
        // eight marks give the mean of slots 2, 1 and 3.
        const size_t n = std::max<size_t>(1, std::min(studio_->familyMarks().size(), family_.size()));
        simd_float3 sum{0, 0, 0};
        for (size_t i = 0; i < n; ++i) {
            const simd_float3& m = studio_->familyMarks()[markSlot(i)].position;
            sum = {sum.x + m.x, sum.y + m.y, sum.z + m.z};
        }
        const float k = 1.0f / static_cast<float>(n);
        return {sum.x * k, sum.y * k, sum.z * k};
    }
    return studio_->podiumPosition();
}

// Spreads members over the marks in a fixed order: with four marks, members 0 to 3 take 2, 1, 3
// and 0. The result stays below the number of marks, and is 0 when there are fewer than two.
size_t MorvMode::markSlot(size_t i) const {
    const size_t count = studio_ ? studio_->familyMarks().size() : 0;
    if (count < 2) return 0;
    static constexpr size_t kOrder[] = {2, 1, 3, 0, 5, 6, 4, 7};
    const size_t slot = kOrder[i % 8];
    return slot < count ? slot : i % count;
}

// Height by age code, in the units of the model position; aimCamera takes a fraction of it as the
// height to look at.
float MorvMode::bodyHeight() const {
    switch (edited_.character.age) {
        case 1: return 0.75f;
        case 2: return 1.15f;
        case 4: return 1.6f;
        case 32: return 0.45f;
        default: return 1.75f;
    }
}

std::shared_ptr<const RgbaImage> MorvMode::ensurePortrait(Member& member) {
    // A stored portrait is reused as it is, so it must be reset when the member's look changes. A
    // failed attempt leaves it null and is repeated on the next call.
    if (!member.portrait) member.portrait = tryPortrait(member, 256, 1);
    return member.portrait;
}


}  // namespace qvt
