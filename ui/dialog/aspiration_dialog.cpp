// The aspiration dialog: a row of choice buttons, the chosen aspiration's title and
// description, the rewards the owner gives for it, and the Tavi's masked portrait.
#include <algorithm>
#include <climits>
#include <cmath>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/resource_key.h"
#include "res/string_table.h"
#include "ui/dialog/dialog_elements.h"
#include "ui/dialog/dialog_window.h"
#include "vm/records/dialog_state.h"

namespace qvt {
namespace {

// Builds the aspiration dialog's layout by copying a UI script and then changing areas, visibility
// and ids in the copy. aspirationDialog walks the top-level children and handles each by id; for
// the text panel it sizes the description before layoutAspirationRewards places the reward cells
// beneath it. Texts and images go into maps keyed by element id, so an id changed in the tree has
// to agree with the key used for it. The layout only points at masked images: they belong to the
// window's two caches, maskedIcons_ and maskedPortraits_.
constexpr uint32_t kScript = 0xCC16A49E, kOtherScript = 0xCAFE0045, kRewardCellScript = 0x49065095;
constexpr int kOtherType = 34;
constexpr uint32_t kTextGroup = 0x7F96C284, kTextTable = 145;
constexpr uint32_t kPanel = 0x2000, kTextBox = 0x0DA39A45, kTitle = 0x4D9B8E8F, kDescription = 0xCDA394CA;
constexpr uint32_t kRewards = 0xCDA395BB, kRewardStrip = 0x1006, kAlwaysHidden = 0x300A, kTextBoxBack = 1;
constexpr uint32_t kCaptionLocked = 0x2D9B8E78, kCaptionOpen = 0x2D9B8E7E;
constexpr uint32_t kChoices = 0x0CDC0000;
constexpr uint32_t kPortraitFrame = 0x2D9C8C9E, kPortrait = 0x2D9C8C01;
constexpr uint32_t kAccept = 0xA000;
constexpr size_t kMaxRewards = 10, kRewardsPerRow = 5;

struct AspirationTexts {
    int32_t title;
    int32_t description;
};

// Title and description indices (0-based) of an aspiration; none for another value.
std::optional<AspirationTexts> textsOf(int16_t chosen) {
    // The values are single bits, the same ones the choice buttons produce. A bit without a case,
    // such as 8, or a combination such as 3 gives no texts, and the dialog then hides its text
    // panel.
    switch (static_cast<uint16_t>(chosen)) {
        case 1: return AspirationTexts{12, 5};
        case 2: return AspirationTexts{8, 0};
        case 4: return AspirationTexts{10, 2};
        case 16: return AspirationTexts{9, 1};
        case 32: return AspirationTexts{11, 3};
        case 64: return AspirationTexts{13, 6};
        case 128: return AspirationTexts{39, 41};
        default: return std::nullopt;
    }
}

// Areas are computed in 64 bits because script coordinates may be near the 32-bit limits; clamping
// here keeps the narrowing from wrapping.
int32_t clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void setArea(UiElement& element, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    element.setAttribute("area", formatAreaString(clamped(x0), clamped(y0), clamped(x1), clamped(y1)));
}

void setVisible(UiElement& element, bool visible) { element.setAttribute("winflag_visible", visible ? "yes" : "no"); }

// Pixels are four bytes each, row by row. Nothing is checked: x and y must lie inside the image.
const uint8_t* pixel(const RgbaImage& image, int64_t x, int64_t y) {
    return &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
}

// The picture sampled to the mask's size, its alpha times the mask's.
std::unique_ptr<RgbaImage> maskPicture(const RgbaImage& picture, const RgbaImage& mask) {
    // Starting from a copy of the mask gives the output its size and leaves the mask's alpha in
    // to[3] for the product below.
    auto out = std::make_unique<RgbaImage>(mask);
    for (int32_t row = 0; row < mask.height; ++row)
        for (int32_t col = 0; col < mask.width; ++col) {
            // Nearest sampling: with a picture 100 wide and a mask 50 wide, column 49 reads column
            // 98. The 64-bit product cannot overflow, and the result stays below the picture's
            // width.
            const uint8_t* from = pixel(picture, int64_t{col} * picture.width / mask.width, int64_t{row} * picture.height / mask.height);
            uint8_t* to = &out->pixels[(static_cast<size_t>(row) * static_cast<size_t>(mask.width) + static_cast<size_t>(col)) * 4];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = static_cast<uint8_t>(to[3] * from[3] / 255);
        }
    return out;
}

}  // namespace

// The index is 1-based, so 0 or less means no text; callers add 1 to the 0-based numbers from
// textsOf. A missing string also comes back empty.
std::string DialogWindow::aspirationText(int32_t index) const {
    if (index <= 0 || !resources_) return {};
    return resources_->string({kTextTable, kTextGroup, static_cast<uint32_t>(index - 1)}, uiLanguageCode()).value_or("");
}

// Unlike maskPicture, this also works without a mask: the icon then keeps its own size and alpha.
// With a mask, the output takes the mask's size and the two alphas are multiplied, so 128 and 128
// give 64.
const RgbaImage* DialogWindow::maskedIcon(uint32_t icon, uint32_t mask) {
    if (icon == 0 || !resources_) return nullptr;
    const auto key = std::pair(icon, mask);
    if (const auto cached = maskedIcons_.find(key); cached != maskedIcons_.end()) return cached->second.get();
    const RgbaImage* image = resources_->image(type::IMG, kUiImageGroup, icon);
    const RgbaImage* masking = mask != 0 ? resources_->image(type::IMG, kUiImageGroup, mask) : nullptr;
    if (masking && masking->empty()) masking = nullptr;
    std::unique_ptr<RgbaImage> out;
    if (image && !image->empty()) {
        out = std::make_unique<RgbaImage>();
        out->width = masking ? masking->width : image->width;
        out->height = masking ? masking->height : image->height;
        out->pixels.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4);
        for (int32_t i = 0; i < out->height; ++i)
            for (int32_t j = 0; j < out->width; ++j) {
                const uint8_t* from = pixel(*image, int64_t{j} * image->width / out->width, int64_t{i} * image->height / out->height);
                uint8_t* to = &out->pixels[(static_cast<size_t>(i) * static_cast<size_t>(out->width) + static_cast<size_t>(j)) * 4];
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = masking ? static_cast<uint8_t>(pixel(*masking, j, i)[3] * from[3] / 255) : from[3];
            }
    }
    // A null result is cached too, so an icon that failed to load is not looked up again. The
    // image is on the heap, so its address holds while the map grows.
    return maskedIcons_.emplace(key, std::move(out)).first->second.get();
}

