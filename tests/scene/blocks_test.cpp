#include <gtest/gtest.h>

#include "res/byte_writer.h"
#include "scene/data_list_extension.h"
#include "scene/sg_resource.h"
#include "scene/transform_node.h"
#include "tests/support/error_text.h"

namespace qvt {
namespace {

// A list nested `depth` items deep, one item a level.
DataListExtension nested(int depth) {
    DataListExtension list{.name = "deep"};
    std::vector<DataListItem>* level = &list.items;
    for (int i = 0; i < depth; ++i) {
        level->push_back({DataListItem::array, "level " + std::to_string(i), {}, {}});
        level = &level->back().children;
    }
    return list;
}

// A body laid out by hand: the version and the header, then what the test appends.
std::vector<uint8_t> bodyStart(std::string_view name, uint32_t version = 1, uint32_t id = 0, uint32_t resourceVersion = 0) {
    std::vector<uint8_t> out;
    appendU32(out, version);
    writeSgResourceHeader(out, {id, resourceVersion, std::string(name)});
    return out;
}

// An item's kind, name and child count; its children and bytes follow.
void appendItemHead(std::vector<uint8_t>& out, uint8_t kind, std::string_view name, uint32_t children) {
    appendU8(out, kind);
    writeVarString(out, name);
    appendU32(out, children);
}

TEST(DataListExtension, RoundTripsTheFootprintLayout) {
    // An array per footprint; in it, a 32-byte bitmap per tile offset named "(x,y)", and
    // items of other kinds or sizes that readers skip but the block still carries.
    std::vector<uint8_t> bitmap(32, 0);
    bitmap[0] = 0x02;
    bitmap[3] = 0x80;
    const DataListExtension list{
        3, 0x11, 2, "footprint",
        {
            {DataListItem::array, "0", {{DataListItem::binary, "(0,0)", {}, bitmap}, {DataListItem::binary, "(-1,0)", {}, std::vector<uint8_t>(31, 1)}}, {}},
            {DataListItem::array, "12", {{DataListItem::binary, "(0;1)", {}, bitmap}, {5, "note", {}, {'h', 'i'}}}, {}},
            {DataListItem::binary, "loose", {}, {}},
        }};
    const std::vector<uint8_t> body = writeDataListExtensionBlock(list);
    EXPECT_EQ(parseDataListExtensionBlock(body), list);

    // The layout to the byte: version, header, then the first item's kind and name.
    std::vector<uint8_t> start = bodyStart("footprint", 3, 0x11, 2);
    appendU32(start, 3);
    appendItemHead(start, 7, "0", 2);
    appendItemHead(start, 9, "(0,0)", 0);
    appendU32(start, 32);
    ASSERT_GE(body.size(), start.size() + 32);
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + static_cast<ptrdiff_t>(start.size())), start);
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + static_cast<ptrdiff_t>(start.size()), body.begin() + static_cast<ptrdiff_t>(start.size()) + 32), bitmap);
}

TEST(DataListExtension, RefusesTrailingBytesDeepNestingAndLongCounts) {
    std::vector<uint8_t> trailing = writeDataListExtensionBlock(nested(2));
    trailing.push_back(0);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseDataListExtensionBlock(trailing); }), "cDataListExtension: 1 trailing bytes");

    EXPECT_EQ(parseDataListExtensionBlock(writeDataListExtensionBlock(nested(32))), nested(32));
    EXPECT_EQ(test::errorText<FormatError>([&] { writeDataListExtensionBlock(nested(33)); }), "cDataListExtension: nested deeper than 32");
    // The same list laid out by hand: the reader stops at the limit too.
    std::vector<uint8_t> deep = bodyStart("deep");
    appendU32(deep, 1);
    for (int i = 0; i < 32; ++i) appendItemHead(deep, 7, "", 1);
    deep.resize(deep.size() + 33 * 10, 0);  // room enough for the items still to come
    EXPECT_EQ(test::errorText<FormatError>([&] { parseDataListExtensionBlock(deep); }), "cDataListExtension: nested deeper than 32");

    std::vector<uint8_t> manyItems = bodyStart("x");
    appendU32(manyItems, 3);  // three items need at least 30 bytes
    manyItems.resize(manyItems.size() + 29, 0);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseDataListExtensionBlock(manyItems); }), "cDataListExtension: item count 3 past the data");
    std::vector<uint8_t> longBytes = bodyStart("x");
    appendU32(longBytes, 1);
    appendItemHead(longBytes, 9, "b", 0);
    appendU32(longBytes, 0xFFFFFFFF);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseDataListExtensionBlock(longBytes); }), "cDataListExtension: byte count 4294967295 past the data");
}

TEST(TransformNode, RoundTripsAndRefusesTrailingBytes) {
    const TransformNode node{2, 5, 1, "post_trans", {{0.5f, -0.5f, 0.5f, 0.5f}, {1.25f, -3, 8}}, {0, 4, 2}};
    const std::vector<uint8_t> body = writeTransformNodeBlock(node);
    EXPECT_EQ(parseTransformNodeBlock(body), node);
    // Version, header, seven floats, the count and three indices.
    EXPECT_EQ(body.size(), 4 + (1 + 11 + 8 + 1 + 10) + 28 + 4 + 12);

    std::vector<uint8_t> trailing = body;
    trailing.insert(trailing.end(), {0, 0});
    EXPECT_EQ(test::errorText<FormatError>([&] { parseTransformNodeBlock(trailing); }), "cTransformNode: 2 trailing bytes");
    std::vector<uint8_t> cut(body.begin(), body.end() - 4);
    EXPECT_EQ(test::errorText<FormatError>([&] { parseTransformNodeBlock(cut); }), "cTransformNode: child count 3 past the data");
}

}  // namespace
}  // namespace qvt
