/*
 * Finds and rewrites the placement, child names and material list inside an object block's raw
 * bytes without decoding the whole block. The scan functions walk the class headers, model name
 * and material list and hand back byte offsets; writePlacement, readTransformAt and
 * rebasePersonBlock work from such offsets, so these must belong to the very bytes they are used
 * on. Changing the list or a name shifts what follows and calls for a new scan. The bare builders
 * write the same layout from nothing, and ShippedLotTemplates files scanned blocks under a child's
 * name.
 */
#include "files/lot_object_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/dbpf_package.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

constexpr uint64_t kHeaderSize = 64;
constexpr uint64_t kTransformSize = 28;
constexpr uint32_t kFirstPlacedVersion = 15;
constexpr uint32_t kLastKnownVersion = 17;

// The length comes in groups of 7 bits, lowest first, and a set top bit says that another byte
// follows: 0x85 0x01 gives 5 + (1 << 7) = 133. Five bytes are the limit; instead of reading a
// sixth, the reader goes back to the start of the string and the error is thrown.
void skipVarString(ByteReader& reader) {
    const uint64_t start = reader.offset;
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 28) {
            reader.offset = start;
            throw FormatError("bad string length");
        }
        const uint8_t byte = reader.readU8();
        length |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
    }
    // Five groups hold 35 bits, so the length is cut to its low 32.
    reader.skip(length & 0xFFFFFFFF);
}

// Moves past the class headers to the cObject body; its version, or 0 when the chain
// ends without "cObject" or names a version whose body has no placement. sawPerson
// tells whether a "cPerson" header came first.
uint32_t enterObjectBody(ByteReader& reader, bool* sawPerson = nullptr) {
    reader.seek(kHeaderSize);
    const ClassChain chain = readClassChain(reader);
    if (!chain.complete) return 0;
    // The last header is the cObject itself, so the search stops short of it.
    if (sawPerson) {
        *sawPerson = std::any_of(chain.headers.begin(), chain.headers.end() - 1,
                                 [](const ClassHeader& h) { return h.name == "cPerson"; });
    }
    const uint32_t version = chain.headers.back().version;
    return version >= kFirstPlacedVersion && version <= kLastKnownVersion ? version : 0;
}

// Leaves the reader on the first byte after the list, where the placement begins. The counts are
// not checked beforehand: one too large for the block runs the reads past its end, and the callers
// turn that FormatError into a failed scan or an empty result.
void skipMaterialList(ByteReader& reader, uint32_t version) {
    const uint32_t count = reader.readU32();
    for (uint32_t i = 0; i < count; ++i) {
        skipVarString(reader);
        if (version > 16) reader.readU32();
        const uint32_t pairs = reader.readU32();
        for (uint32_t p = 0; p < pairs; ++p) {
            skipVarString(reader);
            skipVarString(reader);
        }
    }
}

// The translation fills the first 12 bytes and the rotation the other 16; rebasePersonBlock counts
// on that split. The floats are copied bit for bit, so a comparison of these bytes tells 0.0 from
// -0.0.
std::array<uint8_t, kTransformSize> transformBytes(const Transform28& t) {
    std::array<uint8_t, kTransformSize> out{};
    size_t at = 0;
    for (const float f : t.translation) std::memcpy(out.data() + 4 * at++, &f, 4);
    for (const float f : t.rotation) std::memcpy(out.data() + 4 * at++, &f, 4);
    return out;
}

void appendTransform(std::vector<uint8_t>& out, const Transform28& t) {
    const auto bytes = transformBytes(t);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Overwrites every run of `from` in bytes with `to` (both of the same length), scanning
// on after each replaced run.
void replaceRuns(std::span<uint8_t> bytes, std::span<const uint8_t> from, std::span<const uint8_t> to) {
    // A match may start at any byte, not just at multiples of 4. The run must not be empty,
    // because the scan moves on by its length after a match; the callers pass 28 and 12 bytes.
    const size_t n = from.size();
    for (size_t i = 0; i + n <= bytes.size();) {
        if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<ptrdiff_t>(i))) {
            std::copy(to.begin(), to.end(), bytes.begin() + static_cast<ptrdiff_t>(i));
            i += n;
        } else {
            ++i;
        }
    }
}

}  // namespace

