// Buy panel seeds: each of the demo's buy scripts, sized so that the target takes it in
// its own slot (catalog, frame, tooltip, design: the size modulo 4), and small variants.
#include <string>

#include "media/ui_script.h"
#include "tests/support/buy_ui_package.h"
#include "tools/seeds/seeds.h"

namespace {

using namespace qvt;

// The script's text padded with a comment until its size modulo 4 is the slot.
std::vector<uint8_t> inSlot(const UiScriptTree& tree, size_t slot) {
    std::string text = writeUiScript(tree);
    text += "# seed";
    text.append((slot + 4 - (text.size() + 1) % 4) % 4, ' ');
    text += '\n';
    return {text.begin(), text.end()};
}

}  // namespace

QVT_FUZZ_SEEDS(buy_panel) {
    UiScriptTree frame;
    frame.elements.push_back(test::buyTooltipScript().elements.front());
    UiScriptTree smallCatalog = test::buyCatalogScript();
    smallCatalog.elements.front().children.resize(4);
    return {inSlot(test::buyCatalogScript(), 0), inSlot(frame, 1), inSlot(test::buyTooltipScript(), 2),
            inSlot(test::designPanelScript(), 3), inSlot(smallCatalog, 0)};
}
