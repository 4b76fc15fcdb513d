/*
 * Walks the parsed window trees of the index's UI scripts and returns the first image that passes
 * the size tests. The public function reads and parses one script at a time, and the recursive
 * search handles a window and its children. The outputs are written only at the moment of success,
 * so a search without a result leaves them alone.
 */
#include "app/lot/ui_script_image.h"

#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "media/ui_text.h"
#include "res/resource_index.h"

namespace qvt {
namespace {

const RgbaImage* search(const UiScriptElement& window, const UiResources& resources, int32_t& x, int32_t& y,
                        int32_t& w, int32_t& h, size_t depth) {
    if (const std::string* value = window.attribute("image")) {
        const UiArea area = window.area();
        // The window's size is tested before its image is looked up. A window that fails any of
        // these tests is not the end of its branch, as its children are still searched.
        if (area.width() >= 64 && area.height() >= 64)
            if (const auto key = parseUiHexList(*value, type::IMG))
                if (const RgbaImage* image = resources.image(*key); image && image->width >= 64 && image->height >= 64) {
                    // The position is the window's own area, with no parent's offset added.
                    x = area.x0;
                    y = area.y0;
                    w = area.width();
                    h = area.height();
                    return image;
                }
    }
    // Top windows have depth 0, so the deepest level visited is kMaxUiScriptDepth - 1.
    if (depth + 1 >= kMaxUiScriptDepth) return nullptr;
    for (const UiScriptElement& child : window.children)
        if (const RgbaImage* image = search(child, resources, x, y, w, h, depth + 1)) return image;
    return nullptr;
}

}  // namespace

const RgbaImage* findUiScriptImage(const UiResources& resources, const ResourceIndex& index, int32_t& x, int32_t& y,
                                   int32_t& w, int32_t& h) {
    for (const ResourceRef& ref : index.entriesOfType(type::UI)) {
        UiScriptTree tree;
        try {
            const std::vector<uint8_t> bytes = index.readEntry(ref);
            tree = parseUiScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const std::exception&) {
            continue;
        }
        // The image found belongs to resources and not to the tree, so it outlasts this pass of
        // the loop.
        for (const UiScriptElement& window : tree.elements)
            if (const RgbaImage* image = search(window, resources, x, y, w, h, 0)) return image;
    }
    return nullptr;
}

}  // namespace qvt
