// Build panel seeds: each of the demo's panel scripts and "Build" text tables, sized so
// that the target takes it in its own slot (the panel, the live panel, the information
// panel, then tables 128, 129, 133, 138 and 140: the size modulo 8), and a smaller panel.
#include <string>

#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "media/ui_text.h"
#include "res/resource_key.h"
#include "tests/support/build_ui_package.h"
#include "tests/support/buy_ui_package.h"
#include "tests/support/live_ui_package.h"
#include "tools/seeds/seeds.h"

namespace {

using namespace qvt;

constexpr size_t kSlots = 8;

// The script's text padded with a comment until its size modulo 8 is the slot.
std::vector<uint8_t> inSlot(const UiScriptTree& tree, size_t slot) {
    std::string text = writeUiScript(tree);
    text += "# seed";
    text.append((slot + kSlots - (text.size() + 1) % kSlots) % kSlots, ' ');
    text += '\n';
    return {text.begin(), text.end()};
}

// The resource's bytes with zero bytes after them until their size modulo 8 is the slot.
std::vector<uint8_t> bytesInSlot(std::vector<uint8_t> bytes, size_t slot) {
    while (bytes.size() % kSlots != slot) bytes.push_back(0);
    return bytes;
}

}  // namespace

QVT_FUZZ_SEEDS(build_panel) {
    std::vector<std::vector<uint8_t>> out;
    const std::vector<test::PackageResource> resources = [] {
        std::vector<test::PackageResource> all = test::liveUiResources();
        for (test::PackageResource& r : test::buyUiResources()) all.push_back(std::move(r));
        for (test::PackageResource& r : test::buildUiResources()) all.push_back(std::move(r));
        return all;
    }();
    const uint32_t scripts[] = {0x49060003, 0x4905F85B, 0x49063004};
    for (size_t slot = 0; slot < 3; ++slot)
        for (const test::PackageResource& r : resources)
            if (r.key.type == 0 && r.key.group == kUiScriptGroup && r.key.instance == scripts[slot])
                out.push_back(inSlot(parseUiScript({reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()}), slot));
    const uint32_t tables[] = {128, 129, 133, 138, 140};
    for (size_t k = 0; k < 5; ++k)
        for (const test::PackageResource& r : resources)
            if (r.key.type == type::STR && r.key.group == uiResourceId("Build") && r.key.instance == tables[k])
                out.push_back(bytesInSlot(r.bytes, 3 + k));
    UiScriptTree small = test::buildPanelScript();
    small.elements.front().children.resize(6);
    out.push_back(inSlot(small, 0));
    return out;
}