// Moves the rewards panel to the description's lower edge, enlarges the text box to fit, and fills
// the strip with copies of the cell script's first element. It reads the description's area, so
// that must be final before the call.
void DialogWindow::layoutAspirationRewards(Layout& out, UiElement& box, const std::vector<AspirationReward>& rewards) {
    UiElement* rewardsPanel = box.childById(kRewards);
    const UiElement* description = box.childById(kDescription);
    if (!rewardsPanel || !description) return;
    const UiArea r = rewardsPanel->area(), d = description->area(), b = box.area();
    const int64_t shift = int64_t{d.y1} - r.y0;
    setArea(*rewardsPanel, r.x0, d.y1, r.x1, int64_t{r.y1} + shift);
    // If the description ends at 120 and the rewards began at 80, the shift is 40 and a box 200
    // high becomes 240. A negative shift leaves the height at 200.
    const int64_t height = int64_t{b.y1} - b.y0, grown = height + shift, tallest = std::max(height, grown);
    setArea(box, b.x0, b.y0, b.x1, b.y0 + tallest);
    if (UiElement* back = box.childById(kTextBoxBack)) {
        const UiArea a = back->area();
        setArea(*back, a.x0, a.y0, a.x1, a.y0 + tallest);
    }
    UiElement* strip = box.childById(kRewards) ? box.childById(kRewards)->childById(kRewardStrip) : nullptr;
    const UiScriptTree* cellScript = dialogScript(kRewardCellScript);
    // The panel and box have already been moved by now; without rewards only the cells are left
    // out.
    if (!strip || !cellScript || cellScript->elements.empty() || rewards.empty()) return;
    const UiElement& templ = cellScript->elements.front();
    const UiArea t = templ.area();
    const int64_t cw = int64_t{t.x1} - t.x0 + 1, ch = int64_t{t.y1} - t.y0 + 3;
    for (size_t i = 0; i < std::min(rewards.size(), kMaxRewards); ++i) {
        const AspirationReward& reward = rewards[i];
        UiElement cell = templ;
        // For a 40 by 50 template, cw is 41 and ch is 53. Reward 7 falls in column 2 of row 1 and
        // gets the area (83, 56, 123, 106), which keeps the template's size.
        const int64_t u = cw * static_cast<int64_t>(i % kRewardsPerRow), v = ch * static_cast<int64_t>(i / kRewardsPerRow);
        setArea(cell, u + 1, v + 3, u + cw, v + ch);
        // Each cell gets its own id range: cell 3 has base 0xD00300, and its icon child 4 becomes
        // 0xD00304, the key its image is stored under.
        const uint32_t base = (0xD000u | static_cast<uint32_t>(i)) << 8;
        cell.setAttribute("id", hexId(base));
        for (UiElement& child : cell.children) {
            const uint32_t own = child.id();
            switch (own) {
                case 1: setVisible(child, !reward.first); break;
                case 2: setVisible(child, reward.first); break;
                case 3: setVisible(child, reward.second); break;
                case 4: {
                    uint32_t mask = 0;
                    if (const std::string* image = child.attribute("image"))
                        if (const auto key = parseUiHexList(*image, type::IMG)) mask = key->instance;
                    if (const RgbaImage* icon = maskedIcon(reward.icon, mask)) {
                        out.images[static_cast<int32_t>(base + 4)] = icon;
                    } else {
                        setVisible(child, false);
                    }
                    break;
                }
                case 5: {
                    const RgbaImage* badge = reward.badge != 0 && resources_
                                                 ? resources_->image(type::IMG, kUiImageGroup, reward.badge)
                                                 : nullptr;
                    if (badge) {
                        out.images[static_cast<int32_t>(base + 5)] = badge;
                    } else {
                        setVisible(child, false);
                    }
                    break;
                }
                case 6: setVisible(child, false); break;
                default: break;
            }
            child.setAttribute("id", hexId(own | base));
        }
        strip->children.push_back(std::move(cell));
    }
}

