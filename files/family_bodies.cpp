/*
 * Turns in-memory values into resource bodies for a neighborhood package and picks the keys that
 * some of them go under. addBoughtClothes combines the other pieces: it finds free instance
 * numbers, takes property sets from writePropertySetBinary and links them through key lists.
 * Nothing is remembered between calls, so a caller adding clothes in several rounds has to hand
 * its earlier results back in `added`. Family ties are edited in memory with addFamilyTie first
 * and become bytes in familyTiesBody.
 */
#include "files/family_bodies.h"

#include <algorithm>
#include <string_view>

#include "files/lot_info.h"
#include "res/byte_writer.h"
#include "res/property_set.h"
#include "res/resource_writers.h"

namespace qvt {

// Items are written in the order given, with lengths counted in bytes and no terminating zero.
std::vector<uint8_t> writePropertySetBinary(const std::vector<BinaryProperty>& items) {
    std::vector<uint8_t> out;
    appendU32(out, kPropertySetMagic);
    appendU16(out, 2);
    appendU32(out, static_cast<uint32_t>(items.size()));
    for (const BinaryProperty& item : items) {
        const auto* text = std::get_if<std::string>(&item.value);
        appendU32(out, text ? property_type::String : property_type::Uint32);
        appendU32(out, static_cast<uint32_t>(item.name.size()));
        appendBytes(out, item.name);
        if (text) {
            appendU32(out, static_cast<uint32_t>(text->size()));
            appendBytes(out, *text);
        } else {
            appendU32(out, std::get<uint32_t>(item.value));
        }
    }
    return out;
}

}  // namespace qvt

namespace qvt::hood {
namespace {

constexpr std::string_view kNoCreator = "00000000-0000-0000-0000-000000000000";

// The indexes point into the key list that addBoughtClothes writes under the same instance: binidx
// 1 is the collection, objectidx 2 the item. Change them only together with that list.
std::vector<uint8_t> binEntry() {
    return writePropertySetBinary({{"binidx", 1u},
                                   {"creatorid", std::string(kNoCreator)},
                                   {"iconidx", 0u},
                                   {"objectidx", 2u},
                                   {"sortindex", 0u},
                                   {"stringindex", 0u},
                                   {"stringsetidx", 0u}});
}

std::vector<uint8_t> clothingCollection() {
    return writePropertySetBinary({{"creatorid", std::string(kNoCreator)},
                                   {"flags", 1u},
                                   {"iconidx", 0u},
                                   {"sortindex", 0u},
                                   {"stringindex", 0u},
                                   {"stringsetidx", 0u},
                                   {"type", std::string("clothing")}});
}

}  // namespace

std::vector<uint8_t> writeNameTable(const std::vector<std::string>& texts) {
    std::vector<uint8_t> out;
    appendFixedString(out, {}, 64);
    appendU16(out, 0xFFFD);
    // The count covers both language passes: two texts give 4 entries.
    appendU16(out, static_cast<uint16_t>(2 * texts.size()));
    for (const uint8_t language : {uint8_t{1}, uint8_t{35}}) {
        for (const std::string& text : texts) {
            appendU8(out, language);
            // Without a zero byte find returns npos, and substr then takes the whole text.
            appendBytes(out, std::string_view(text).substr(0, text.find('\0')));
            // The first zero ends the text, the second is the empty description.
            appendU8(out, 0);
            appendU8(out, 0);
        }
    }
    return out;
}

std::vector<AddedResource> addBoughtClothes(const DbpfPackage& package, uint32_t familyId,
                                            std::span<const ResourceKey> items,
                                            std::span<const AddedResource> added) {
    // BINX and 3IDR share one counter, whatever their group, because loadBinObjects finds a key
    // list by its BINX's instance. With a highest BINX of 7 and a highest 3IDR of 9, the first new
    // pair gets 10; with neither present it gets 0.
    uint32_t next = 0;
    bool collectionFound = false;
    const auto visit = [&](const ResourceKey& key) {
        if (key.type == kBinxType || key.type == kKeyListType) next = std::max(next, key.instance + 1);
        if (key.type == kCollectionType && key.instance == familyId) collectionFound = true;
    };
    for (const DbpfEntry& entry : package.entries()) visit(entry.key());
    for (const AddedResource& resource : added) visit(resource.key);

    const ResourceKey collection{kCollectionType, kAddedGroup, familyId, 0};
    std::vector<AddedResource> out;
    std::vector<ResourceKey> handled;
    for (const ResourceKey& item : items) {
        // Items A, B, A give two pairs, in the order A, B.
        if (std::find(handled.begin(), handled.end(), item) != handled.end()) continue;
        handled.push_back(item);
        const uint32_t n = next++;
        out.push_back({{kBinxType, kAddedGroup, n, 0}, binEntry()});
        out.push_back({{kKeyListType, kAddedGroup, n, 0}, writeResourceKeyList({ResourceKey{}, collection, item})});
    }
    // One collection serves all the items, so it is added at most once, after the pairs that refer
    // to it.
    if (!collectionFound && !handled.empty()) out.push_back({collection, clothingCollection()});
    return out;
}

PersonBlock newTaviDescription(uint16_t neighborId, uint32_t guid) {
    PersonBlock person;
    person.firstWord = 0x70;
    person.version = kSdscVersion;
    person.word2 = 0x20;
    person.word3 = 3;
    person.lastByte = 1;
    person.neighborId = neighborId;
    person.characterGuid = guid;
    return person;
}

std::vector<uint8_t> familyTiesBody(const FamilyTies& ties) {
    std::vector<uint8_t> out;
    appendU32(out, ties.version);
    appendU32(out, static_cast<uint32_t>(ties.tavis.size()));
    for (const FamilyTies::Tavi& tavi : ties.tavis) {
        // The casts keep the bit pattern, so a negative id survives the round trip through the
        // unsigned field.
        appendU16(out, static_cast<uint16_t>(tavi.neighborId));
        appendU32(out, 1);
        appendU32(out, static_cast<uint32_t>(tavi.ties.size()));
        for (const FamilyTies::Tie& tie : tavi.ties) {
            appendU32(out, tie.type);
            appendU16(out, static_cast<uint16_t>(tie.other));
        }
    }
    return out;
}

// Records one direction only and does not look for an equal tie already there; the reverse tie
// takes a second call with the ids swapped.
void addFamilyTie(FamilyTies& ties, int16_t tavi, uint32_t type, int16_t other) {
    auto it = std::find_if(ties.tavis.begin(), ties.tavis.end(),
                           [&](const FamilyTies::Tavi& entry) { return entry.neighborId == tavi; });
    // insert may move the vector's elements, so the iterator it returns replaces the old one.
    if (it == ties.tavis.end()) it = ties.tavis.insert(ties.tavis.end(), {tavi, 1, {}});
    it->ties.push_back({type, other});
}

}  // namespace qvt::hood
