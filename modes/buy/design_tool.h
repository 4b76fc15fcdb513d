// The design tool: restyles a placed object. The player picks new materials for up to two
// subsets of the object's model among the game's material variants, sees them on the
// object at once, and pays the design price to keep them or cancels for the old look.
// Buy and build mode each own one; they route clicks to command first, draw its panel over
// their own, revert its preview when left and keep its Change records for undo.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/image.h"
#include "media/ui_screen.h"
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "scene/material_variants.h"
#include "scene/vector_types.h"

namespace qvt {

class FontLibrary;
class ResourceIndex;
class UiResources;
class VmObjectView;
namespace vm {
class VM;
}

using MaterialOverrideMap = std::map<std::string, std::string>;

inline constexpr uint32_t kDesignScriptInstance = 0x3C605F85;
inline constexpr uint32_t kGameMessageGroup = 0x7FA7DC7C;

// Stores a copy of the map on the VM object (when it exists) and draws the object with it.
void setObjectMaterialOverrides(vm::VM& vm, VmObjectView& view, int16_t id, const MaterialOverrideMap& overrides);

class DesignTool {
public:
    struct OpenDesign {
        int objectId = 0;
        std::string modelName;
        std::string displayName;
        std::vector<std::string> slotNames;  // at most 2
        std::vector<std::vector<const MaterialVariant*>> choices;
        std::vector<int64_t> selected, initial, firstRow;
        MaterialOverrideMap startingOverrides;
        simd_float2 anchor{};
    };
    struct PanelButton {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int kind = 0;  // 0 choose, 1 previous row, 2 next row, 3 confirm, 4 cancel
        int slot = 0;
        int64_t choice = 0;
    };
    struct Change {
        int objectId = 0;
        MaterialOverrideMap previous, next;
        int cost = 0;
    };

    DesignTool(vm::VM& vm, VmObjectView& view, const ResourceIndex& index, const UiResources& resources,
               const FontLibrary& fonts);
    ~DesignTool();

    std::function<void(const std::string&)> onMessage;
    std::function<void(const std::string&)> onSound;
    std::function<void(const Change&)> onChange;

    bool beginDesign(int objectId, simd_float2 anchor, const std::string& displayName);
    bool command(simd_float2 point);
    bool choose(int slot, int64_t index);
    bool confirm();
    void revertPreview();
    bool hasChanges() const;
    size_t choiceCount(int slot) const;
    void drawPanel(UiScreen& screen, int width, int height);

    bool isOpen() const { return open_.has_value(); }
    const std::optional<OpenDesign>& openDesign() const { return open_; }
    const std::vector<PanelButton>& buttons() const { return buttons_; }
    const UiRect& panelRect() const { return panelRect_; }
    // The overrides the open design would store: the starting ones with each slot's choice.
    MaterialOverrideMap pendingOverrides() const;
    // 15 unless the game's build text prices it otherwise; read once.
    int designCost();
    // The material's swatch (its base texture, a level of at least 48 pixels), cached;
    // null when it has none.
    const RgbaImage* materialSwatch(const std::string& material);
    const MaterialVariantLibrary& library() const { return library_; }

private:
    void showMessage(uint32_t table, size_t entry, const std::string& fallback);
    void sound(const std::string& name) {
        if (onSound) onSound(name);
    }
    void message(const std::string& text) {
        if (onMessage) onMessage(text);
    }

    vm::VM& vm_;
    VmObjectView& view_;
    const ResourceIndex& index_;
    const UiResources& resources_;
    const FontLibrary& fonts_;
    MaterialVariantLibrary library_;
    UiScriptTree script_;
    std::optional<OpenDesign> open_;
    std::vector<PanelButton> buttons_;
    UiRect panelRect_;
    std::map<std::string, std::unique_ptr<RgbaImage>> swatches_;
    int price_ = -1;
};

}  // namespace qvt
