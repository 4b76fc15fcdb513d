// Material-variant seeds: the demo chair's two looks as the target cuts them (one set, both
// sets, a set beside a broken one, an XML set, a set of another type).
#include <string>

#include "res/property_set.h"
#include "res/resource_writers.h"
#include "tests/support/property_set_builder.h"
#include "tools/seeds/seeds.h"

namespace {

using namespace qvt;

std::vector<uint8_t> look(const std::string& name, bool isDefault, const std::string& type = "modelMaterial") {
    return test::PropertySetBuilder()
        .string("type", type)
        .string("modelName", "chair_cres")
        .string("subsetName", "seat")
        .string("name", name)
        .uint32("materialStateFlags", 0)
        .string("defaultMaterial", isDefault ? "true" : "false")
        .build();
}

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.insert(out.end(), {0x00, 0xFF});
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(material_variants) {
    const std::vector<uint8_t> xml = writePropertySetXml(
        PropertySet{{"type", "modelMaterial"}, {"modelName", "chair"}, {"subsetName", "Seat"}, {"name", "red"}});
    return {look("wood", true),
            joined({look("wood", true), look("blue", false)}),
            joined({look("wood", false), {0xE0, 0x50, 0xE7, 0xCB, 0x01}}),
            xml,
            look("wood", true, "other")};
}