ObjectBlockInfo scanObjectBlock(std::span<const uint8_t> block) {
    ObjectBlockInfo info;
    try {
        ByteReader reader(block.data(), block.size());
        const uint32_t version = enterObjectBody(reader);
        if (version == 0) return info;
        skipVarString(reader);
        skipMaterialList(reader, version);
        info.placementOffset = reader.offset;
        // The 28 bytes of the placement and the u32 child count lie before the first child's name.
        reader.require(kTransformSize + 4);
        reader.seek(info.placementOffset + kTransformSize + 4);
        info.childName = reader.readVarString();
        // The size test comes first so that memcmp stays within the block.
        if (reader.remaining() >= kTransformSize &&
            std::memcmp(block.data() + reader.offset, block.data() + info.placementOffset, kTransformSize) == 0) {
            info.mirrorOffset = reader.offset;
        }
        info.ok = true;
    } catch (const FormatError&) {
        // Offsets found before the error are dropped too, so the caller gets no half-filled
        // result.
        info = {};
    }
    return info;
}

// Records an offset at each point where rebasePersonBlock cuts the template or resumes copying.
// The first child's name and transform are passed over because they get replaced there, while the
// second child's name is kept as the key for ShippedLotTemplates.
PersonTemplateInfo scanPersonBlock(std::span<const uint8_t> block) {
    PersonTemplateInfo info;
    try {
        ByteReader reader(block.data(), block.size());
        bool sawPerson = false;
        const uint32_t version = enterObjectBody(reader, &sawPerson);
        if (version == 0 || !sawPerson) return info;
        skipVarString(reader);
        info.listOffset = reader.offset;
        skipMaterialList(reader, version);
        info.placementOffset = reader.offset;
        reader.skip(kTransformSize);
        info.childCountOffset = reader.offset;
        reader.skip(4);
        skipVarString(reader);
        reader.skip(kTransformSize);
        info.secondChildOffset = reader.offset;
        info.secondChildName = reader.readVarString();
        info.ok = true;
    } catch (const FormatError&) {
        info = {};
    }
    return info;
}

Transform28 readTransformAt(std::span<const uint8_t> block, uint64_t offset) {
    if (offset > block.size()) throw FormatError("read past end at offset " + std::to_string(offset));
    ByteReader reader(block.data(), block.size());
    reader.seek(offset);
    return readTransform28(reader);
}

void writePlacement(std::vector<uint8_t>& block, const ObjectBlockInfo& info, const Transform28& placement) {
    const auto bytes = transformBytes(placement);
    for (const uint64_t at : {info.placementOffset, info.mirrorOffset}) {
        // 0 stands for no offset, which is unambiguous because a scanned one lies beyond the
        // 64-byte header. The comparison with the size must precede the subtraction, which would
        // wrap around on unsigned values.
        if (at == 0 || at > block.size() || block.size() - at < kTransformSize) continue;
        std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<ptrdiff_t>(at));
    }
}

