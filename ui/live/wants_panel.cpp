/*
 * Draws the strip from the VM's current state on each call and keeps nothing between calls.
 * wantsFearsPanel finds the person's wants, paints the backdrop, packs the filled entries of both
 * lists to the left and hands them one by one to drawWantSlot. That function paints in layers,
 * frame, fill, icons and points, and ends with the tool tip. The portrait, tool tip and panel area
 * callbacks of the context are optional and are tested before use.
 */
#include "ui/live/wants_panel.h"

#include <cstdio>

#include "vm/interaction/want_system.h"
#include "vm/vm.h"

namespace qvt {

namespace {
// The sign is kept for gains too: 500 gives "+500" and 0 gives "+0". The longest int32_t takes 11
// characters and the terminator, so 16 are enough.
std::string pointsText(int32_t points) {
    char text[16];
    std::snprintf(text, sizeof text, "%+d", points);
    return text;
}
}  // namespace

void drawWantSlot(PanelContext& context, const WantStripColours& colours, const vm::WantInstance* want, float sx,
                  float sy, bool fear) {
    const float c = sx + 34, d = sy + 34;
    // The larger rectangle goes first; the slot's fill then covers all but a rim of 2. An empty
    // slot gets the neutral border and ends after the fill.
    drawFlatRect(context, sx - 2, sy - 2, c + 2, d + 2,
                 want ? (fear ? colours.fearBorder : colours.wantBorder) : colours.border);
    drawFlatRect(context, sx, sy, c, d, colours.slot);
    if (!want || !context.vm) return;

    vm::VM& vm = *context.vm;
    const vm::WantSystem* system = vm.wantSystem();
    const wants::Library* library = system && system->library ? system->library.get() : nullptr;
    const wants::WantDefinition* definition = library ? library->definition(want->wantId) : nullptr;

    const RgbaImage* main = nullptr;
    const RgbaImage* corner = nullptr;
    // A portrait takes the main place and moves the want's own icon to the corner. Without one,
    // the icon is chosen by the branch below.
    if (want->subjectType == 1 && want->subject != 0 && context.portraitOf)
        main = context.portraitOf(static_cast<int16_t>(want->subject));
    if (main) {
        if (definition) corner = context.uiIcon(definition->primaryIcon);
    } else {
        // For this type the subject is itself an id in the want library, and that entry's icon is
        // shown. Failing that, the want's secondary icon serves, or its primary one when the
        // secondary is 0.
        if (want->subjectType == 3 && library)
            if (const auto* entry = library->definition(want->subject)) main = context.uiIcon(entry->primaryIcon);
        if (!main && definition)
            main = context.uiIcon(definition->secondaryIcon != 0 ? definition->secondaryIcon : definition->primaryIcon);
    }
    context.drawImage(main, sx + 1, sy + 1, c - 1, d - 1);
    context.drawImage(corner, c - 16, d - 16, c + 1, d + 1);

    const std::string points = pointsText(want->score);
    // The text box is wider than the slot but shares its centre: sx - 6 + 46 / 2 is sx + 17, half
    // of 34.
    drawPanelText(context, sx - 6, d + 2, 46, 12, points, fear ? colours.fearPoints : colours.wantPoints, "center");

    if (context.setTooltip) {
        std::string text = definition && library ? library->wantText(*definition, 0) : std::string();
        text = vm::expandWantText(vm, *want, text);
        text += "|";
        text += fear ? "Medo: " : "Desejo: ";
        text += points + " pontos de aspiração";
        if (definition && library) {
            const std::string more = library->wantText(*definition, 3);
            if (!more.empty()) text += "\n" + more;
        }
        context.setTooltip({sx - 2, sy - 2, c + 2, d + 2}, text);
    }
}

float wantsFearsPanel(PanelContext& context, int16_t taviId, float x, float y, float width) {
    if (!context.vm) return 0;
    vm::VM& vm = *context.vm;
    const vm::Object* tavi = vm.objectById(taviId);
    if (!tavi || !tavi->isPerson() || !vm.wantSystem()) return 0;
    // The wants are looked up by this value from the person data, not by the object id passed in.
    const int16_t neighborId = tavi->person->data[31];
    const vm::PersonWants* wants = vm.personWants(neighborId);
    if (!wants) return 0;

    const WantStripColours colours;
    const float f = x + width - 124;
    drawFlatRect(context, x, y, x + width, y + 70, colours.border);
    drawFlatRect(context, x + 2, y + 2, x + width - 2, y + 68, colours.fill);
    if (context.addPanelArea) context.addPanelArea({x, y, x + width, y + 70});
    drawPanelText(context, x + 8, y + 3, 120, 14, "Desejos", colours.heading, "lefttop");
    drawPanelText(context, f, y + 3, 120, 14, "Medos", colours.heading, "lefttop");
    // x + 10 + 154 is the right edge of the fourth want slot, so the line stands midway between
    // the groups: at width 400, f is x + 276 and m is x + 220.
    const float m = (x + 10 + 154 + f) / 2;
    drawFlatRect(context, m, y + 8, m + 1, y + 62, colours.border);

    // The i-th filled slot, in slot order.
    std::vector<const vm::WantInstance*> held, feared;
    for (const auto& want : wants->wants)
        if (want) held.push_back(want.get());
    for (const auto& fear : wants->fears)
        if (fear) feared.push_back(fear.get());
    // Four slots are drawn however few are filled. Wants in slots 0 and 2 appear at places 0 and
    // 1.
    for (size_t i = 0; i < 4; ++i)
        drawWantSlot(context, colours, i < held.size() ? held[i] : nullptr, x + 10 + 40 * static_cast<float>(i), y + 17,
                     false);
    for (size_t i = 0; i < 3; ++i)
        drawWantSlot(context, colours, i < feared.size() ? feared[i] : nullptr, f + 40 * static_cast<float>(i), y + 17,
                     true);
    return 70;
}

}  // namespace qvt
