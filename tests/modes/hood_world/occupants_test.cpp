/*
 * Checks how the occupants resource is read and how its bytes are edited. OccupantsBuilder writes
 * a resource, and readOccupants returns its objects together with a map of offsets: counts, item
 * spans and road corners. The insert, erase and patch functions take the bytes with that map and
 * return new bytes, which the tests read back. A map fits only the bytes it was read from, since
 * an insertion or erasure moves what follows.
 */
#include "modes/hood_world/occupants.h"

#include <gtest/gtest.h>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood {
namespace {

using test::OccupantsBuilder;
using test::placementAt;

// Puts something in each section: two flora, a road with two addons, a junction, a bridge written
// as version 1 and a prop. Offsets checked in the tests follow from this mix, so a change here
// moves them.
OccupantsBuilder sample() {
    OccupantsBuilder b;
    b.flora(placementAt(15, 25, 1, 3), 0x100, 90).flora(placementAt(35, 45, 2, 3), 0x101, 180);
    Road road = test::roadPiece(2, 3, 0x5, 4);
    road.textureId = 0x00020007;
    road.addons = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    b.road(road).road(test::roadPiece(3, 3, 0xF, 4));
    Bridge bridge;
    // Assigns only the Road part; the fields that Bridge adds are filled in below.
    static_cast<Road&>(bridge) = test::roadPiece(5, 5, 0x5, 9);
    bridge.offset = {8, 4, 2};
    bridge.rotation = {0, 0, 0.5f, 0.5f};
    bridge.offset2 = {4, 8, 1};
    b.bridge(bridge, 1);
    b.prop(placementAt(55, 65, 3, 2), 0x200, 45);
    return b;
}

TEST(Occupants, ReadsEveryKindWithItsByteMap) {
    const std::vector<uint8_t> bytes = sample().bytes();
    const Occupants o = readOccupants(bytes);
    ASSERT_EQ(o.flora.size(), 2u);
    EXPECT_EQ(o.flora[1].guid, 0x101u);
    EXPECT_EQ(o.flora[1].rotation, 180);
    EXPECT_EQ(o.flora[0].placement, placementAt(15, 25, 1, 3));
    // A 4-byte version and the 2-byte flora version come first, 4 + 2 = 6. The count takes 4 bytes
    // itself, so the first item starts at 10.
    EXPECT_EQ(o.floraCountOffset, 6u);
    EXPECT_EQ(o.floraSpans[0].start, 10u);
    EXPECT_EQ(o.floraSpans[1].end, 10u + 2 * kDecorationSize);

    ASSERT_EQ(o.roads.size(), 2u);
    EXPECT_EQ(o.roads[0].addons.size(), 2u);
    EXPECT_EQ(o.roads[0].addons[1].word2, 12u);
    EXPECT_EQ(o.roads[0].textureId, 0x00020007u);
    EXPECT_EQ(o.roads[1].flagA, 0xF);
    EXPECT_TRUE(o.roads[1].isJunction());
    EXPECT_FALSE(o.roads[0].isJunction());
    // A road with two addons takes 124 + 48 bytes: the second road starts there.
    EXPECT_EQ(o.roads[1].cornerOffset - o.roads[0].cornerOffset, 172u);
    // After the flora come 2 bytes of section version, 4 of count and 30 of the road itself, the
    // last of them its own version; then the corners.
    EXPECT_EQ(o.roads[0].cornerOffset, o.floraSpans[1].end + 2 + 4 + 30);

    ASSERT_EQ(o.bridges.size(), 1u);
    EXPECT_EQ(o.bridges[0].offset, (std::array<float, 3>{10, 5, 2}));  // version 1: x and y scaled by 1.25
    EXPECT_EQ(o.bridges[0].offset2, (std::array<float, 3>{5, 10, 1}));
    EXPECT_EQ(o.bridges[0].rotation[3], 0.5f);

    ASSERT_EQ(o.props.size(), 1u);
    EXPECT_EQ(o.props[0].guid, 0x200u);
    EXPECT_EQ(o.props[0].rotation, 45);
    EXPECT_EQ(o.propSpans[0].end, bytes.size());
    EXPECT_EQ(o.propsCountOffset, bytes.size() - kDecorationSize - 4);
}

TEST(Occupants, RefusesOldVersionsBadCountsAndTrailingBytes) {
    const std::vector<uint8_t> good = sample().bytes();
    const Occupants o = readOccupants(good);
    struct Case {
        size_t at;  // the byte patched
        uint32_t value;
        size_t width;
        std::string error;
    };
    const size_t roadsVersionAt = o.floraSpans.back().end;
    const size_t firstRoadVersion = o.roads[0].cornerOffset - 1;
    // Four corners of 20 bytes make 80, and 10 more bytes precede the addon count. With its 4
    // bytes and the 30 before the corners, that is the 124 of a road without addons.
    const size_t addonCountAt = o.roads[0].cornerOffset + 80 + 10;
    const Case cases[] = {
        {0, 107, 4, "neighborhood occupants: unsupported version 107"},
        {4, 7, 2, "flora: unsupported version"},
        {6, 1000, 4, "flora: bad count 1000"},
        {10 + 29, 7, 1, "flora: unsupported object version"},
        {roadsVersionAt, 2, 2, "roads: unsupported version"},
        {roadsVersionAt + 2, 0xFFFFFFFF, 4, "roads: bad count 4294967295"},
        {firstRoadVersion, 2, 1, "road: unsupported version 2"},
        {addonCountAt, 1000, 4, "road: bad addon count"},
        {o.propsCountOffset - 2, 6, 2, "props: unsupported version"},
        {o.propsCountOffset, 2, 4, "props: bad count 2"},
        {o.propSpans[0].start + 29, 1, 1, "props: unsupported object version"},
    };
    // Each case patches a fresh copy, so an earlier patch cannot cause the error. The value goes
    // in low byte first: 1000 = 0x3E8 in 4 bytes becomes E8 03 00 00.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        for (size_t i = 0; i < c.width; ++i) bytes[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        EXPECT_EQ(test::errorText<FormatError>([&] { readOccupants(bytes); }), c.error) << c.at;
    }
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    EXPECT_EQ(test::errorText<FormatError>([&] { readOccupants(trailing); }),
              "neighborhood occupants: 1 trailing bytes");
}

