// MorvMode: character creation. It holds the family being made (at most eight members),
// the member on the editing screen with its undo history, the Tavi bin, the family ties,
// the child being made and the save into a neighborhood or as character packages; it
// composes its screen from the game's MORV UI scripts and answers the scene driver's
// keys, text, clicks and frames. The studio, the step panels, portraits and the preview
// are minimal for now (studio.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "lot/view/lot_camera.h"
#include "lot/view/morv_camera.h"
#include "media/font.h"
#include "media/image.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "modes/morv/studio.h"
#include "res/camera_config.h"
#include "scene/appearance.h"
#include "scene/character.h"
#include "scene/face_meshes.h"
#include "scene/part_catalog.h"
#include "scene/thumbnail_cache.h"

namespace qvt {

class Renderer;
class ResourceIndex;

namespace morv {

// One Tavi of the bin: the group of its AGED (which picks it in the package), its
// life-stage and gender bits, its place in the bin and its thumbnail.
struct TaviBinEntry {
    int32_t key = 0;
    uint32_t instance = 1;  // of the AGED
    int32_t age = 0;
    int32_t gender = 0;
    int32_t sortIndex = 0;
    int32_t thumbnailId = 0;
};

inline constexpr uint32_t kMorvScriptGroup = 0xA99D8A11;
inline constexpr uint32_t kMainScript = 0xCB980E50;
inline constexpr uint32_t kBinWindow = 0xCB980E86;
inline constexpr uint32_t kChildWindow = 0xCB980E87;
inline constexpr uint32_t kTiesWindow = 0x2C054EF0;
inline constexpr uint32_t kRelationWindow = 0x2C054EF3;
inline constexpr size_t kMaxFamily = 8;

// "k<Name>=<value>" captions of the element and all below it.
void uiConstants(const UiScriptElement& element, std::map<std::string, std::string>& out);
// The value as a signed number (0x, leading 0 as in C); the default when missing or no
// number.
int32_t uiConstantInt(const std::map<std::string, std::string>& constants, const std::string& key, int32_t fallback);
// The first "%s" replaced by the value, when the text is longer than one character.
std::string replaceFirstPlaceholder(std::string text, const std::string& value);
// The bin's Tavis of a package, sorted by their sort index (ties in package order). The
// reader's errors pass with the entries read so far in `entries`.
void readTaviBin(DbpfPackage& package, std::vector<TaviBinEntry>& entries);
// The family's photo: 512 by 512, the portraits in one row (fewer than four) or two.
RgbaImage composeFamilyPhoto(const std::vector<std::shared_ptr<const RgbaImage>>& portraits);
// Appends whole UTF-8 characters of `text` (bytes 32 and above but 127) while they fit in
// `limit` bytes. Returns whether anything was appended.
bool appendTyped(std::string& target, const std::string& text, size_t limit);
// Drops the last UTF-8 character.
void eraseLastCharacter(std::string& text);

}  // namespace morv

class MorvMode {
public:
    struct Member {
        Character character;
        std::array<int32_t, 5> personality = {5, 5, 5, 5, 5};
        int32_t aspiration = 0;  // one bit: 1 << (n - 1)
        bool signChosen = false;
        int32_t sign = 1;
        int32_t thumbnailId = 0;
        std::shared_ptr<const RgbaImage> portrait;
        int32_t id = 0;
        std::vector<int32_t> parents;
        std::map<int32_t, int32_t> ties;  // other member's id -> what it is to this one
    };

    struct LayoutContext {
        UiScreen& screen;
        UiDrawnRects& rects;
        const UiScriptElement& root;
        int32_t x0 = 0;
        int32_t y0 = 0;
        const Font* font = nullptr;
        int32_t fontSize = 11;
        std::function<void(float x, float y, float maxWidth, const std::string& text, std::array<float, 4> colour)>
            drawText;
        std::function<void(float x0, float y0, float x1, float y1, std::array<float, 4> colour)> fillRect;
        std::function<void(const UiScriptElement* element, std::function<void(simd_float2)> handler)> bindButton;
    };

