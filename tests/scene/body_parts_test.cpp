/*
 * Checks how body parts are read from packages: the text fields of a property set, the key list
 * that goes with it, and loadBodyParts, which joins the two by group and instance. A part needs
 * both halves readable; a part with a missing or damaged half is dropped while the others still
 * load. The results must keep the index order however the work is shared out, which is why
 * parallelFor is tested here too, for running each index once and for passing on an exception.
 */
#include "scene/body_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "res/byte_writer.h"
#include "res/qfs.h"
#include "res/resource_writers.h"
#include "tests/support/body_fixtures.h"
#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

using property_set::floatField;
using property_set::uintField;
using property_set::uintFieldOr;

TEST(BodyPartFields, UintFieldReadsCLiteralsIn32Bits) {
    // A leading 0 selects octal, so "09" stops at the 9 and gives 0. A minus is applied modulo
    // 2^32, making "-1" 4294967295, while a magnitude of 2^32 is out of range and gives 0 with
    // either sign.
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"0x10", 16}, {"0X1f", 31}, {"010", 8},   {"12abc", 12}, {"-1", 4294967295u}, {"4294967295", 4294967295u},
        {"4294967296", 0}, {"-4294967296", 0}, {"  +7", 7}, {"abc", 0}, {"", 0}, {"0x", 0}, {"0xg", 0}, {"09", 0},
        {"0", 0}, {"\t\n42", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(uintField({{"k", c.text}}, "k"), c.value) << c.text;
    EXPECT_EQ(uintField({}, "k"), 0u);
    // A 0 before a non-digit is the number 0, so the text counts as read.
    EXPECT_EQ(uintFieldOr({{"k", "0x"}}, "k", 9), 0u);
    // Text without a number and a number too large for 32 bits both count as unread, so the
    // fallback is returned.
    EXPECT_EQ(uintFieldOr({{"k", "x"}}, "k", 9), 9u);
    EXPECT_EQ(uintFieldOr({{"k", "4294967296"}}, "k", 9), 9u);
    EXPECT_EQ(uintFieldOr({}, "k", 9), 9u);
}

TEST(BodyPartFields, FloatFieldInTheCLocale) {
    EXPECT_FLOAT_EQ(floatField({{"k", " -2.5e1x"}}, "k", 0), -25.0f);
    EXPECT_FLOAT_EQ(floatField({{"k", "1,5"}}, "k", 0), 1.0f);
    EXPECT_FLOAT_EQ(floatField({{"k", ""}}, "k", 7), 7.0f);
    EXPECT_FLOAT_EQ(floatField({{"k", "abc"}}, "k", 7), 7.0f);
    EXPECT_FLOAT_EQ(floatField({{"k", "1e60"}}, "k", 7), 7.0f);
    EXPECT_FLOAT_EQ(floatField({}, "k", -1.5f), -1.5f);
}

TEST(BodyPartFields, KeyFieldIndexesTheKeyList) {
    BodyPart part;
    part.keys = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    part.properties = {{"a", "1"}, {"b", "2"}, {"c", "x"}};
    EXPECT_EQ(part.keyField("a"), (ResourceKey{5, 6, 7, 8}));
    EXPECT_EQ(part.keyField("c"), (ResourceKey{1, 2, 3, 4}));  // no number reads as 0
    // Index 2 is past a list of two keys. An absent property gives no key at all, unlike "c",
    // whose unreadable text counts as index 0.
    EXPECT_FALSE(part.keyField("b"));
    EXPECT_FALSE(part.keyField("missing"));
}

TEST(Read3idr, CountsAtTheLimit) {
    std::vector<uint8_t> empty;
    for (const uint32_t v : {0xDEADBEEFu, 1u, 0u}) appendU32(empty, v);
    EXPECT_TRUE(read3idr(empty).empty());
    std::vector<ResourceKey> many(65536, ResourceKey{1, 2, 3, 4});
    EXPECT_EQ(read3idr(writeResourceKeyList(many)).size(), 65536u);
}

