// The character-creation switches of headless runs, the status lines and the mode's camera.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "modes/morv/morv_mode.h"
#include "scene/part_catalog.h"

namespace qvt {
namespace {

constexpr float kPi = 3.14159265358979f;

// Turns an age word into a single-bit age code. The match is case-sensitive and any other word
// falls through to 8, so both "adult" and "Teen" give 8.
uint32_t ageOf(const std::string& name) {
    if (name == "toddler") return 1;
    if (name == "child") return 2;
    if (name == "teen") return 4;
    if (name == "elder") return 16;
    if (name == "baby") return 32;
    return 8;
}

}  // namespace

// Applies the switches strictly from left to right, each acting on the state the earlier ones
// left. Order on the command line therefore matters: a step must be chosen before its tab, and a
// seed set before the child is made. Numbers go through std::stoi, std::stoul and std::stof, which
// throw on text that holds no number; nothing here catches that.
void MorvMode::applyScriptSwitches(const std::vector<std::string>& args) {
    // Each argument is tried as a name with its right neighbour as the value. Switches that ignore
    // their value, such as --morv-new, still need an argument after them, because the last one is
    // never tried as a name. The index moves by one, so that neighbour may itself be a switch.
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        const std::string& name = args[i];
        const std::string& value = args[i + 1];
        if (name == "--morv-random") {
            randomize(static_cast<uint32_t>(std::stoul(value)));
        } else if (name == "--morv-fitness") {
            setFitness(value == "fat" ? 1000 : 500, false);
        } else if (name == "--morv-name") {
            // "Ann,Lee" has its comma at 3 and gives "Ann" and "Lee". Without a comma, find
            // returns npos, substr takes the whole text as the first name and the family name
            // stays as it was.
            const size_t comma = value.find(',');
            edited_.character.firstName = value.substr(0, comma);
            if (comma != std::string::npos) {
                setFamilyName(value.substr(comma + 1));
                edited_.character.familyName = familyName_;
            }
            dirty_ = true;
        } else if (name == "--morv-click") {
            // Only presses, while --click below presses and releases. Both do nothing unless two
            // numbers are read.
            float x = 0, y = 0;
            if (std::sscanf(value.c_str(), "%f,%f", &x, &y) == 2) mouseDown({x, y});
        } else if (name == "--morv-step") {
            // Steps count from 1 on the command line and from 0 in step_; statusLines adds the 1
            // back.
            setStep(std::stoi(value) - 1);
        } else if (name == "--morv-tab") {
            // The meaning depends on the current step: with step_ 2 a value of 9 is clamped to 6,
            // with step_ 3 it goes to setCosmeticTab, and elsewhere no tab changes.
            const int n = std::stoi(value);
            if (step_ == 2) step2Tab_ = std::clamp(n, 0, 6);
            if (step_ == 3) setCosmeticTab(n);
            dirty_ = true;
        } else if (name == "--morv-category") {
            selectCategory(std::stoi(value));
        } else if (name == "--morv-part") {
            partPanel_ = std::clamp(std::stoi(value), 0, 2);
            dirty_ = true;
        } else if (name == "--morv-gender") {
            // Only these four spellings give 2; any other value, "MALE" included, gives 1.
            const bool male = value == "m" || value == "male" || value == "M" || value == "Male";
            setGender(male ? 2 : 1, false);
        } else if (name == "--morv-age") {
            setAge(ageOf(value));
        } else if (name == "--morv-skin") {
            setSkin(std::stoi(value));
        } else if (name == "--morv-bio") {
            setStep(0);
            bioOpen_ = true;
            edited_.character.description = value;
            dirty_ = true;
        } else if (name == "--morv-done") {
            commitMember();
        } else if (name == "--morv-aspiration") {
            // The number becomes one bit: 3 gives 1 << 2 = 4, and 7 gives 64. Ages 1 and 2 accept
            // only 7 and the other ages only 1 to 6; a pair that breaks this is ignored.
            const int n = std::clamp(std::stoi(value), 1, 7);
            const uint32_t age = edited_.character.age;
            if ((age == 1 || age == 2) == (n == 7)) {
                edited_.aspiration = 1 << (n - 1);
                dirty_ = true;
            }
        } else if (name == "--morv-new") {
            newTavi();
        } else if (name == "--morv-accept") {
            acceptFamily();
        } else if (name == "--morv-edit") {
            openTaviPackage(value, -1);
        } else if (name == "--morv-tie") {
            int a = 0, b = 0, c = 0;
            if (std::sscanf(value.c_str(), "%d,%d,%d", &a, &b, &c) == 3) setTie(a, b, c);
            tiesOpen_ = true;
            dirty_ = true;
        } else if (name == "--morv-baby-seed") {
            childSeed_ = static_cast<uint32_t>(std::stoul(value));
        } else if (name == "--morv-baby") {
            childAge_ = value == "child" ? 2 : value == "teen" ? 4 : 1;
            // The first two members of age 8 or 16, in family order, become the parents, and -1
            // stands for nobody. Ages 4, 8, 1, 16 give indexes 1 and 3. With fewer than two such
            // members no child is made.
            parentA_ = parentB_ = -1;
            for (size_t k = 0; k < family_.size(); ++k) {
                const uint32_t age = family_[k].character.age;
                if (age != 8 && age != 16) continue;
                if (parentA_ < 0) parentA_ = static_cast<int>(k);
                else if (parentB_ < 0) parentB_ = static_cast<int>(k);
            }
            if (parentA_ >= 0 && parentB_ >= 0) makeChild();
            dirty_ = true;
        } else if (name == "--morv-zoom") {
            aimCamera(false);
            studioCamera_.setZoom(std::stof(value));
            aimCamera(true);
        } else if (name == "--morv-zoom-hold") {
            // The sign picks the direction and the size the number of updates: -5 runs five
            // updates with input -1. Zero runs none.
            const int n = std::stoi(value);
            aimCamera(false);
            studioCamera_.zoomInput = n < 1 ? -1 : 1;
            for (int k = 0; k < std::abs(n); ++k) studioCamera_.update(33);
            studioCamera_.zoomInput = 0;
            studioCamera_.finish();
            aimCamera(true);
        } else if (name == "--morv-turn") {
            turn_ = std::stof(value) * kPi / 180;
        } else if (name == "--click") {
            float x = 0, y = 0;
            if (std::sscanf(value.c_str(), "%f,%f", &x, &y) == 2) {
                mouseDown({x, y});
                mouseUp({x, y});
            }
        } else if (name == "--morv-type") {
            // A character at a time (its bytes together), so that typed UTF-8 survives
            // the field's check of whole characters.
            for (size_t k = 0; k < value.size();) {
                // Continuation bytes have the top bits 10, so they are taken along with the byte
                // that starts the character: "é" is C3 A9 and goes out as one two-byte key.
                size_t end = k + 1;
                while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) ++end;
                keyDown(-1, value.substr(k, end - k), false);
                k = end;
            }
        }
    }
    if (camera_ && studioCamera_.ready() && camera_->hasFixedView()) {
        studioCamera_.finish();
        applyStudioCamera(false);
    }
}