    struct Button {
        UiRect rect;
        std::function<void(simd_float2)> handler;
        std::string sound;
    };

    MorvMode(Renderer& renderer, ResourceIndex& resources, std::filesystem::path gameRoot,
             std::vector<std::string> arguments);
    ~MorvMode();
    MorvMode(const MorvMode&) = delete;
    MorvMode& operator=(const MorvMode&) = delete;

    std::function<void(uint32_t)> onFamilySaved;
    std::function<void()> onExit;
    std::function<void(const std::string&)> onPlaySound;

    void update(double t);
    void resize(int width, int height);
    bool refreshScreen(int width, int height, UiScreen& out);
    std::string title() const { return "quolvet - Criar um Tavi"; }
    void keyDown(int keyCode, const std::string& text, bool ctrl);
    void keyUp(int keyCode);
    void mouseDown(simd_float2 p);
    void mouseMoved(simd_float2 p);
    void mouseUp(simd_float2 p);

    void undo();
    void redo();
    void pushUndo();
    void setStep(int n);
    void setGender(int gender, bool snapshot);
    void setFitness(int sliderValue, bool snapshot);
    void newTavi();
    void renderHairThumbnails();
    void aimCamera(bool eased);
    bool applyStudioCamera(bool eased);
    simd_float2 modelFacing() const;
    simd_float3 modelPosition() const;
    size_t markSlot(size_t index) const;
    float bodyHeight() const;

    UiScreen screen(int width, int height);
    bool familyScreen(LayoutContext& context);
    void stepScreen(LayoutContext& context);

    void applyScriptSwitches(const std::vector<std::string>& arguments);
    std::vector<std::string> statusLines() const;
    std::unique_ptr<LotCamera> makeCamera();

    // Family.
    void finishMember() { commitMember(); }
    bool validateMember();
    void showMorvText(int n, int step);
    void commitMember();
    void acceptFamily();
    void startEditing(size_t index);
    void setTie(int first, int second, int kind);
    void makeChild();
    void acceptChild();
    void startChild();
    void toggleBin();
    void loadTaviBin();
    bool openTaviPackage(const std::filesystem::path& path, int64_t key);
    std::shared_ptr<const RgbaImage> memberPicture(const Member& member);
    int32_t nextId() { return ++idCounter_; }

    // The editing step's stand-ins.
    void randomize(uint32_t seed);
    void rebuildModel();
    void rebuildPreview();
    std::shared_ptr<const RgbaImage> renderPortrait(const Member& member, int size, float framing);
    void selectCategory(int index);

