// The wants and fears strip above the live panels: the selected Tavi's wants (up to four)
// and fears (up to three) as slots with icons, points and tool tips, built of flat
// rectangles, texts and images rather than a UI script.
#pragma once

#include <array>
#include <cstdint>

#include "ui/live/panel_widgets.h"

namespace qvt {

namespace vm {
struct WantInstance;
}

struct WantStripColours {
    std::array<uint8_t, 3> border{58, 68, 158};
    std::array<uint8_t, 3> fill{132, 146, 214};
    std::array<uint8_t, 3> heading{5, 6, 113};
    std::array<uint8_t, 3> slot{36, 44, 116};
    std::array<uint8_t, 3> wantBorder{96, 210, 96};
    std::array<uint8_t, 3> fearBorder{222, 84, 72};
    std::array<uint8_t, 3> wantPoints{10, 90, 10};
    std::array<uint8_t, 3> fearPoints{150, 20, 20};
};

// The strip's top-left at (x, y); its height, 70, or 0 when the Tavi, the want system or
// its wants are missing.
float wantsFearsPanel(PanelContext& context, int16_t taviId, float x, float y, float width);
void drawWantSlot(PanelContext& context, const WantStripColours& colours, const vm::WantInstance* want, float sx,
                  float sy, bool fear);

}  // namespace qvt