DialogWindow::Layout DialogWindow::aspirationDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const UiScriptTree* script = dialogScript(dialog.type == kOtherType ? kOtherScript : kScript);
    // Without a usable script the plain object dialog is shown instead.
    if (!script || script->elements.empty()) return objectDialog(dialog, width, height);
    const UiElement& top = script->elements.front();
    Layout out = centredLayout(top, width, height);

    const std::optional<AspirationTexts> texts = textsOf(dialog.chosenAspiration);
    const int32_t key = static_cast<int32_t>(dialog.serial());
    for (UiElement& child : out.root.children) {
        const uint32_t id = child.id();
        const UiArea a = child.area();
        const HitArea rect{out.x0 + static_cast<float>(a.x0), out.y0 + static_cast<float>(a.y0),
                           out.x0 + static_cast<float>(a.x1), out.y0 + static_cast<float>(a.y1)};
        if (id == kPanel) {
            const int64_t panelWidth = int64_t{a.x1} - a.x0;
            setVisible(child, texts.has_value());
            UiElement* box = child.childById(kTextBox);
            if (box) {
                const UiArea b = box->area();
                // Slides the box sideways until its right edge meets the panel's, with its width
                // unchanged.
                setArea(*box, int64_t{b.x0} + panelWidth - b.x1, b.y0, panelWidth, b.y1);
                for (UiElement& part : box->children) {
                    if (part.id() == kAlwaysHidden) setVisible(part, false);
                    if (part.id() == kRewards && (!texts || !rewardsHook)) setVisible(part, false);
                }
            }
            if (!texts) continue;
            const std::string description = aspirationText(texts->description + 1);
            out.texts[static_cast<int32_t>(kTitle)] = aspirationText(texts->title + 1);
            out.texts[static_cast<int32_t>(kDescription)] = description;
            if (!box) continue;
            const UiElement* title = box->childById(kTitle);
            UiElement* body = box->childById(kDescription);
            if (title && body) {
                const std::string font = body->attributeOr("font", "");
                const UiArea t = title->area(), d = body->area();
                const std::vector<std::string> lines =
                    wrapText(font, description, static_cast<float>(int64_t{d.x1} - d.x0));
                const auto tall = static_cast<int64_t>(std::ceil(lineHeight(font) * static_cast<float>(lines.size())));
                // The description starts right below the title and grows to hold its wrapped lines
                // plus 4 pixels; its lower edge never moves up.
                setArea(*body, d.x0, t.y1, d.x1, std::max<int64_t>(d.y1, int64_t{t.y1} + tall + 4));
            }
            if (rewardsHook) layoutAspirationRewards(out, *box, rewardsHook(dialog.chosenAspiration));
        } else if (id == kCaptionLocked || id == kCaptionOpen) {
            const bool shown = id == kCaptionLocked ? dialog.aspirationFlag : !dialog.aspirationFlag;
            setVisible(child, shown);
            if (shown) out.texts[static_cast<int32_t>(id)] = replaceFirstPercentS(captionText(resources_, child), dialog.enteredText);
        } else if (id >= kChoices && id - kChoices <= 0xFFFF) {
            HitArea hit = rect;
            hit.hit = Hit::Bits;
            // The button's number becomes a bit: id 0x0CDC0001 gives 1 and 0x0CDC0005 gives 16,
            // matching the cases in textsOf.
            hit.value = static_cast<int32_t>(1u << ((id - 1) & 31));
            out.hits.push_back(hit);
        } else if (id == kPortraitFrame && portraitHook) {
            const RgbaImage* picture = portraitHook(0, static_cast<uint16_t>(dialog.aspirationPersonId));
            UiElement* portrait = child.childById(1);
            if (!picture || !portrait) continue;
            const RgbaImage* mask = nullptr;
            if (const std::string* image = portrait->attribute("image"); image && resources_)
                if (const auto k = parseUiHexList(*image, type::IMG)) mask = resources_->image(*k);
            // The masked portrait is made once per dialog serial, so later layouts of that dialog
            // reuse it even if the hook returns another picture. Without a usable mask the plain
            // picture is shown.
            if (!maskedPortraits_.contains(key) && mask && mask->width > 0 && !picture->empty()) {
                maskedPortraits_.emplace(key, maskPicture(*picture, *mask));
            }
            portrait->setAttribute("id", hexId(kPortrait));
            const auto cached = maskedPortraits_.find(key);
            out.images[static_cast<int32_t>(kPortrait)] = cached != maskedPortraits_.end() ? cached->second.get() : picture;
        } else if (id == kAccept) {
            out.hits.push_back(rect);
            out.buttonIds.push_back(static_cast<int32_t>(id));
        }
    }
    return out;
}

}  // namespace qvt