// Copies the bytes before the list, writes the new list and appends the bytes after it, so
// everything outside the list is kept. Empty overrides still give the one entry, with no pairs.
std::optional<std::vector<uint8_t>> rewriteMaterialOverrides(std::span<const uint8_t> block,
                                                             const std::map<std::string, std::string>& overrides) {
    try {
        ByteReader reader(block.data(), block.size());
        const uint32_t version = enterObjectBody(reader);
        if (version == 0) return std::nullopt;
        const std::string model = reader.readVarString();
        const uint64_t listStart = reader.offset;
        skipMaterialList(reader, version);
        const uint64_t listEnd = reader.offset;
        if (model.empty()) return std::nullopt;

        std::vector<uint8_t> out(block.begin(), block.begin() + static_cast<ptrdiff_t>(listStart));
        appendU32(out, 1);
        writeVarString(out, model);
        // Has to agree with skipMaterialList, which expects this word only above version 16;
        // otherwise the pair count would be read from the wrong place.
        if (version > 16) appendU32(out, 12);
        appendU32(out, static_cast<uint32_t>(overrides.size()));
        for (const auto& [name, material] : overrides) {
            // The material goes first in each pair, although the map's key is the name.
            writeVarString(out, material);
            writeVarString(out, name);
        }
        out.insert(out.end(), block.begin() + static_cast<ptrdiff_t>(listEnd), block.end());
        return out;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

std::vector<uint8_t> rebasePersonBlock(std::span<const uint8_t> block, const PersonTemplateInfo& info,
                                       const std::string& childName, const Transform28& placement) {
    ByteReader reader(block.data(), block.size());
    reader.seek(info.listOffset);
    std::vector<uint8_t> out(block.begin(), block.begin() + static_cast<ptrdiff_t>(info.listOffset));
    const uint32_t count = reader.readU32();
    appendU32(out, count);
    for (uint32_t i = 0; i < count; ++i) {
        writeVarString(out, reader.readVarString());
        appendU32(out, reader.readU32());
        const uint32_t pairs = reader.readU32();
        for (uint32_t p = 0; p < pairs; ++p) {
            skipVarString(reader);
            skipVarString(reader);
        }
        appendU32(out, 0);
    }

    reader.seek(info.placementOffset);
    // copy_n reads the block directly and checks no bounds, so a template cut short has to throw
    // here.
    reader.require(kTransformSize);
    std::array<uint8_t, kTransformSize> old{};
    std::copy_n(block.begin() + static_cast<ptrdiff_t>(info.placementOffset), kTransformSize, old.begin());
    appendTransform(out, placement);
    // The count is taken over as it is, since the first child is replaced and none is added.
    reader.seek(info.childCountOffset);
    appendU32(out, reader.readU32());
    writeVarString(out, childName);
    appendTransform(out, placement);

    // Resuming at the second child leaves out the first child's old name and transform, which were
    // written anew above.
    const std::span<const uint8_t> tail = ByteReader(block.data(), block.size()).slice(info.secondChildOffset);
    std::vector<uint8_t> rest(tail.begin(), tail.end());
    const auto now = transformBytes(placement);
    const auto identity = transformBytes(Transform28{});
    // Whole placements go before bare translations: the other way round, the first 12 bytes of
    // each full copy would already have changed, the 28-byte search would miss it and the old
    // rotation would stay.
    if (old != identity) replaceRuns(rest, old, now);
    const std::array<uint8_t, 12> zero{};
    if (!std::equal(zero.begin(), zero.end(), old.begin()))
        replaceRuns(rest, std::span(old).first(12), std::span(now).first(12));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The order of the fields is the one scanObjectBlock reads. With no model and the child "a", the
// placement falls at byte 85 and the child's transform at 119, and as both are the identity the
// scan reports a mirror.
std::vector<uint8_t> bareObjectBlock(const std::string& modelName, const std::string& childName) {
    std::vector<uint8_t> out(kHeaderSize, 0);
    appendU32(out, kObjectBlockType);
    appendU32(out, kLastKnownVersion);
    writeVarString(out, "cObject");
    writeVarString(out, modelName);
    appendU32(out, modelName.empty() ? 0 : 1);
    if (!modelName.empty()) {
        writeVarString(out, modelName);
        appendU32(out, 12);
        appendU32(out, 0);
    }
    appendTransform(out, {});
    appendU32(out, 1);
    writeVarString(out, childName);
    appendTransform(out, {});
    appendU32(out, 0);
    return out;
}

// The cPerson header has to precede cObject for scanPersonBlock to accept the block, and the
// skeleton must be the second child, whose name that scan returns. With the identity as placement,
// rebasePersonBlock leaves everything from the skeleton on unchanged.
std::vector<uint8_t> barePersonBlock(const std::string& skeleton) {
    constexpr uint32_t kPersonVersion = 16;
    constexpr int kPersonWords = 6;  // those version 16 keeps between the counter and its transform
    std::vector<uint8_t> out(kHeaderSize, 0);
    appendU32(out, kPersonClassId);
    appendU32(out, kPersonVersion);
    writeVarString(out, "cPerson");
    appendU32(out, kObjectBlockType);
    appendU32(out, kLastKnownVersion);
    writeVarString(out, "cObject");
    writeVarString(out, "");
    appendU32(out, 0);
    appendTransform(out, {});
    appendU32(out, 2);
    writeVarString(out, "");
    appendTransform(out, {});
    writeVarString(out, skeleton);
    appendTransform(out, {});
    appendU32(out, 0);
    appendF32(out, 0.0f);
    appendU32(out, 0);  // no pair of transforms
    appendU32(out, 0);  // the request counter
    for (int i = 0; i < kPersonWords; ++i) appendU32(out, 0);
    appendTransform(out, {});
    appendU32(out, 0);  // no requests
    return out;
}

std::vector<uint8_t> defaultRoutingAggregate() {
    std::vector<uint8_t> out(kHeaderSize, 0);
    appendU32(out, kRoutingAggregateType);
    appendU32(out, 4);
    writeVarString(out, "cDVRoutingObjectAggregate");
    out.insert(out.end(), 12, 0);
    return out;
}

bool isPlainRoutingAggregate(std::span<const uint8_t> aggregate) {
    ByteReader reader(aggregate.data(), aggregate.size());
    // Passes over the header and the two u32 of type and version.
    reader.seek(kHeaderSize + 8);
    skipVarString(reader);
    const std::span<const uint8_t> body = aggregate.subspan(reader.offset);
    // all_of holds for an empty range, so a missing body needs its own test.
    return !body.empty() && std::all_of(body.begin(), body.end(), [](uint8_t b) { return b == 0; });
}

// The tests run from the highest stage down: 3 to 15 give "cuskel", while 1, 0 and negative values
// fall through to "buskel".
std::string skeletonNameForLifeStage(int16_t lifeStage) {
    if (lifeStage >= 16) return "auskel";
    if (lifeStage >= 3) return "cuskel";
    if (lifeStage == 2) return "puskel";
    return "buskel";
}

void ShippedLotTemplates::load() {
    if (loaded_) return;
    // Set before the reading, so a package that fails is not tried again on the next lookup.
    loaded_ = true;
    for (const std::filesystem::path& path : paths_) {
        try {
            DbpfPackage package(path);
            for (const DbpfEntry& entry : package.entries()) {
                if (entry.type != kObjectBlockType) continue;
                std::vector<uint8_t> bytes = package.read(entry);
                const PersonTemplateInfo person = scanPersonBlock(bytes);
                // Stores a copy, because the same bytes are scanned again below: a person block
                // also scans as an object and can land in both maps.
                if (person.ok && !person.secondChildName.empty()) persons_.try_emplace(person.secondChildName, bytes);
                const ObjectBlockInfo object = scanObjectBlock(bytes);
                if (object.ok && !object.childName.empty()) objects_.try_emplace(object.childName, std::move(bytes));
            }
        } catch (const std::exception& error) {
            reportOnce("person templates", path.string(), error.what());
        }
    }
}

// Not const because the first lookup loads the packages. The pointer leads into the map, which is
// not changed after loading, so it stays valid as long as this object does.
const std::vector<uint8_t>* ShippedLotTemplates::findObject(const std::string& name) {
    load();
    auto it = objects_.find(name);
    return it == objects_.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* ShippedLotTemplates::findPerson(const std::string& name) {
    load();
    auto it = persons_.find(name);
    return it == persons_.end() ? nullptr : &it->second;
}

}  // namespace qvt
