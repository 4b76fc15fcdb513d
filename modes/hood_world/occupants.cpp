/*
 * Parses the occupants resource front to back and edits copies of its bytes. Reading notes where
 * each count, flora item, prop and road corner block lies, since the items before them vary in
 * number and size. The edit functions trust no such offset blindly: they check it against the
 * bytes they are given, then overwrite, insert or cut at that place. A record therefore belongs to
 * the exact bytes it was read from. The saved camera is a separate reader with fixed positions.
 */
#include "modes/hood_world/occupants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::hood {
namespace {

// What readHead and the version byte after it take: 1 + 7 * 4 + 1 bytes. Full items are longer, so
// this is only a lower bound for checking a count.
constexpr uint64_t kMinItemSize = 30;
// Six 4-byte fields, as readRoad reads them.
constexpr uint64_t kAddonSize = 24;

DecorPlacement readHead(ByteReader& reader) {
    // The leading byte is passed over, not kept; insertDecorationBytes has to supply one of its
    // own.
    reader.skip(1);
    DecorPlacement head;
    head.x = reader.readF32();
    head.y = reader.readF32();
    head.z = reader.readF32();
    head.x0 = reader.readF32();
    head.y0 = reader.readF32();
    head.x1 = reader.readF32();
    head.y1 = reader.readF32();
    return head;
}

// Flora and props share one layout except that their last two fields are swapped. Each item's span
// runs from its leading byte to just past its last field, so spans[i] always describes items[i].
void readDecorations(ByteReader& reader, bool flora, std::vector<Decoration>& items, std::vector<ByteSpan>& spans) {
    const char* name = flora ? "flora" : "props";
    const uint32_t count = reader.readCount(kMinItemSize, name);
    items.reserve(count);
    spans.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t start = reader.offset;
        Decoration item;
        item.placement = readHead(reader);
        if (reader.readU8() < 8) throw FormatError(std::string(name) + ": unsupported object version");
        if (flora) {
            item.rotation = reader.readF32();
            item.guid = reader.readU32();
        } else {
            item.guid = reader.readU32();
            item.rotation = reader.readF32();
        }
        items.push_back(item);
        spans.push_back({start, reader.offset});
    }
}

void readRoad(ByteReader& reader, Road& road) {
    road.placement = readHead(reader);
    const uint8_t version = reader.readU8();
    if (version < 3) throw FormatError("road: unsupported version " + std::to_string(version));
    // Taken before the corners are read, because patchRoadCorners counts its positions from here.
    road.cornerOffset = reader.offset;
    for (RoadCorner& corner : road.corners) {
        corner.x = reader.readF32();
        corner.y = reader.readF32();
        corner.z = reader.readF32();
        corner.u = reader.readF32();
        corner.v = reader.readF32();
    }
    road.textureId = reader.readU32();
    road.word2 = reader.readU32();
    road.flagA = reader.readU8();
    road.flagB = reader.readU8();
    const uint32_t addons = reader.readU32();
    // Checked before the resize, so a corrupt count cannot ask for a huge allocation. Dividing
    // what remains avoids overflowing a product: 47 bytes left hold one addon, and a count of 2 is
    // refused.
    if (reader.remaining() / kAddonSize < addons) throw FormatError("road: bad addon count");
    road.addons.resize(addons);
    for (RoadAddon& addon : road.addons) {
        addon.kind = reader.readU32();
        addon.x = reader.readF32();
        addon.y = reader.readF32();
        addon.z = reader.readF32();
        addon.word1 = reader.readU32();
        addon.word2 = reader.readU32();
    }
}

void readFloats(ByteReader& reader, std::span<float> out) {
    for (float& f : out) f = reader.readF32();
}