// The first line is always present, the member's line only while editedIndex_ is not negative,
// then at most eight warnings and last the message, if there is one.
std::vector<std::string> MorvMode::statusLines() const {
    std::vector<std::string> lines;
    std::string first = "morv: catalog " + std::to_string(catalog_.list(morv::part_list::FaceArchetypes).size()) +
                        " archetypes, " + std::to_string(catalog_.list(morv::part_list::FaceModifiers).size()) +
                        " modifiers, " + std::to_string(catalog_.bodyParts().size()) + " parts; family of " +
                        std::to_string(family_.size());
    if (editedIndex_ >= 0) first += ", editing step " + std::to_string(step_ + 1);
    lines.push_back(first);
    if (editedIndex_ >= 0) {
        const Character& c = edited_.character;
        std::string line = "morv: " + (c.firstName.empty() ? std::string("(no name)") : c.firstName) + " " +
                           std::string(lifeStageName(c.age)) + (c.gender == 1 ? " female" : " male") + ", skin s" +
                           std::to_string(c.skinToneId) + ", hair tone " + std::to_string(c.hairToneId) + ", outfit:";
        // Sorting makes the text independent of the order in which the outfit stores its slots.
        // Without an outfit under key 1 the line ends at "outfit:".
        std::vector<std::string> names;
        if (const auto outfit = c.outfits.find(1); outfit != c.outfits.end())
            for (const auto& [slot, part] : outfit->second) names.push_back(part);
        std::sort(names.begin(), names.end());
        for (const std::string& part : names) line += " " + part;
        lines.push_back(line);
    }
    for (size_t i = 0; i < warnings_.size() && i < 8; ++i) lines.push_back("morv: warning: " + warnings_[i]);
    if (!message_.empty()) lines.push_back("morv: " + message_);
    return lines;
}

// The caller owns the camera, and camera_ is a plain pointer to it, valid only while the caller
// keeps the camera alive.
std::unique_ptr<LotCamera> MorvMode::makeCamera() {
    CameraConfig config;
    config.name = "MORV";
    config.mode = "CreateATavi";
    config.defaultZoom = 0;
    config.zoomLevels = {4.8f, 2.6f, 1.45f};
    config.fov = {30};
    config.uncappedAspect = true;
    // One entry for each of the three zoom levels. Equal minimum and maximum leave the pitch no
    // range at any level.
    config.pitchMin = {6, 4, 2};
    config.pitchMax = {6, 4, 2};
    config.clipNear = {0.1f};
    config.clipFar = {200};
    // The heading is the podium's facing in degrees: a facing of (0, 1) gives 90, the same as the
    // fallback without a studio.
    config.headings = {studio_ ? std::atan2(studio_->podiumFacing().y, studio_->podiumFacing().x) * 180 / kPi : 90.0f};
    config.zoomSmoothing = 7;
    config.rotationSmoothing = 8;
    config.params["pivotheightabovefloor"] = 0;
    config.params["defaultminchange"] = 0.01f;
    auto camera = std::make_unique<LotCamera>(std::move(config));
    camera->setBounds({-100, -100}, {100, 100});
    camera_ = camera.get();
    zoomLevel_ = 0;
    aimCamera(false);
    return camera;
}

}  // namespace qvt
