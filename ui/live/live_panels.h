// The live-mode information panels of the selected Tavi: relationships, career,
// personality and memories, and a fixed page. Each is a UI script drawn through per-draw
// overrides; the panel code never edits a script.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "media/ui_script.h"
#include "ui/live/panel_widgets.h"

namespace qvt {

class UiResources;
namespace vm {
class VM;
}

struct RelationshipEntry {
    uint16_t id = 0;  // the other Tavi's neighbor id
    int daily = 0;
    int lifetime = 0;
    int flags = 0;
    int tie = 0;
    bool sameFamily = false;
};

// The Tavi's relationships under the filter (1 family, 2 family or tie, 3 flags 0x30,
// else all), by lifetime then daily, both descending.
std::vector<RelationshipEntry> relationshipList(vm::VM& vm, int16_t taviId, int filter);

class LivePanels {
public:
    explicit LivePanels(const UiResources& resources);

    // Panel kind 1..4 for the Tavi, anchored with its left at x and its bottom on y; the x
    // at which the next thing may start.
    float draw(int kind, PanelContext& context, int16_t taviId, float x, float y);
    float relationships(PanelContext& context, int16_t taviId, float x, float y);
    float career(PanelContext& context, int16_t taviId, float x, float y);
    float taviology(PanelContext& context, int16_t taviId, float x, float y);
    float fixedPagePanel(PanelContext& context, int16_t taviId, float x, float y);
    void memories(PanelContext& context, int16_t taviId, const UiElement& page);

    int relationshipFilter = 5;
    int relationshipPage = 0;
    int taviologyTab = 0;
    int memoriesPage = 0;
    int selectedMemory = -1;
    std::vector<MemoryEntry> memoryList;

    bool has(int kind) const { return kind >= 1 && kind <= 4 && scripts_[kind] && !scripts_[kind]->elements.empty(); }

private:
    const UiElement* root(int kind) const { return has(kind) ? &scripts_[kind]->elements.front() : nullptr; }

    const UiResources& resources_;
    std::optional<UiScriptTree> scripts_[5];
    std::optional<UiScriptTree> relationshipEntry_;
    std::optional<UiScriptTree> memoryEntry_;
    std::map<uint32_t, RgbaImage> memoryIcons_;
    std::vector<std::unique_ptr<UiWidgetOverrides>> slotOverrides_;
};

}  // namespace qvt