// Writes the low byte first, whatever the machine's byte order: 0x01020304 becomes 04 03 02 01. It
// does no bounds check; callers make sure that four bytes exist at the offset.
void storeU32(std::vector<uint8_t>& bytes, uint64_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t floatBits(float f) {
    uint32_t bits;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

[[noreturn]] void offsetsOutside() { throw FormatError("neighborhood occupants: offsets out of the resource"); }

}  // namespace

Occupants readOccupants(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    Occupants o;
    o.version = reader.readU32();
    if (o.version < 108) throw FormatError("neighborhood occupants: unsupported version " + std::to_string(o.version));
    o.floraVersion = reader.readU16();
    if (o.floraVersion < 8) throw FormatError("flora: unsupported version");
    // Noted before the count is read, so that the edits can overwrite the count itself. It comes
    // after a 4-byte and a 2-byte version, which puts it at 6 and the first flora item at 10.
    o.floraCountOffset = reader.offset;
    readDecorations(reader, true, o.flora, o.floraSpans);

    o.roadsVersion = reader.readU16();
    if (o.roadsVersion < 3) throw FormatError("roads: unsupported version");
    const uint32_t roads = reader.readCount(kMinItemSize, "roads");
    o.roads.resize(roads);
    for (Road& road : o.roads) readRoad(reader, road);

    o.bridgesVersion = reader.readU16();
    if (o.bridgesVersion < 3) throw FormatError("bridges: unsupported version");
    const uint32_t bridges = reader.readCount(kMinItemSize, "bridges");
    o.bridges.resize(bridges);
    for (Bridge& bridge : o.bridges) {
        // A bridge begins with a complete road record, addons included; its own version byte and
        // offsets follow that.
        readRoad(reader, bridge);
        const uint8_t version = reader.readU8();
        readFloats(reader, bridge.offset);
        readFloats(reader, bridge.rotation);
        readFloats(reader, bridge.offset2);
        // Older bridges have the x and y of both offsets enlarged by a quarter, while z stays as
        // read: (4, 8, 2) becomes (5, 10, 2). Only the record changes, not the resource's bytes.
        if (version < 2) {
            for (std::array<float, 3>* offset : {&bridge.offset, &bridge.offset2}) {
                (*offset)[0] *= 1.25f;
                (*offset)[1] *= 1.25f;
            }
        }
    }

    o.propsVersion = reader.readU16();
    if (o.propsVersion < 7) throw FormatError("props: unsupported version");
    o.propsCountOffset = reader.offset;
    readDecorations(reader, false, o.props, o.propSpans);
    // The sections must use up the resource exactly; leftover bytes are an error.
    expectEnd(reader, "neighborhood occupants");
    return o;
}

std::vector<uint8_t> insertDecorationBytes(std::span<const uint8_t> bytes, const Occupants& occupants, bool isFlora,
                                           const DecorPlacement& head, uint32_t guid, float rotation) {
    const std::vector<ByteSpan>& spans = isFlora ? occupants.floraSpans : occupants.propSpans;
    const uint64_t countOffset = isFlora ? occupants.floraCountOffset : occupants.propsCountOffset;
    // With no item of the kind yet, the new one goes right behind the 4-byte count; otherwise it
    // goes where the last one ends.
    const uint64_t at = spans.empty() ? countOffset + 4 : spans.back().end;
    // The first comparison must come before the subtraction, which would wrap for an offset past
    // the end.
    if (countOffset > bytes.size() || bytes.size() - countOffset < 4 || at > bytes.size()) offsetsOutside();

    std::vector<uint8_t> item;
    item.reserve(kDecorationSize);
    // The fields follow the order readDecorations expects, with 8 as the lowest object version it
    // accepts. They add up to 1 + 28 + 1 + 8 = 38 bytes, which is kDecorationSize.
    appendU8(item, 2);
    for (const float f : {head.x, head.y, head.z, head.x0, head.y0, head.x1, head.y1}) appendF32(item, f);
    appendU8(item, 8);
    if (isFlora) {
        appendF32(item, rotation);
        appendU32(item, guid);
    } else {
        appendU32(item, guid);
        appendF32(item, rotation);
    }

    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    // The count lies ahead of the insertion point, so the insertion does not move it.
    storeU32(out, countOffset, static_cast<uint32_t>(spans.size() + 1));
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), item.begin(), item.end());
    return out;
}