    // State read by the scene driver and the tests.
    const std::vector<Member>& family() const { return family_; }
    const Member& edited() const { return edited_; }
    Member& edited() { return edited_; }
    int editedIndex() const { return editedIndex_; }
    int step() const { return step_; }
    int textFocus() const { return textFocus_; }
    const std::string& familyName() const { return familyName_; }
    const std::string& message() const { return message_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    const std::vector<morv::TaviBinEntry>& binEntries() const { return binEntries_; }
    bool binOpen() const { return binOpen_; }
    bool tiesOpen() const { return tiesOpen_; }
    bool childOpen() const { return childOpen_; }
    bool hasChildPreview() const { return childPreview_.has_value(); }
    const std::optional<Member>& childPreview() const { return childPreview_; }
    size_t undoDepth() const { return undoStack_.size(); }
    size_t redoDepth() const { return redoStack_.size(); }
    bool dirty() const { return dirty_; }
    int zoomLevel() const { return zoomLevel_; }
    float turn() const { return turn_; }
    int turnDirection() const { return turnDirection_; }
    const std::filesystem::path& tempFolder() const { return tempFolder_; }
    const morv::PartCatalog& catalog() const { return catalog_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    const morv::Studio* studio() const { return studio_.get(); }
    LotCamera* camera() const { return camera_; }
    void setChildSeed(uint32_t seed) { childSeed_ = seed; }
    void setParents(int a, int b) { parentA_ = a; parentB_ = b; }
    void setChildAge(int age) { childAge_ = age; }
    void setChildGender(int gender) { childGender_ = gender; }
    void setMessage(std::string text) { message_ = std::move(text); dirty_ = true; }
    void setFamilyName(const std::string& name);
    const std::filesystem::path& binPackagePath() const { return binPackagePath_; }

private:
    void layoutBin(LayoutContext& context);
    void layoutTies(LayoutContext& context);
    void layoutChild(LayoutContext& context);
    void zoom(int direction);
    void setAge(uint32_t age);
    void setSkin(int tone);
    void faceArchetypeFor(Character& character) const;
    morv::FaceBuilder& faceBuilder();
    std::shared_ptr<const RgbaImage> ensurePortrait(Member& member);

    // Make a child.
    int parentA_ = -1, parentB_ = -1;
    int childAge_ = 1;
    int childGender_ = 0;
    uint32_t childSeed_ = 0;
    std::optional<Member> childPreview_;
    bool childOpen_ = false;
    // Ties.
    int tieFirst_ = -1, tieSecond_ = -1, tieKind_ = -1;
    bool tiesOpen_ = false;

    Renderer& renderer_;
    ResourceIndex& resources_;
    std::filesystem::path gameRoot_;
    std::vector<std::string> arguments_;
    std::filesystem::path dataRoot_;
    morv::PartCatalog catalog_;
    std::unique_ptr<morv::PartCatalogView> catalogView_;
    std::unique_ptr<UiResources> uiResources_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<morv::ThumbnailCache> thumbnailCache_;
    std::unique_ptr<morv::FaceBuilder> faceBuilder_;
    std::unique_ptr<morv::Studio> studio_;
    std::map<uint32_t, UiScriptElement> uiScripts_;
    LotCamera* camera_ = nullptr;
    std::unique_ptr<LotCamera> ownedCamera_;
    MorvCamera studioCamera_;
    std::vector<CameraConfig> cameraPresets_;
    std::string cameraKey_;
    std::map<std::string, std::shared_ptr<const RgbaImage>> thumbnails_;
    std::map<std::string, std::shared_ptr<const RgbaImage>> textImages_;  // drawn labels by text, width, colour

    std::vector<Member> family_;
    std::string familyName_;
    Member edited_;
    int editedIndex_ = -1;
    std::vector<Member> undoStack_, redoStack_;
    int step_ = 0;
    int step2Tab_ = 0, step3Tab_ = 0, categoryIndex_ = 0;
    int partPanel_ = 0;
    bool partPanelFlag_ = true;
    bool bioOpen_ = false;
    int textFocus_ = 0;
    std::string message_;
    int turnDirection_ = 0;
    int holdKind_ = 0;
    bool dragging_ = false;
    simd_float2 lastMouse_{};
    float turn_ = 0;
    double lastTime_ = 0;
    int zoomLevel_ = 0;
    std::filesystem::path tempFolder_;
    std::vector<std::string> warnings_;
    std::vector<Button> buttons_;
    std::vector<UiRect> blockers_;
    std::optional<UiRect> dragArea_;
    std::vector<UiRect> uiRects_;
    int windowWidth_ = 1024, windowHeight_ = 768;
    int builtWidth_ = 0, builtHeight_ = 0;
    bool dirty_ = true;
    int32_t idCounter_ = 0;

    // Bin.
    bool binOpen_ = false;
    bool binLoaded_ = false;
    std::vector<morv::TaviBinEntry> binEntries_;
    int binSelection_ = -1;
    int binAgeFilter_ = 0;
    int binGenderFilter_ = 0;
    std::map<std::string, int> gridPages_;
    std::filesystem::path binPackagePath_;
};

}  // namespace qvt