TEST(Occupants, InsertsAfterTheLastOfItsKindOrAfterTheCount) {
    // Without flora there is no last item to follow, so the new one lands right after the count,
    // at 10, and pushes the rest back.
    const std::vector<uint8_t> empty = OccupantsBuilder{}.prop(placementAt(5, 5, 0, 1), 9).bytes();
    const Occupants o = readOccupants(empty);
    const DecorPlacement at{11, 12, 13, 10, 11, 12, 14};
    const std::vector<uint8_t> one = insertDecorationBytes(empty, o, true, at, 0xABC, 30);
    EXPECT_EQ(one.size(), empty.size() + kDecorationSize);
    // The count must grow with the bytes, or the new item would be read as the start of the roads
    // section.
    EXPECT_EQ(loadU32(one.data() + 6), 1u);
    const Occupants back = readOccupants(one);
    ASSERT_EQ(back.flora.size(), 1u);
    EXPECT_EQ(back.floraSpans[0].start, 10u);
    EXPECT_EQ(back.flora[0].placement, at);
    EXPECT_EQ(back.flora[0].guid, 0xABCu);
    EXPECT_EQ(back.flora[0].rotation, 30);
    EXPECT_EQ(back.props.size(), 1u);

    // Takes back, the map of one: the first insertion moved the props by kDecorationSize, so o no
    // longer fits.
    const std::vector<uint8_t> two = insertDecorationBytes(one, back, false, at, 0xDEF, 60);
    const Occupants props = readOccupants(two);
    ASSERT_EQ(props.props.size(), 2u);
    EXPECT_EQ(props.props[1].guid, 0xDEFu);
    EXPECT_EQ(props.props[1].rotation, 60);
}