std::vector<uint8_t> eraseDecorationBytes(std::span<const uint8_t> bytes, const Occupants& occupants,
                                          const std::vector<uint32_t>& floraIndices,
                                          const std::vector<uint32_t>& propIndices) {
    std::vector<ByteSpan> erased;
    // Gathers the spans of one kind into the shared list and returns how many indices were valid,
    // which is what that kind's count drops by.
    const auto collect = [&](const std::vector<uint32_t>& indices, const std::vector<ByteSpan>& spans) {
        // A repeated index names one item: it is erased, and counted, once.
        const std::set<uint32_t> distinct(indices.begin(), indices.end());
        uint32_t valid = 0;
        for (const uint32_t i : distinct) {
            if (i >= spans.size()) continue;
            erased.push_back(spans[i]);
            ++valid;
        }
        return valid;
    };
    const uint32_t flora = collect(floraIndices, occupants.floraSpans);
    const uint32_t props = collect(propIndices, occupants.propSpans);
    // Flora and prop spans are put in one order by position, which both the overlap check and the
    // erasing from the back rely on.
    std::sort(erased.begin(), erased.end(),
              [](const ByteSpan& a, const ByteSpan& b) { return std::pair(a.start, a.end) < std::pair(b.start, b.end); });

    for (const uint64_t countOffset : {occupants.floraCountOffset, occupants.propsCountOffset}) {
        if (countOffset > bytes.size() || bytes.size() - countOffset < 4) offsetsOutside();
    }
    for (const ByteSpan& span : erased) {
        if (span.start > span.end || span.end > bytes.size()) offsetsOutside();
    }
    // Spans may touch but not overlap: 10 to 48 followed by 48 to 86 passes. Overlapping ones
    // would make the cuts below remove the wrong bytes.
    for (size_t i = 1; i < erased.size(); ++i) {
        if (erased[i].start < erased[i - 1].end) offsetsOutside();
    }
    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    // Both counts are written while the offsets still hold; erasing a single 38-byte flora item
    // would already shift the props count.
    storeU32(out, occupants.floraCountOffset, static_cast<uint32_t>(occupants.floraSpans.size() - flora));
    storeU32(out, occupants.propsCountOffset, static_cast<uint32_t>(occupants.propSpans.size() - props));
    // From the last span to the first, so that each cut moves only bytes behind the spans still to
    // be erased.
    for (auto it = erased.rbegin(); it != erased.rend(); ++it) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(it->start), out.begin() + static_cast<std::ptrdiff_t>(it->end));
    }
    return out;
}

std::vector<uint8_t> patchRoadCorners(std::span<const uint8_t> bytes, const Occupants& occupants,
                                      const std::map<uint32_t, std::array<float, 4>>& cornerHeights) {
    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    for (const auto& [index, heights] : cornerHeights) {
        if (index >= occupants.roads.size()) continue;
        const uint64_t corners = occupants.roads[index].cornerOffset;
        for (uint64_t k = 0; k < 4; ++k) {
            // A corner is five floats, 20 bytes, and its z comes after x and y, 8 bytes in. For
            // corner 2 that is 48 bytes past the corner offset. The value is overwritten in place,
            // so the size stays the same.
            const uint64_t at = corners + 8 + 20 * k;
            if (at > out.size() || out.size() - at < 4) throw FormatError("roads: corner out of the resource");
            storeU32(out, at, floatBits(heights[k]));
        }
    }
    return out;
}

bool readSavedCamera(std::span<const uint8_t> bytes, SavedCamera& out) {
    // The last field read, the pivot, fills bytes 89 to 100, so 101 bytes are the least that will
    // do.
    if (bytes.size() <= 100) return false;
    ByteReader reader(bytes.data(), bytes.size());
    // Filled in a local first, so a rejected view leaves the caller's camera alone.
    SavedCamera camera;
    reader.seek(72);
    camera.zoom = reader.readF32();
    reader.seek(81);
    camera.yaw = reader.readF32();
    camera.word = reader.readU32();
    readFloats(reader, camera.pivot);
    if (!std::isfinite(camera.zoom) || !(camera.zoom > 0) || !std::isfinite(camera.pivot[0]) ||
        !std::isfinite(camera.pivot[1])) {
        return false;
    }
    out = camera;
    return true;
}

}  // namespace qvt::hood
