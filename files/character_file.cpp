/*
 * Builds a CharacterFile from the entries of one package. The object definition is required and
 * gives the GUID and object name; the string table and the property set are optional and leave
 * their fields empty when absent. Part keys have to be read before the outfit lists, because the
 * lists and the skeleton key are indexes into them.
 */
#include "files/character_file.h"

#include <string>

#include "files/lot_info.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/resource_writers.h"
#include "res/string_table.h"

namespace qvt::hood {
namespace {

// Field names carry the list number and then the entry number: list 0 with "ls0" of 2 reads "lk0",
// "le0_0" and "le0_1".
void readOutfitLists(CharacterFile& character) {
    const PropertySet& properties = character.properties;
    const uint32_t listCount = propertyUint(properties, "listcnt", 0);
    // Every list needs fields of its own, so a count beyond the fields is damage.
    if (listCount > properties.size()) throw FormatError("character: bad list count " + std::to_string(listCount));
    for (uint32_t w = 0; w < listCount; ++w) {
        const std::string list = std::to_string(w);
        OutfitList outfit;
        outfit.key = propertyUint(properties, "lk" + list, 0);
        // Without an "ls" field the list has no entries, but it is still added with its key.
        const uint32_t entries = propertyUint(properties, "ls" + list, 0);
        // A missing entry field fails below, so the loop is bounded by the fields present.
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t index = propertyUint(properties, "le" + list + "_" + std::to_string(i), 0xFFFFFFFF);
            if (index >= character.partKeys.size()) {
                throw FormatError("character: outfit part index " + std::to_string(index) + " outside the 3IDR");
            }
            outfit.parts.push_back(character.partKeys[index]);
        }
        character.outfitLists.push_back(std::move(outfit));
    }
    if (properties.count("skeletonkeyidx")) {
        const uint32_t index = propertyUint(properties, "skeletonkeyidx", 0xFFFFFFFF);
        // Unlike an outfit entry, an index out of range here is no error: the skeleton key just
        // stays unset.
        if (index < character.partKeys.size()) character.skeletonKey = character.partKeys[index];
    }
}

}  // namespace

CharacterFile readCharacterFile(const std::filesystem::path& path, std::shared_ptr<const FileOpener> files) {
    DbpfPackage package(path, std::move(files));
    CharacterFile character;
    character.packagePath = path;

    const DbpfEntry* objd = nullptr;
    const DbpfEntry* names = nullptr;
    const DbpfEntry* aged = nullptr;
    for (const DbpfEntry& entry : package.entries()) {
        // The first entry of each type wins; later ones are ignored.
        if (entry.type == type::OBJD && !objd) objd = &entry;
        if (entry.type == type::CTSS && !names) names = &entry;
        if (entry.type == kAgedType && !aged) aged = &entry;
    }
    if (!objd) throw FormatError("character: no OBJD");

    const Objd definition = parseObjd(package.read(*objd));
    // The GUID is stored as two words: high 0x0012 and low 0x3456 make 0x00123456.
    character.guid = definition.word(objd_word::GuidLow) | static_cast<uint32_t>(definition.word(objd_word::GuidHigh)) << 16;
    character.objectName = definition.name;

    if (names) {
        const StringTable table = parseStringTable(package.read(*names));
        const uint8_t language = uiLanguageCode();
        character.firstName = table.get(0, language);
        character.description = table.get(1, language);
        character.lastName = table.get(2, language);
    }

    if (aged) {
        character.properties = readPropertySet(package.read(*aged));
        // The 3IDR must share the group and instance of the chosen AGED. Without one partKeys
        // stays empty, so an outfit list with any entry throws.
        if (const DbpfEntry* idr = package.find({type::IDR3, aged->group, aged->instance, aged->instanceHigh})) {
            character.partKeys = read3idr(package.read(*idr));
        }
        readOutfitLists(character);
    }
    return character;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view lifeStageName(uint32_t code) {
    switch (code) {
        case 1: return "baby";
        case 2: return "toddler";
        case 3: return "child";
        case 16: return "teen";
        case 19: return "adult";
        case 51: return "elder";
        default: return "?";
    }
}

}  // namespace qvt::hood
