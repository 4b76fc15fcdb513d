/*
 * Follows an object definition to its model name: it parses the OBJD, then takes one entry of a
 * string table in the same group.
 */
#include "res/model_name.h"

#include "res/byte_reader.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/string_table.h"

namespace qvt {

std::string loadObjd(const ResourceIndex& index, const ResourceKey& objdKey) {
    const std::optional<std::vector<uint8_t>> objdBytes = index.load(objdKey);
    if (!objdBytes) throw FormatError("OBJD not found");
    const Objd objd = parseObjd(*objdBytes);
    const std::optional<std::vector<uint8_t>> tableBytes =
        index.load({type::STR, objdKey.group, kModelNameTable, 0});
    // The OBJD is parsed by now, so a malformed one throws even when there is no table.
    if (!tableBytes) return {};
    const StringTable table = parseStringTable(*tableBytes);
    const size_t entry = objd.word(objd_word::ModelName);
    if (entry >= table.countForLanguage(1)) return {};
    return table.get(entry, 1);
}

}  // namespace qvt
