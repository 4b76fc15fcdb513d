// The fill-amount dialog (type 14): an amount between a minimum and a maximum on a gauge
// or by steps, and what it costs.
#include <algorithm>
#include <cmath>

#include "media/ui_text.h"
#include "ui/dialog/dialog_elements.h"
#include "ui/dialog/dialog_window.h"
#include "vm/records/dialog_state.h"

namespace qvt {
namespace {

// Builds the fill dialog's layout from a cached script tree and the dialog's current values;
// nothing is written back to the dialog. Cost and amount strings go into the layout's texts by
// element id, while the script's gauge parts and answer buttons become hit areas in screen pixels.
// The tree is a copy, so the level rectangle added to it does not pile up in the cached script
// when the layout is rebuilt.
constexpr uint32_t kScript = 0x2CB242F8;
constexpr int kFillType = 14;
constexpr uint32_t kGauge = 0xCCB5FD79, kAnswer0 = 0xACB50208, kAnswer1 = 0xACB50200;
constexpr uint32_t kStepDown = 1, kStepUp = 2, kBar = 3;
constexpr int32_t kCostText = 0x4DADF755, kBaseText = 0x4CB613E7, kTotalText = 0x4CB613F8, kAmountText = 0x0CB613B4;

// The prefix is the section sign as two UTF-8 bytes.
std::string money(int64_t amount) { return "\xC2\xA7" + std::to_string(amount); }

}  // namespace

DialogWindow::Layout DialogWindow::fillDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const UiScriptTree* script = dialogScript(kScript);
    if (!script || script->elements.empty() || dialog.type != kFillType) return objectDialog(dialog, width, height);
    const UiElement& top = script->elements.front();
    Layout out = centredLayout(top, width, height);

    const int64_t minimum = dialog.fillParams[0], rate = dialog.fillParams[1], base = dialog.fillParams[2];
    const int64_t maximum = dialog.fillParams[3], chosen = dialog.fillValue;
    // An amount below the minimum counts as nothing filled, so it costs nothing.
    const int64_t filled = std::max<int64_t>(chosen - minimum, 0);
    // Adding 49 before dividing by 50 rounds a part up: 7 filled at rate 10 gives 119 / 50 = 2,
    // not 1. The product is taken in 128 bits because two 64-bit factors can overflow.
    const auto cost = static_cast<int64_t>((static_cast<__int128>(filled) * rate + 49) / 50);
    out.texts[kCostText] = money(cost);
    out.texts[kBaseText] = money(base);
    out.texts[kTotalText] = money(cost + base);
    out.texts[kAmountText] = std::to_string(filled);

    for (UiElement& child : out.root.children) {
        const uint32_t id = child.id();
        const UiArea a = child.area();
        const float gx = out.x0 + static_cast<float>(a.x0), gy = out.y0 + static_cast<float>(a.y0);
        if (id == kGauge) {
            bool bar = false;
            float fill = 0;
            std::array<float, 4> fillArea{};
            for (const UiElement& part : child.children) {
                const uint32_t own = part.id();
                const UiArea p = part.area();
                const HitArea rect{gx + static_cast<float>(p.x0), gy + static_cast<float>(p.y0), gx + static_cast<float>(p.x1),
                                   gy + static_cast<float>(p.y1)};
                if (own == kStepUp || own == kStepDown) {
                    HitArea hit = rect;
                    hit.hit = own == kStepUp ? Hit::Next : Hit::Previous;
                    out.hits.push_back(hit);
                } else if (own == kBar) {
                    // The level shows the whole amount against the maximum, unlike the amount
                    // text, which leaves out the minimum. With minimum 20, maximum 80 and 60
                    // chosen, the text says 40 and a bar 100 high fills 75. A maximum of 0 or less
                    // leaves it empty.
                    const double fraction =
                        maximum > 0 ? std::clamp(static_cast<double>(chosen) / static_cast<double>(maximum), 0.0, 1.0) : 0.0;
                    bar = true;
                    fill = static_cast<float>(std::round(fraction * (static_cast<double>(p.y1) - p.y0)));
                    // Relative to the gauge, unlike the hit areas, and growing upwards from the
                    // bar's bottom edge.
                    fillArea = {static_cast<float>(p.x0) + 3, static_cast<float>(p.y1) - fill, static_cast<float>(p.x1) - 3,
                                static_cast<float>(p.y1)};
                    HitArea hit = rect;
                    hit.hit = Hit::Slider;
                    out.hits.push_back(hit);
                }
            }
            // Added only after the loop, since growing the children inside it would invalidate its
            // iterators.
            if (bar && fill > 0) {
                UiElement level = makeUiWindow("VXWinFlatRect", "IVXWinFlatRect", fillArea[0], fillArea[1], fillArea[2], fillArea[3]);
                level.setAttribute("fillcolor", "(5,6,113)");
                child.children.push_back(std::move(level));
            }
        } else if (id == kAnswer0 || id == kAnswer1) {
            out.hits.push_back({gx, gy, out.x0 + static_cast<float>(a.x1), out.y0 + static_cast<float>(a.y1), Hit::Button,
                                id == kAnswer0 ? 0 : 1});
            // Pushed together with its Button hit to keep the two lists in step; step and slider
            // hits have no entry here.
            out.buttonIds.push_back(static_cast<int32_t>(id));
        }
    }
    return out;
}

}  // namespace qvt
