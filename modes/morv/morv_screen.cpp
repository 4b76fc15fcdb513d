// The MORV screen: the game's main MORV script laid out at the bottom of the window, its
// buttons bound to the mode, then the family view or the editing panels over it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "media/ui_text.h"
#include "modes/morv/morv_mode.h"
#include "res/string_table.h"

namespace qvt {
namespace morv {

// Gathers captions of the form kName=value from the element and its whole subtree, parent before
// children. The split is at the first '=', so "kHairGridNumRows=3" gives the key
// "kHairGridNumRows" and the value "3". emplace keeps the value met first, so a repeated name
// deeper in the tree does not override it.
void uiConstants(const UiScriptElement& element, std::map<std::string, std::string>& out) {
    if (const std::string* caption = element.attribute("caption")) {
        const size_t equals = caption->find('=');
        // The length test comes before the look at the first character, so an empty caption is
        // never indexed.
        if (caption->size() > 1 && (*caption)[0] == 'k' && equals != std::string::npos)
            out.emplace(caption->substr(0, equals), caption->substr(equals + 1));
    }
    for (const UiScriptElement& child : element.children) uiConstants(child, out);
}

int32_t uiConstantInt(const std::map<std::string, std::string>& constants, const std::string& key, int32_t fallback) {
    const auto it = constants.find(key);
    if (it == constants.end() || it->second.empty()) return fallback;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise make a good number look bad.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the script write decimal or hex: "12" is 12 and "0x10" is 16, while a leading
    // zero means octal, so "010" is 8.
    const long long value = std::strtoll(it->second.c_str(), &end, 0);
    // No digits at all, or a number outside int32_t, gives the fallback. Text after the digits is
    // ignored: "3px" reads as 3.
    if (end == it->second.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int32_t>(value);
}

// Fills the first "%s" and no other, so text with two of them takes two calls. The value goes in
// as it is, and text without the marker comes back unchanged.
std::string replaceFirstPlaceholder(std::string text, const std::string& value) {
    const size_t at = text.find("%s");
    if (text.size() > 1 && at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Keeps the root's size and drops its position. A root with no usable width or height counts as
// 1024 by 768, so callers can rely on positive sizes.
UiArea scriptFrame(const UiScriptElement& root) {
    const UiArea a = root.area();
    return a.width() > 0 && a.height() > 0 ? UiArea{0, 0, a.width(), a.height()} : UiArea{0, 0, 1024, 768};
}

// Moves the message by half of what the script's width differs from 1024, which keeps its distance
// from the script's centre: 200 for a width of 1024, 328 for 1280.
float messageLeft(const UiScriptElement& root) { return 200 + static_cast<float>(scriptFrame(root).width() - 1024) / 2; }

// The caller's fallback is used when the attribute is missing, when it does not parse, and when
// the string is absent or empty in the current language.
std::string captionText(const UiResources& resources, const UiScriptElement& element, const std::string& fallback) {
    if (const std::string* ref = element.attribute("captionres"))
        if (const std::optional<UiStringRef> key = parseCaptionRef(*ref))
            if (std::optional<std::string> text = resources.string(*key, uiLanguageCode()); text && !text->empty())
                return *text;
    return fallback;
}

}  // namespace morv

namespace {

constexpr uint32_t kStepPanel = 0x8C6B1CA2;
constexpr uint32_t kAlwaysHidden = 0x4BDEFFAB;
constexpr uint32_t kFirstNameField = 0x2CB7B3D6;
constexpr uint32_t kFamilyNameField = 0x6C6AE0BD;
// The first of six consecutive ids: the button of step i is this plus i, with i from 0 to 5.
constexpr uint32_t kStepButtons = 0x8C6B0000;
constexpr uint32_t kDragArea = 0x4D097B6D;
constexpr uint32_t kBlockers[] = {0x0C327D9F, 0x6CB7EA1A};

// Every element's first id in the order findById walks, no deeper than it goes.
void indexElements(const UiScriptElement& element, size_t depth, std::unordered_map<uint32_t, const UiScriptElement*>& index) {
    // emplace leaves an id that is already present alone, so of two elements sharing an id the one
    // met first wins.
    index.emplace(element.id(), &element);
    if (depth >= kMaxUiScriptDepth) return;
    for (const UiScriptElement& child : element.children) indexElements(child, depth + 1, index);
}

std::array<uint8_t, 4> bytesOf(std::array<float, 4> c) {
    std::array<uint8_t, 4> out{};
    for (size_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255));
    return out;
}

}  // namespace

// Rebuilds the whole screen for one window size. The click areas of the last build are dropped
// first because they belong to the old layout. Then come the main script, the family view or the
// message, and last the step panel when a member is being edited. Without the main script the
// result is an empty screen with no buttons.
UiScreen MorvMode::screen(int width, int height) {
    UiScreen out;
    out.width = width;
    out.height = height;
    builtWidth_ = width;
    builtHeight_ = height;
    buttons_.clear();
    blockers_.clear();
    dragArea_.reset();
    uiRects_.clear();
    // Cleared before the build, not after, so that a change flagged while building still asks for
    // another one.
    dirty_ = false;
    const auto main = uiScripts_.find(morv::kMainScript);
    if (main == uiScripts_.end()) return out;
    const UiScriptElement& root = main->second;
    const FontStyle* style = fonts_->style("MORVText");
    if (!style) style = fonts_->style("GenBodyMedium");
    const Font* font = fonts_->fontFor(style);
    // The script stands on the window's foot: the game's is 1024 by 768, whose top rows a
    // 720-row window leaves out.
    const int32_t y0 = height - morv::scriptFrame(root).height();

    // Filled by buildUiWindows with where elements were drawn. The drag area, the blockers and the
    // buttons below are read from it, and an element without a rectangle gets none of them.
    UiDrawnRects rects;
    UiWidgetOverrides options;
    options.textCache = &uiTexts_;
    options.drawn = &rects;
    // A negative index means that no member is open for editing.
    const bool editing = editedIndex_ >= 0;
    if (const UiScriptElement* panel = findElement(root, kStepPanel)) (editing ? options.shown : options.hidden).insert(panel);
    if (const UiScriptElement* e = findElement(root, kAlwaysHidden)) options.hidden.insert(e);
    if (const UiScriptElement* field = findElement(root, kFirstNameField)) {
        options.texts[field] = edited_.character.firstName.empty() ? field->caption(*uiResources_) : edited_.character.firstName;
    }
    // The name is drawn by the box's first child. The "|" caret appears while the field has focus
    // and holds text; with an empty name the child keeps its own text.
    if (const UiScriptElement* box = findElement(root, kFamilyNameField); box && !box->children.empty()) {
        if (textFocus_ == 2 && !familyName_.empty()) options.texts[&box->children.front()] = familyName_ + "|";
        else if (!familyName_.empty()) options.texts[&box->children.front()] = familyName_;
    }
    if (editing) {
        if (const UiScriptElement* button = findElement(root, kStepButtons + static_cast<uint32_t>(step_)))
            options.states[button] = kUiStateSelected;
    }
    // The overrides have to be complete before this call, and the rectangles are there to be read
    // after it.
    buildUiWindows(root, 0, y0, *uiResources_, *fonts_, out, &options);
    if (const UiRect* r = rects.find(findElement(root, kDragArea))) dragArea_ = *r;
    for (const uint32_t id : kBlockers)
        if (const UiRect* r = rects.find(findElement(root, id))) blockers_.push_back(*r);

    // The context and its helpers refer to locals of this call, so they must not be kept after it
    // returns. The button handlers do outlive it, which is why they capture this and plain values
    // and no local by reference.
    LayoutContext context{out, rects, root, 0, y0, font, 11, {}, {}, {}};
    context.drawText = [this, &out, font](float x, float y, float maxWidth, const std::string& text,
                                          std::array<float, 4> colour) {
        if (!font || text.empty()) return;
        const std::array<uint8_t, 4> rgba = bytesOf(colour);
        // The same labels come back with every screen: each is drawn once.
        std::string key = text;
        // The zero byte keeps the text apart from the width: without it "A1" at width 20 and "A"
        // at width 120 would both begin "A120".
        key.push_back('\0');
        key += std::to_string(static_cast<int>(maxWidth));
        key.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
        // A new label arriving with more than 512 entries held empties the cache. Images already
        // placed on this screen survive, because out.images shares their ownership while out.items
        // holds bare pointers.
        if (textImages_.size() > 512 && !textImages_.count(key)) textImages_.clear();
        std::shared_ptr<const RgbaImage>& image = textImages_[key];
        if (!image) {
            std::u32string run = utf8ToUtf32(text);
            try {
                TextMetrics m = measureText(*font, run, 11);
                // Cuts characters off the end until the text fits. The last one stays even if it
                // is too wide, so the image is never without text.
                while (run.size() > 1 && static_cast<float>(m.width) > maxWidth) {
                    run.pop_back();
                    m = measureText(*font, run, 11);
                }
                RgbaImage drawn;
                // The two extra pixels leave a one-pixel margin on both sides, which is why the
                // text is drawn from x 1 with its baseline at ascent + 1.
                drawn.width = m.width + 2;
                drawn.height = m.ascent + m.descent + 2;
                drawn.pixels.assign(static_cast<size_t>(drawn.width) * static_cast<size_t>(drawn.height) * 4, 0);
                qvt::drawText(drawn, *font, run, 1, m.ascent + 1, 11, rgba);
                image = std::make_shared<const RgbaImage>(std::move(drawn));
            } catch (const std::exception&) {
                // A face that cannot draw at this size leaves the text out.
                textImages_.erase(key);
                return;
            }
        }
        const std::shared_ptr<const RgbaImage> shown = textImages_[key];
        out.images.push_back(shown);
        // Whole pixels keep the image's texels lined up with the screen's, so small text is not
        // blurred: x 10.4 is drawn at 10.
        const float px = std::round(x), py = std::round(y);
        out.items.push_back({shown.get(), px, py, px + static_cast<float>(shown->width), py + static_cast<float>(shown->height),
                             0, 0, 1, 1, 1, 1, 1, 1});
        ++out.textImages;
    };
    context.fillRect = [&out](float x0, float y0r, float x1, float y1, std::array<float, 4> colour) {
        out.items.push_back({nullptr, x0, y0r, x1, y1, 0, 0, 1, 1, colour[0], colour[1], colour[2], colour[3]});
    };
    context.bindButton = [this, &rects](const UiScriptElement* element, std::function<void(simd_float2)> handler) {
        if (!element) return;
        const UiRect* r = rects.find(element);
        if (!r) return;
        buttons_.push_back({*r, std::move(handler), uiSoundNameOf(*element, "btnclicksnd")});
    };

    if (editing) {
        for (uint32_t i = 0; i < 6; ++i)
            context.bindButton(findElement(root, kStepButtons + i), [this, i](simd_float2) {
                setStep(static_cast<int>(i));
                std::printf("quolvet: morv: step %d\n", step_ + 1);
                std::fflush(stdout);
            });
        context.bindButton(findElement(root, 0xEC6B2109), [this](simd_float2) { commitMember(); });
        // Leaves the editor without calling commitMember, unlike the button bound just above.
        context.bindButton(findElement(root, 0xED012A1C), [this](simd_float2) {
            editedIndex_ = -1;
            rebuildPreview();
        });
        context.bindButton(findElement(root, 0x8D24D87A), [this](simd_float2) { undo(); });
        context.bindButton(findElement(root, 0x8D24D88D), [this](simd_float2) { redo(); });
        context.bindButton(findElement(root, kFirstNameField), [this](simd_float2) { textFocus_ = 1; });
    }
    context.bindButton(findElement(root, 290), [this](simd_float2) { acceptFamily(); });
    // An open member is committed before the view changes. The child view is closed and a
    // half-made tie choice is forgotten, whether the ties view is being opened or closed.
    context.bindButton(findElement(root, 0xCCB70001), [this](simd_float2) {
        if (editedIndex_ >= 0) commitMember();
        childOpen_ = false;
        childPreview_.reset();
        tiesOpen_ = !tiesOpen_;
        tieFirst_ = tieSecond_ = tieKind_ = -1;
    });
    context.bindButton(findElement(root, 261), [this](simd_float2) {
        if (onExit) onExit();
        else message_ = "Sair do MORV";
    });
    context.bindButton(findElement(root, 0x2D486AC2), [this](simd_float2) { zoom(1); });
    context.bindButton(findElement(root, 0x2D486ACD), [this](simd_float2) { zoom(-1); });
    // The two turning buttons differ in direction alone. Their hold kind is 2, where zoom uses 1.
    context.bindButton(findElement(root, 0x2CAFB772), [this](simd_float2) {
        turnDirection_ = -1;
        holdKind_ = 2;
    });
    context.bindButton(findElement(root, 0x4CAFB7AA), [this](simd_float2) {
        turnDirection_ = 1;
        holdKind_ = 2;
    });
    context.bindButton(findElement(root, kFamilyNameField), [this](simd_float2) { textFocus_ = 2; });

    // familyScreen runs first in any case; the message is laid out when it returns false and there
    // is text to show.
    if (!familyScreen(context) && !message_.empty()) {
        // Kept inside a window shorter than the script, where the script's top is cut off.
        const float top = static_cast<float>(std::max(y0, 0));
        const float left = morv::messageLeft(root);
        context.fillRect(left, top + 8, left + 620, top + 30, {0.1f, 0.1f, 0.3f, 0.75f});
        context.drawText(left + 6, top + 11, 600, message_, {1, 1, 1, 1});
    }
    // Comes last so that the panel's quads are added after the main script's and lie over them.
    if (editedIndex_ >= 0) stepScreen(context);
    return out;
}

// The first lookup under a root indexes its whole tree, and later ones reuse that index. It is
// keyed by the root's address and holds pointers into the tree, so a script must not be moved or
// altered once it has been searched.
const UiScriptElement* MorvMode::findElement(const UiScriptElement& root, uint32_t id) const {
    const auto [index, fresh] = elementIndex_.try_emplace(&root);
    if (fresh) indexElements(root, 0, index->second);
    const auto it = index->second.find(id);
    return it == index->second.end() ? nullptr : it->second;
}

// Without a fixed view, one press moves the level by one within 0 to 2 and aims the camera again.
// With a fixed view the press is handed to the studio camera as held input instead.
void MorvMode::zoom(int direction) {
    if (!camera_ || !camera_->hasFixedView()) {
        zoomLevel_ = std::clamp(zoomLevel_ + direction, 0, 2);
        if (camera_) camera_->zoomBy(direction);
        aimCamera(true);
    } else {
        studioCamera_.zoomInput = direction;
        holdKind_ = 1;
    }
}

}  // namespace qvt
