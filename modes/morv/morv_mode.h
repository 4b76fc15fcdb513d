// MorvMode: character creation. It holds the family being made (at most eight members),
// the member on the editing screen with its undo history, the Tavi bin, the family ties,
// the child being made and the save into a neighborhood or as character packages; it
// composes its screen from the game's MORV UI scripts and answers the scene driver's
// keys, text, clicks and frames; the editing steps are in morv_steps.cpp with their grids
// and choosers, the preview and portraits in morv_preview.cpp. The studio is minimal for
// now (studio.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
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
class TaviActor;
class TaviBody;
struct Animation;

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
// The text of the UI tables (in the UI language) that the element's "captionres" names,
// else the fallback.
std::string captionText(const UiResources& resources, const UiScriptElement& element, const std::string& fallback);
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
// The first of the age code's idles that loads (the UI pose, then the breathing loops);
// none, reported once under "MORV idle", when none does.
std::shared_ptr<const Animation> loadIdleAnimation(TaviBody& body, const ResourceIndex& resources,
                                                   const std::string& ageCode, bool male);
// A part name as the choosers label it: no "uuface_" prefix, no two-letter age code with
// its "hair", "body", "top", "bottom" or "arch", blanks for '_'.
std::string displayName(const std::string& name);
// The main script's frame: its root's area, 1024 by 768 (the game's) when it names none.
UiArea scriptFrame(const UiScriptElement& root);
// The left of the message line, 620 wide: 200 in the game's 1024-wide frame, centred alike
// in a wider one.
float messageLeft(const UiScriptElement& root);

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

    // A cell of a chooser grid: an image, a text or (slider not NaN) a slider in 0..1.
    struct GridItem {
        std::string label;
        bool selected = false;
        std::shared_ptr<const RgbaImage> image;
        std::function<void()> onClick;
        float slider = std::numeric_limits<float>::quiet_NaN();
        std::function<void(float)> onSlide;
        std::shared_ptr<const RgbaImage> lowImage, highImage;  // the slider's end buttons
    };
    // A paged grid laid over an element of a step window; its page lives in the mode by name.
    struct Grid {
        const UiScriptElement* cells = nullptr;
        std::string name;
        int32_t columns = 1, rows = 1;
        std::vector<GridItem> items;
        const UiScriptElement* previous = nullptr;
        const UiScriptElement* next = nullptr;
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
    // root.findById(id) for the trees of uiScripts_, which never change once read: each
    // tree is walked once.
    const UiScriptElement* findElement(const UiScriptElement& root, uint32_t id) const;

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

    // Chooser grids: a grid over the cells element below `under` (null without one), laid
    // out and drawn over the rectangles its window was built with.
    static std::optional<Grid> makeGrid(const UiScriptElement* under, std::string name, int32_t columns, int32_t rows,
                                        std::vector<GridItem> items, uint32_t cellsId = 0x4011,
                                        uint32_t previousId = 0x4008, uint32_t nextId = 0x4009);
    void layoutGrid(LayoutContext& context, const UiDrawnRects& rects, const Grid& grid);
    // The face-modifier sliders of one group for the edited member.
    std::vector<GridItem> modifierItems(uint32_t group);
    int gridPage(const std::string& name) const;
    // The choosers' lists for the edited member.
    std::vector<GridItem> headItems(const std::string& regionKey, const std::string& suffix);
    std::vector<GridItem> hairItems();
    std::vector<GridItem> eyeItems();
    std::vector<GridItem> cosmeticItems(uint32_t subtype, int bin, bool none);
    std::vector<GridItem> accessoryItems(uint32_t subtype, int bin, bool none);
    std::vector<GridItem> clothesItems(uint32_t category, uint32_t piece);
    void chooseClothes(uint32_t piece, uint32_t category, const std::string& name);
    bool cosmeticTabAvailable(int tab) const;
    // Portraits of the member wearing each part of the cosmetic tab that has no game
    // thumbnail, kept under "cosmetic|<life stage and gender>|<family>".
    void renderCosmeticThumbnails();
    bool clothesTabAvailable(uint32_t category) const;
    void chooseLifeStage(uint32_t age);
    void chooseHairTone(uint32_t tone);
    // The zodiac sign the personality panel shows.
    int displayedSign() const;
    // The first cosmetic tab with anything to offer (tab 0 when none has).
    int firstCosmeticTab() const;
    int faceTab() const { return step2Tab_; }
    int cosmeticTab() const { return step3Tab_; }
    int categoryIndex() const { return categoryIndex_; }
    int piece() const { return partPanel_; }
    bool pieceChoice() const { return partPanelFlag_; }
    void setFaceTab(int tab) { step2Tab_ = std::clamp(tab, 0, 6); dirty_ = true; }
    void setCosmeticTab(int tab) {
        step3Tab_ = std::clamp(tab, 0, 5);
        dirty_ = true;
        renderCosmeticThumbnails();
    }
    // The hair tone's family text (tone 5 for elders).
    std::string toneText() const;
    // The change notice of every edit: the screen, the preview and the hair thumbnails.
    void memberChanged();

    // The preview and the portraits.
    void randomize(uint32_t seed);
    void rebuildModel();
    void rebuildPreview();
    // Throws what the export and the body builder throw.
    std::shared_ptr<const RgbaImage> renderPortrait(const Member& member, int size, float scale);
    // renderPortrait, a failure taken as no picture (reported once under "MORV: portrait").
    std::shared_ptr<const RgbaImage> tryPortrait(const Member& member, int size, float scale);
    size_t previewCount() const;
    std::vector<int> previewInstances() const;
    // Where the shown bodies stand and which way they face (radians), in order.
    std::vector<std::pair<simd_float3, float>> previewPlacements() const;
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
    std::shared_ptr<const RgbaImage> partThumbnail(const BodyPart& part);
    std::shared_ptr<const RgbaImage> renderedThumbnail(const std::string& key) const;
    std::string cosmeticThumbnailKey(const std::string& family) const;
    std::vector<const BodyPart*> cosmeticParts(uint32_t subtype, int bin) const;
    std::vector<const BodyPart*> accessoryParts(uint32_t subtype, int bin) const;
    std::vector<GridItem> mergedBeardItems();
    // The clothes tab's category with its piece and piece choice.
    void categoryState(int index);
    void personalityPanel(LayoutContext& context, const UiScriptElement& window, UiWidgetOverrides& options,
                          std::vector<std::pair<const UiScriptElement*, std::function<void(simd_float2)>>>& handlers);
    void traitBars(const UiScriptElement& window, const UiDrawnRects& rects);
    void removeWorn(std::vector<std::string>& list, size_t catalogList, uint32_t subtype, int bin) const;

    struct PreviewModel {
        PreviewModel();
        PreviewModel(PreviewModel&&) noexcept;
        PreviewModel& operator=(PreviewModel&&) noexcept;
        ~PreviewModel();
        std::unique_ptr<TaviActor> actor;  // null: the instance is kept, showing nothing
        int instance = -1;
    };
    std::unique_ptr<TaviActor> buildActor(const Character& character, const std::string& stem, uint32_t category,
                                          double idleTime, std::vector<std::string>* warnings);
    uint32_t previewCategory() const;
    int emptyModel();
    void updatePreview(double t);
    std::vector<PreviewModel> models_;
    int portraitInstance_ = -1;
    int emptyModel_ = -1;
    uint32_t tempCounter_ = 0;
    uint32_t randomSeed_ = 0;
    bool seeded_ = false;
    bool suppressRefresh_ = false;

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
    UiTextCache uiTexts_;  // the scripts' captions, drawn once while unchanged
    mutable std::unordered_map<const UiScriptElement*, std::unordered_map<uint32_t, const UiScriptElement*>> elementIndex_;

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