std::vector<test::PackageResource> partsOf(uint32_t n) {
    std::vector<test::PackageResource> out;
    // Each part adds two resources, its set and then its key list. The tests below rely on that
    // order when they damage the last resource or pick an entry by position.
    for (uint32_t i = 0; i < n; ++i) {
        for (test::PackageResource& r : test::bodyPartResources(0x7F000001, 100 + i, {{"name", "p" + std::to_string(i)}},
                                                                {{i, 0, 0, 0}}))
            out.push_back(std::move(r));
    }
    return out;
}

TEST(LoadBodyParts, PairsSetsWithTheirKeyListsInIndexOrder) {
    std::vector<test::PackageResource> resources = partsOf(3);
    // A set without a key list, a key list without a set, a malformed key list and set.
    resources.push_back({{body_type::VXPS, 0x7F000001, 200, 0}, test::PropertySetBuilder().string("name", "lone").build()});
    resources.push_back({{body_type::IDR3, 0x7F000001, 201, 0}, writeResourceKeyList({})});
    for (test::PackageResource& r : test::bodyPartResources(0x7F000001, 202, {{"name", "bad list"}}, {}))
        resources.push_back(std::move(r));
    resources.back().bytes = {1, 2, 3};
    resources.push_back({{body_type::VXPS, 0x7F000001, 203, 0}, {0xE0, 0x50, 0xE7, 0xCB, 1}});
    resources.push_back({{body_type::IDR3, 0x7F000001, 203, 0}, writeResourceKeyList({})});
    test::MemoryIndex index(resources);
    const std::vector<BodyPart> parts = loadBodyParts(*index.index);
    ASSERT_EQ(parts.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].key, (ResourceKey{body_type::VXPS, 0x7F000001, 100 + i, 0}));
        EXPECT_EQ(property_set::name(parts[i].properties), "p" + std::to_string(i));
        EXPECT_EQ(parts[i].keys, (std::vector<ResourceKey>{{i, 0, 0, 0}}));
    }
}

TEST(LoadBodyParts, OrderDoesNotDependOnTheThreads) {
    for (const uint32_t n : {63u, 64u, 200u}) {
        test::MemoryIndex index(partsOf(n));
        const std::vector<BodyPart> parts = loadBodyParts(*index.index);
        ASSERT_EQ(parts.size(), n);
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(parts[i].key.instance, 100 + i) << n;
    }
}

TEST(LoadBodyParts, ADamagedEntrySkipsThatPartOnly) {
    // The second part's set decompresses to another size than its package's directory says.
    std::vector<test::RawEntry> entries;
    for (test::PackageResource& r : partsOf(2)) entries.push_back({r.key, std::move(r.bytes)});
    // The entries run set, list, set, list, so entry 2 is the second part's set. Its compressed
    // data is sound; only the size of 999 given in the directory is false.
    entries[2].bytes = qfsCompress(entries[2].bytes);
    entries.push_back({{0xE86B1EEF, 0xE86B1EEF, 0x286B1F03, 0},
                       test::dirBytes({{entries[2].key, 999}})});
    const std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    files->put("mem/damaged.package", test::buildRawPackage(entries));
    const ResourceIndex index(std::vector<std::filesystem::path>{"mem/damaged.package"}, nullptr, files);
    const std::vector<BodyPart> parts = loadBodyParts(index);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].key.instance, 100u);
}

TEST(ParallelFor, RunsEveryIndexOnceAndRethrowsTheFirstFailure) {
    for (const size_t n : {0u, 5u, 63u, 64u, 1000u}) {
        // The counters are atomic because calls may come from several threads at once, and a
        // double run must not be lost in a race. The vector gets its size on construction since
        // atomics can be neither copied nor moved.
        std::vector<std::atomic<int>> runs(n);
        parallelFor(n, [&](size_t i) { ++runs[i]; });
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(runs[i].load(), 1) << n;
    }
    for (const size_t n : {10u, 1000u}) {
        // An exception that leaves a std::thread ends the program, so a failure on a worker has to
        // be carried back to the caller, where errorText can catch it.
        EXPECT_EQ(test::errorText<std::runtime_error>([&] {
                      parallelFor(n, [&](size_t i) {
                          if (i == 5) throw std::runtime_error("five");
                      });
                  }),
                  "five");
    }
}

}  // namespace
}  // namespace qvt
