/*
 * Puts saved lots together in memory, reads them back and checks both the values and the bytes
 * written from them. The undamaged fixture must survive reading and rewriting byte for byte. The
 * damaged ones show where a fault stays with one object or resource, leaving a warning or a read
 * error, and where it ends the whole read with a FormatError. Damage is done to the raw resources
 * before the package is built. Further tests cover the save type tables, which one reader merges
 * by id and another by GUID.
 */
#include "vm/state/saved_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "res/byte_writer.h"
#include "res/qfs.h"
#include "tests/support/error_text.h"
#include "tests/support/saved_state_builder.h"

namespace qvt {
namespace {

using namespace saved;
using test::PackageResource;

// A FormatError from the reader passes through to the caller, which the tests of fatal faults rely
// on.
LotObjects readResources(const std::vector<PackageResource>& resources) {
    DbpfPackage package = test::memoryPackage(resources);
    return readLotObjectStates(package);
}

// Matches type and instance and ignores the group. It throws if nothing matches, so a mutation
// cannot miss its target unnoticed. The reference points into an element of the vector, so do not
// hold it across an insertion or removal there.
std::vector<uint8_t>& bytesOf(std::vector<PackageResource>& resources, uint32_t type, uint32_t instance) {
    for (PackageResource& r : resources)
        if (r.key.type == type && r.key.instance == instance) return r.bytes;
    throw std::invalid_argument("no such resource in the fixture");
}

const std::vector<uint8_t>& bytesOf(const std::vector<PackageResource>& resources, uint32_t type, uint32_t instance) {
    return bytesOf(const_cast<std::vector<PackageResource>&>(resources), type, instance);
}

// Seven state versions with eleven simulator versions make 77 packages. Comparing the state finds
// fields that were misread; comparing the bytes finds those that are written back differently.
TEST(SavedState, ReadsTheGeneratedPackageAndRebuildsEachResource) {
    const uint32_t stateVersions[] = {148, 149, 150, 165, 187, 203, 215};
    const uint32_t simulatorVersions[] = {1, 2, 13, 14, 15, 36, 37, 38, 172, 173, 203};
    for (const uint32_t v : stateVersions) {
        for (const uint32_t sv : simulatorVersions) {
            test::SavedLotFixture f = test::savedLotFixture(v, sv);
            const std::string label = std::to_string(v) + "/" + std::to_string(sv);
            const LotObjects read = readResources(f.resources);
            EXPECT_EQ(read.warnings, std::vector<std::string>{}) << label;
            EXPECT_TRUE(read == f.state) << label;
            EXPECT_EQ(read.objectModuleBytes(), bytesOf(f.resources, kObjectModuleType, 1)) << label;
            EXPECT_EQ(read.objectGroupsBytes(), bytesOf(f.resources, kObjectModuleType, 2)) << label;
            EXPECT_EQ(read.simulatorStateBytes(), bytesOf(f.resources, kSimulatorType, 1)) << label;
            EXPECT_EQ(read.saveTypeTableBytes(), bytesOf(f.resources, kSaveTypeTableType, 0x80)) << label;
            ASSERT_EQ(read.objects.size(), 3u) << label;
            EXPECT_EQ(objectStateBytes(read.objects[0], v), f.resources[7].bytes) << label;
            EXPECT_EQ(objectStateBytes(read.objects[1], v), bytesOf(f.resources, kMultiTileStateType, 2)) << label;
            EXPECT_EQ(objectStateBytes(read.objects[2], v), bytesOf(f.resources, kPersonStateType, 5)) << label;
        }
    }
}

TEST(SavedState, WhatTheFixtureShows) {
    const LotObjects read = readResources(test::savedLotFixture().resources);
    EXPECT_EQ(read.objects[0].id, 1);  // by id, not in module order
    EXPECT_EQ(read.objects[2].id, 5);
    EXPECT_EQ(read.saveTypeOf(5), 0xA0000003u);
    EXPECT_EQ(read.saveTypeOf(6), 0u);
    EXPECT_EQ(read.find(2)->kind, 1);
    EXPECT_EQ(read.find(3), nullptr);
    EXPECT_EQ(read.maxRequestCounter, 42u);
    ASSERT_EQ(read.objects[2].choreographyRequests.size(), 2u);  // the kind-1 requests only
    EXPECT_EQ(read.objects[2].choreographyRequests[1].animVersion, 7u);
    EXPECT_EQ(read.lotBlock, (std::vector<uint8_t>{0x51, 0}));
    EXPECT_EQ(read.objects[2].ownBlock, (std::vector<uint8_t>{0x51, 5}));
    EXPECT_TRUE(read.objects[0].ownBlock.empty());
    // One record of this type belongs to no object of the module; it is counted here and not read
    // as an object.
    EXPECT_EQ(read.unclaimedRecords, (std::map<uint32_t, uint64_t>{{kObjectStateType, 1}}));
    // Id 2 occurs twice and is kept twice, since the table must be written back in this order.
    EXPECT_EQ(read.saveTypeOrder, (std::vector<int16_t>{1, 2, 3, 2}));
}

// mutate damages a fresh copy of the fixture; check gets the damaged resources too, so it can
// compare rewritten bytes with what was read.
struct Containment {
    const char* what;
    std::function<void(std::vector<PackageResource>&)> mutate;
    std::vector<std::string> warnings;
    std::function<void(const LotObjects&, const std::vector<PackageResource>&)> check;
};

// None of these faults throws. A body cut inside its head gives no object, while a fault further
// in leaves an object with a readError. Where a resource is read in part, the rest is kept as raw
// bytes, so that writing it again gives back the damaged input.
TEST(SavedState, Containment) {
    const auto nothing = [](const LotObjects&, const std::vector<PackageResource>&) {};
    const Containment cases[] = {
        {"module damaged after its pairs",
         [](auto& r) {
             std::vector<uint8_t>& m = bytesOf(r, kObjectModuleType, 1);
             // The head takes 80 bytes and the three pairs 24, so the tail starts at 104. Its
             // count of 1000 is read, the words behind it fail at 108, and all 10 bytes from 104
             // on go to moduleTail.
             m.resize(80 + 3 * 8);
             appendU32(m, 1000);  // N, with far fewer words after it
             appendU32(m, 7);
             appendU16(m, 8);
         },
         {"object module, after the pairs: read past end at offset 108"},
         [](const LotObjects& l, const auto& r) {
             EXPECT_FALSE(l.moduleRead);
             EXPECT_EQ(l.pairs.size(), 3u);
             EXPECT_EQ(l.objects.size(), 3u);
             EXPECT_EQ(l.moduleTail.size(), 10u);
             EXPECT_EQ(l.objectModuleBytes(), bytesOf(r, kObjectModuleType, 1));
         }},
        {"simulator cut after its globals",
         [](auto& r) {
             std::vector<uint8_t>& s = bytesOf(r, kSimulatorType, 1);
             // The globals start at 76 and take 2 * 58 bytes, up to 192. Five more bytes allow one
             // 4-byte read, and the next fails at 196.
             s.resize(76 + 2 * 58 + 5);
         },
         {"simulator, after the globals: read past end at offset 196"},
         [](const LotObjects& l, const auto& r) {
             EXPECT_FALSE(l.simulatorRead);
             EXPECT_EQ(l.globals.size(), 58u);
             EXPECT_EQ(l.simulatorStateBytes(), bytesOf(r, kSimulatorType, 1));
         }},
        {"groups cut",
         [](auto& r) { bytesOf(r, kObjectModuleType, 2).resize(80); },
         {"object groups: read past end at offset 80"},
         [](const LotObjects& l, const auto&) {
             EXPECT_FALSE(l.groupsRead);
             EXPECT_EQ(l.groupsTail.size(), 0u);
         }},
        {"1025 frames",
         [](auto& r) {
             ObjectSavedState s = test::sampleObjectState(0, 215, 1);
             // Word 11 must match the instance, or the id warning would turn up in a list expected
             // to be empty.
             s.objectData[11] = 1;
             s.frames.resize(1025);
             r[7].bytes = objectStateBytes(s, 215);
         },
         {},
         [](const LotObjects& l, const auto& r) {
             ASSERT_NE(l.find(1), nullptr);
             EXPECT_EQ(l.find(1)->readError, "tree stack of 1025 frames");
             EXPECT_EQ(objectStateBytes(*l.find(1), 215), r[7].bytes);
         }},
        {"3 bytes after the state",
         [](auto& r) { bytesOf(r, kMultiTileStateType, 2).insert(bytesOf(r, kMultiTileStateType, 2).end(), {1, 2, 3}); },
         {},
         [](const LotObjects& l, const auto& r) {
             EXPECT_EQ(l.find(2)->readError, "3 bytes after the state");
             EXPECT_EQ(l.find(2)->trailingBytes, (std::vector<uint8_t>{1, 2, 3}));
             EXPECT_EQ(objectStateBytes(*l.find(2), 215), bytesOf(r, kMultiTileStateType, 2));
         }},
        {"a missing PERS",
         [](auto& r) { std::erase_if(r, [](const PackageResource& e) { return e.key.type == kPersonStateType; }); },
         {"object 5: no PERS state"},
         [](const LotObjects& l, const auto&) {
             EXPECT_EQ(l.find(5), nullptr);
             EXPECT_EQ(l.objects.size(), 2u);
             EXPECT_EQ(l.maxRequestCounter, 0u);  // its person block is not read
         }},
        {"word 11 is not the id",
         [](auto& r) {
             ObjectSavedState s = test::sampleObjectState(1, 215, 2);
             // The body says 6 and the resource says 2; the resource decides, so the object is
             // found under 2.
             s.objectData[11] = 6;
             bytesOf(r, kMultiTileStateType, 2) = objectStateBytes(s, 215);
         },
         {"object 2: object ID field 6 is not the instance"},
         [](const LotObjects& l, const auto&) { EXPECT_NE(l.find(2), nullptr); }},
        {"a body that fails in its head",
         [](auto& r) { bytesOf(r, kMultiTileStateType, 2).resize(100); },
         {"object 2: read past end at offset 98"},
         [](const LotObjects& l, const auto&) { EXPECT_EQ(l.find(2), nullptr); }},
        {"a save type without an entry reads the object's XOBJ",
         [](auto& r) {
             LotObjects table = test::savedLotFixture().state;
             // Without a save type the kind is unknown and the plain object record is looked for,
             // but object 2 is stored as a multi-tile one.
             table.saveTypes.erase(2);
             table.saveTypeOrder = {1, 3};
             bytesOf(r, kSaveTypeTableType, 0x80) = table.saveTypeTableBytes();
         },
         {"object 2: no XOBJ state"},
         nothing},
        {"a broken relationship",
         [](auto& r) { r.push_back({{kRelationshipType, 0, 0x00020003, 0}, {2, 0, 0, 0, 9, 0, 0, 0}}); },
         {"relationship 0x20003: SREL: 9 values in 0 bytes"},
         [](const LotObjects& l, const auto&) { EXPECT_EQ(l.relationships.size(), 2u); }},
        {"a package without an object module",
         [](auto& r) {
             std::erase_if(r, [](const PackageResource& e) { return e.key.type == kObjectModuleType && e.key.instance == 1; });
         },
         {},
         [](const LotObjects& l, const auto&) {
             // The module's pairs tell which objects to read, so without it neither they nor the
             // data tied to them is looked at.
             EXPECT_TRUE(l.objects.empty());
             EXPECT_TRUE(l.relationships.empty());
             EXPECT_TRUE(l.lotBlock.empty());
             EXPECT_TRUE(l.unclaimedRecords.empty());
             EXPECT_EQ(l.stateVersion, 0u);
             EXPECT_TRUE(l.simulatorRead);  // the other resources are still read
         }},
    };
    for (const Containment& c : cases) {
        std::vector<PackageResource> resources = test::savedLotFixture().resources;
        c.mutate(resources);
        const LotObjects read = readResources(resources);
        EXPECT_EQ(read.warnings, c.warnings) << c.what;
        SCOPED_TRACE(c.what);
        c.check(read, resources);
    }
}

// The fault is met in the body of object 5 alone, so just that object is lost, unlike a fault in a
// table that the others share.
TEST(SavedState, ABodyThePackageCannotDecompressIsOneObjectsFault) {
    const test::SavedLotFixture f = test::savedLotFixture();
    std::vector<test::RawEntry> entries;
    std::vector<test::DirRecord> dir;
    for (const PackageResource& r : f.resources) {
        // A copy, because the directory record needs the uncompressed size from r.bytes after the
        // copy has been compressed and cut in half.
        std::vector<uint8_t> bytes = r.bytes;
        if (r.key.type == kPersonStateType) {
            bytes = qfsCompress(bytes);
            bytes.resize(bytes.size() / 2);
            dir.push_back({r.key, static_cast<uint32_t>(r.bytes.size())});
        }
        entries.push_back({r.key, std::move(bytes)});
    }
    entries.push_back({{type::DIR, 0xE86B1EEF, 0x286B1F03, 0}, test::dirBytes(dir)});
    auto files = std::make_shared<MemoryFiles>();
    files->put("lot.package", test::buildRawPackage(entries));
    DbpfPackage package("lot.package", files);
    const LotObjects read = readLotObjectStates(package);
    EXPECT_EQ(read.warnings, std::vector<std::string>{"object 5: QFS stream truncated"});
    EXPECT_EQ(read.find(5), nullptr);
    EXPECT_EQ(read.objects.size(), 2u);
}

// These faults hit parts that the rest depends on: tags, pairs, globals and the save type table.
// The line is a fine one: a module cut inside its pairs ends the read, one cut after them does
// not. The pairs are read as a block, so with 90 bytes the failure is at their start, 80, and not
// at 88.
TEST(SavedState, FaultsThatEndTheRead) {
    struct Case {
        const char* what;
        std::function<void(std::vector<PackageResource>&)> mutate;
        std::string message;
    };
    const Case cases[] = {
        {"module tag", [](auto& r) { test::storeU32(bytesOf(r, kObjectModuleType, 1), 72, 0); },
         "object module without its \"ObjM\" tag"},
        {"module pairs", [](auto& r) { bytesOf(r, kObjectModuleType, 1).resize(90); }, "read past end at offset 80"},
        {"simulator tag", [](auto& r) { test::storeU32(bytesOf(r, kSimulatorType, 1), 64, 0); },
         "simulator state without its \"SIMI\" tag"},
        {"simulator globals", [](auto& r) { bytesOf(r, kSimulatorType, 1).resize(100); }, "read past end at offset 76"},
        {"simulator shorter than its header", [](auto& r) { bytesOf(r, kSimulatorType, 1).resize(63); }, "seek past end"},
        {"save type tag", [](auto& r) { test::storeU32(bytesOf(r, kSaveTypeTableType, 0x80), 64, 0); },
         "save type table without its \"objt\" tag"},
        {"save type table version 72", [](auto& r) { test::storeU32(bytesOf(r, kSaveTypeTableType, 0x80), 68, 72); },
         "save type table version 0x48 not supported"},
        {"save type table without its end", [](auto& r) {
             std::vector<uint8_t>& t = bytesOf(r, kSaveTypeTableType, 0x80);
             // Takes off the closing 4 bytes behind the last entry, so the read fails exactly
             // where they began.
             t.resize(t.size() - 4);
         }, "read past end at offset " + std::to_string(test::savedLotFixture().resources[3].bytes.size() - 4)},
    };
    for (const Case& c : cases) {
        std::vector<PackageResource> resources = test::savedLotFixture().resources;
        c.mutate(resources);
        EXPECT_EQ(test::errorText<FormatError>([&] { readResources(resources); }), c.message) << c.what;
    }
}

TEST(SavedState, SaveTypeTablesMerge) {
    std::vector<PackageResource> resources = test::savedLotFixture().resources;
    LotObjects second;
    // The prefix is 64 filler bytes and three words: the tag at 64, the version at 68 and one more
    // at 72. Entries therefore begin at 76.
    second.saveTypePrefix = std::vector<uint8_t>(64, 0x42);
    appendU32(second.saveTypePrefix, kSaveTypeTableType);
    appendU32(second.saveTypePrefix, 73);
    appendU32(second.saveTypePrefix, 0);
    // Id 3 collides with the fixture's table and GUID 0xA0000001 with its chair, which tests both
    // ways of merging.
    second.saveTypes = {{3, {0xB0000003, {}, 0, "Lamp", 0, 0}}, {9, {0xA0000001, {}, 0, "Chair again", 0, 0}}};
    second.saveTypeOrder = {3, 9};
    resources.push_back({{kSaveTypeTableType, 0, 0x81, 0}, second.saveTypeTableBytes()});

    const LotObjects read = readResources(resources);
    // By id the later table wins, and its order list is appended with repeats; the prefix too
    // comes from the last table.
    EXPECT_EQ(read.saveTypeOrder, (std::vector<int16_t>{1, 2, 3, 2, 3, 9}));
    EXPECT_EQ(read.saveTypes.at(3).name, "Lamp");
    EXPECT_EQ(read.saveTypePrefix, second.saveTypePrefix);

    DbpfPackage package = test::memoryPackage(resources);
    const std::map<uint32_t, SaveType> byGuid = saveTypesByGuid(package);
    EXPECT_EQ(byGuid.size(), 4u);
    EXPECT_EQ(byGuid.at(0xA0000001).name, "Chair");  // the first of a GUID wins
    EXPECT_EQ(byGuid.at(0xB0000003).name, "Lamp");

    // With neither prefix nor entries there is no table at all, not even a header.
    EXPECT_TRUE(LotObjects{}.saveTypeTableBytes().empty());
}

TEST(SavedState, SaveTypesByGuidSkipsTablesItCannotUse) {
    std::vector<PackageResource> resources;
    LotObjects old = test::savedLotFixture().state;
    std::vector<uint8_t> tooOld = old.saveTypeTableBytes();
    // The lot reader throws on version 72; here such a table is passed over.
    test::storeU32(tooOld, 68, 72);
    std::vector<uint8_t> cut = old.saveTypeTableBytes();
    cut.resize(76 + 30);  // inside the first entry's name
    resources.push_back({{kSaveTypeTableType, 0, 1, 0}, tooOld});
    resources.push_back({{kSaveTypeTableType, 0, 2, 0}, cut});
    DbpfPackage package = test::memoryPackage(resources);
    EXPECT_TRUE(saveTypesByGuid(package).empty());

    // A header too short to hold its version is not passed over like the two tables before it: the
    // read throws at 68.
    std::vector<uint8_t> headerOnly(70);
    test::storeU32(headerOnly, 64, kSaveTypeTableType);  // the tag, then half a version
    resources.push_back({{kSaveTypeTableType, 0, 3, 0}, headerOnly});
    DbpfPackage shortPackage = test::memoryPackage(resources);
    EXPECT_EQ(test::errorText<FormatError>([&] { saveTypesByGuid(shortPackage); }), "read past end at offset 68");
}

// An unknown kind such as 7 falls back to the plain object record.
TEST(SavedState, RecordTags) {
    EXPECT_EQ(objectRecordTag(0), kObjectStateType);
    EXPECT_EQ(objectRecordTag(1), kMultiTileStateType);
    EXPECT_EQ(objectRecordTag(2), kPersonStateType);
    EXPECT_EQ(objectRecordTag(7), kObjectStateType);
}

}  // namespace
}  // namespace qvt
