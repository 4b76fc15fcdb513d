// One target over the small resource readers: the first byte picks the reader, the rest
// is its input. Readers may throw their errors; anything else (a crash, a hang, a
// sanitizer report, a failed round trip) is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "res/camera_config.h"
#include "res/interaction_table.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/property_set.h"
#include "res/resource_writers.h"
#include "res/slot_table.h"
#include "res/string_table.h"
#include "res/text_config.h"
#include "tools/seeds/object_resources_selector.h"

namespace {

using qvt::seeds::ResourceSelector;

// The trap is not an exception, so the broad handler in the entry point, which drops whatever a
// reader throws, cannot hide a failed check.
void expect(bool condition) {
    if (!condition) __builtin_trap();
}

// Directives that would read files are left out: the input must not reach the disk.
void parseCameraText(std::string_view text) {
    std::vector<qvt::CameraConfig> presets;
    qvt::CameraConfigParser parser(presets, "/nonexistent");
    size_t start = 0;
    // The comparison includes the end, so empty text still gives one empty line. For "a\nb" the
    // lines start at 0 and 2, then start becomes 4 and the loop stops.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        // Moved on before parsing, so that neither the continue below nor a thrown error can
        // repeat the same line.
        start = end + 1;
        // Errors are caught line by line: a bad line is dropped and the same parser goes on with
        // the next, keeping the presets gathered so far.
        try {
            const auto tokens = qvt::tokenizeConfig(line);
            if (!tokens.empty()) {
                // Lowercased so that "Include" or "SINCLUDE" is skipped as well.
                const std::string keyword = qvt::toLower(tokens[0].text);
                if (keyword == "include" || keyword == "sinclude") continue;
            }
            parser.parseLine(line);
        } catch (const std::exception&) {
        }
    }
    for (const qvt::CameraConfig& preset : presets) {
        (void)qvt::findCameraPreset(presets, preset.name);
        (void)preset.param("pivotheight", 0.0f);
    }
}

// The sets are compared, not the bytes, because the second read takes the XML form whatever form
// the input had.
void roundTripPropertySet(std::span<const uint8_t> bytes) {
    const qvt::PropertySet set = qvt::readPropertySet(bytes);
    expect(qvt::readPropertySet(qvt::writePropertySetXml(set)) == set);
}

void roundTripStringTable(std::string_view text) {
    std::vector<std::string> texts;
    size_t start = 0;
    // At most 1000 strings are kept, which bounds the work for an input made mostly of newlines.
    while (start <= text.size() && texts.size() < 1000) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string piece(text.substr(start, end - start));
        start = end + 1;
        // Pieces with a zero byte are left out, while empty ones stay: "a\n\nb" gives three
        // strings, the middle one empty.
        if (piece.find('\0') == std::string::npos) texts.push_back(std::move(piece));
    }
    const qvt::StringTable table = qvt::parseStringTable(qvt::writeStringTable(texts));
    // The count is checked first, which keeps the index into entries within range in the loop
    // below.
    expect(table.entries.size() == texts.size());
    for (size_t i = 0; i < texts.size(); ++i) expect(table.entries[i].text == texts[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto selector = static_cast<ResourceSelector>(data[0] % qvt::seeds::kResourceSelectorCount);
    // A single selector byte leaves an empty span, which the readers must also cope with.
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        switch (selector) {
            case ResourceSelector::Objd: (void)qvt::parseObjd(bytes); break;
            case ResourceSelector::Objf: (void)qvt::parseObjf(bytes); break;
            case ResourceSelector::Ttab: (void)qvt::parseTtab(bytes); break;
            case ResourceSelector::Bcon: (void)qvt::parseBcon(bytes); break;
            case ResourceSelector::Glob: (void)qvt::parseGlob(bytes); break;
            case ResourceSelector::Fcns: (void)qvt::parseFcns(bytes); break;
            case ResourceSelector::Tprp: (void)qvt::parseTprp(bytes); break;
            case ResourceSelector::Slot: (void)qvt::parseSlot(bytes); break;
            case ResourceSelector::PropertySet: roundTripPropertySet(bytes); break;
            case ResourceSelector::CameraText: parseCameraText(text); break;
            case ResourceSelector::StringTableTexts: roundTripStringTable(text); break;
        }
    } catch (const std::exception&) {
    }
    return 0;
}