TEST(Occupants, ErasesEachListedItemOnceAndPassesOverOthers) {
    const std::vector<uint8_t> bytes = OccupantsBuilder{}
                                           .flora(placementAt(1, 1, 0, 1), 1)
                                           .flora(placementAt(2, 2, 0, 1), 2)
                                           .flora(placementAt(3, 3, 0, 1), 3)
                                           .prop(placementAt(4, 4, 0, 1), 4)
                                           .prop(placementAt(5, 5, 0, 1), 5)
                                           .bytes();
    const Occupants o = readOccupants(bytes);
    // Index 1 twice (once erased, once counted) and index 3, one past the end.
    const Occupants left = readOccupants(eraseDecorationBytes(bytes, o, {1, 3, 1}, {0}));
    // Just flora 2 is gone. Had the repeated index been cut or counted twice, flora 3 or the count
    // would be wrong.
    ASSERT_EQ(left.flora.size(), 2u);
    EXPECT_EQ(left.flora[0].guid, 1u);
    EXPECT_EQ(left.flora[1].guid, 3u);
    ASSERT_EQ(left.props.size(), 1u);
    EXPECT_EQ(left.props[0].guid, 5u);
    EXPECT_EQ(eraseDecorationBytes(bytes, o, {3}, {}), bytes);
}

TEST(Occupants, PatchesTheHeightsOfRoadCorners) {
    const std::vector<uint8_t> bytes = sample().bytes();
    const Occupants o = readOccupants(bytes);
    // Road 1 takes four heights in corner order; index 7, with two roads present, is passed over
    // without an error.
    const Occupants patched = readOccupants(patchRoadCorners(bytes, o, {{1, {1, 2, 3, 4}}, {7, {9, 9, 9, 9}}}));
    EXPECT_EQ(patched.roads[1].corners[2].z, 3);
    EXPECT_EQ(patched.roads[1].corners[3].z, 4);
    EXPECT_EQ(patched.roads[1].corners[3].x, o.roads[1].corners[3].x);
    EXPECT_EQ(patched.roads[0].corners[0].z, 4);

    Occupants shifted = o;
    // Twenty bytes hold one corner, so the other three would lie past the end of the buffer.
    shifted.roads[0].cornerOffset = bytes.size() - 20;
    EXPECT_EQ(test::errorText<FormatError>([&] { patchRoadCorners(bytes, shifted, {{0, {0, 0, 0, 0}}}); }),
              "roads: corner out of the resource");
}

TEST(Occupants, ASavedCameraNeedsMoreThan100BytesAndUsableValues) {
    SavedCamera camera;
    EXPECT_TRUE(readSavedCamera(test::savedCameraBytes(2.5f, 1.5f, 7, {10, 20, 30}), camera));
    EXPECT_EQ(camera.zoom, 2.5f);
    EXPECT_EQ(camera.yaw, 1.5f);
    EXPECT_EQ(camera.word, 7u);
    EXPECT_EQ(camera.pivot, (std::array<float, 3>{10, 20, 30}));

    std::vector<uint8_t> short100 = test::savedCameraBytes(2.5f, 1.5f, 7, {10, 20, 30});
    short100.resize(100);
    SavedCamera untouched;
    EXPECT_FALSE(readSavedCamera(short100, untouched));
    EXPECT_FALSE(readSavedCamera(test::savedCameraBytes(0, 0, 0, {1, 1, 1}), untouched));
    EXPECT_FALSE(readSavedCamera(test::savedCameraBytes(1, 0, 0, {std::numeric_limits<float>::infinity(), 1, 1}), untouched));
    // The refused inputs held zooms of 2.5, 0 and 1, so a zoom still at 0 shows that a refusal
    // leaves the output alone.
    EXPECT_EQ(untouched.zoom, 0);
}

}  // namespace
}  // namespace qvt::hood
