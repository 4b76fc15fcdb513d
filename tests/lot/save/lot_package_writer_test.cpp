/*
 * Writes small packages to a temporary folder, rewrites them through writeLotPackage and compares
 * the result with the source. The writer tests open a source, read its object states, change them
 * in memory where the case needs it, and write to a second path. The source supplies the entries
 * the state does not touch, so both bytes and entry order are checked. The LotUiState cases need
 * no files: they parse byte vectors and search in-memory packages.
 */
#include "lot/save/lot_package_writer.h"

#include <gtest/gtest.h>

#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tests/support/temp_dir.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using namespace saved;

// Keeps the order of the package's entries, so comparing two of these lists checks placement as
// well as presence.
std::vector<ResourceKey> keysOf(const DbpfPackage& package) {
    std::vector<ResourceKey> keys;
    for (const DbpfEntry& entry : package.entries())
        if (entry.type != type::DIR) keys.push_back(entry.key());
    return keys;
}

class LotPackageWriter : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the tests can reuse the same file names;
    // Refusals relies on out.package not being there beforehand.
    test::TempDir dir{"qvt-lot-writer"};
};

TEST_F(LotPackageWriter, WithoutSavedStateEveryEntryIsCopiedAsStored) {
    const fs::path source = test::writePackage(
        dir / "lot.package", {{{0x1234, 1, 1, 0}, std::vector<uint8_t>(400, 'a'), true},
                              {{0x1234, 1, 2, 7}, test::noiseBytes(100, 3), true},
                              {{0x5678, 2, 3, 0}, test::bytesOf("small")}});
    DbpfPackage package(source);
    readLotObjectStates(package).writeLotPackage(package, dir / "out.package");
    DbpfPackage written(dir / "out.package");
    ASSERT_EQ(keysOf(written), keysOf(package));
    for (size_t i = 0; i < written.entries().size(); ++i) {
        const DbpfEntry& a = package.entries()[i];
        const DbpfEntry& b = written.entries()[i];
        EXPECT_EQ(b.compressed, a.compressed) << i;
        EXPECT_EQ(written.readRaw(b), package.readRaw(a)) << i;
    }
    // Without this the flag comparison above would also hold if neither package had compressed
    // anything.
    EXPECT_TRUE(written.entries()[0].compressed);
}

TEST_F(LotPackageWriter, RebuildsStateAndPlacesAddedAndDroppedResources) {
    test::SavedLotFixture f = test::savedLotFixture();
    const fs::path source = test::writePackage(dir / "lot.package", f.resources);
    DbpfPackage package(source);
    LotObjects state = readLotObjectStates(package);
    // Object 5 leaves; object 7 is new; SREL 5->1 is dropped; a block is replaced and one added.
    state.objects.erase(state.objects.begin() + 2);
    // A copy of object 1's state under an id the source has no body for, so its body gets group
    // 0xFFFFFFFF in the expected keys.
    ObjectSavedState fresh = state.objects[0];
    fresh.id = 7;
    state.objects.push_back(fresh);
    state.pairs = {{2, 2}, {1, 1}, {7, 1}};
    state.saveTypeOfObject = {{1, 1}, {2, 2}, {7, 1}};
    state.dropped.push_back({kRelationshipType, 0x1D000000, 5u << 16 | 1, {}});
    // The source has this type, group and instance, so the new bytes take that entry's place. The
    // next one, in group 0xFFFFFFFF, matches nothing and goes to the end.
    state.added.push_back({0xFA1C39F7, 0x1D000000, 1, test::bytesOf("new block 1")});
    state.added.push_back({0xFA1C39F7, 0xFFFFFFFF, 7, test::bytesOf("block 7")});
    // The same key as the dropped entry, 5 << 16 | 1 = 0x50001. The drop empties the old place
    // after 1 << 16 | 5, and the added bytes are still written, but among the entries at the end.
    state.added.push_back({kRelationshipType, 0x1D000000, 5u << 16 | 1, test::bytesOf("both")});
    state.writeLotPackage(package, dir / "out.package");
    EXPECT_FALSE(package.isOpen());

    DbpfPackage written(dir / "out.package");
    const uint32_t g = 0x1D000000;
    const std::vector<ResourceKey> expected{
        {kObjectModuleType, g, 1, 0}, {kObjectModuleType, g, 2, 0}, {kSimulatorType, g, 1, 0},
        {kSaveTypeTableType, g, 0x80, 0}, {0xFA1C39F7, g, 1, 0}, {0xFA1C39F7, g, 5, 0},
        {0xFA1C39F7, g, 9, 0}, {kOwnBlockType, g, 0, 0}, {kOwnBlockType, g, 5, 0}, {kOwnBlockType, g, 77, 0},
        {kRelationshipType, g, 1u << 16 | 5, 0},
        // The bodies, in id order; object 7 had none in the source.
        {kObjectStateType, g, 1, 0}, {kMultiTileStateType, g, 2, 0}, {kObjectStateType, 0xFFFFFFFF, 7, 0},
        // What replaced no entry, by type, group and instance.
        {kRelationshipType, g, 5u << 16 | 1, 0}, {0xFA1C39F7, 0xFFFFFFFF, 7, 0}};
    EXPECT_EQ(keysOf(written), expected);
    EXPECT_EQ(written.read(*written.find({0xFA1C39F7, g, 1, 0})), test::bytesOf("new block 1"));
    const LotObjects read = readLotObjectStates(written);
    ASSERT_EQ(read.objects.size(), 3u);
    EXPECT_EQ(read.objects[2].id, 7);
    EXPECT_TRUE(read.objects[0] == state.objects[0]);
    // The pairs were set out of id order (2, 1, 7), so this also checks that their order survives.
    EXPECT_EQ(read.pairs, state.pairs);
}

// An added resource names only type, group and instance. It replaces the entry that matches on
// those three, and the written key keeps the source's high instance, here 9.
TEST_F(LotPackageWriter, AnAddedKeyKeepsTheEntrysInstanceHigh) {
    const fs::path source = test::writePackage(dir / "lot.package", {{{0x1234, 1, 1, 9}, test::bytesOf("old")}});
    DbpfPackage package(source);
    LotObjects state = readLotObjectStates(package);
    state.added.push_back({0x1234, 1, 1, test::bytesOf("new")});
    state.writeLotPackage(package, dir / "out.package");
    DbpfPackage written(dir / "out.package");
    EXPECT_EQ(keysOf(written), (std::vector<ResourceKey>{{0x1234, 1, 1, 9}}));
    EXPECT_EQ(written.read(written.entries()[0]), test::bytesOf("new"));
}

TEST_F(LotPackageWriter, Refusals) {
    test::SavedLotFixture f = test::savedLotFixture();
    const fs::path source = test::writePackage(dir / "lot.package", f.resources);
    DbpfPackage package(source);
    const LotObjects state = readLotObjectStates(package);
    // A hard link is the same file under an unrelated path, so comparing path text would not catch
    // it.
    fs::create_hard_link(source, dir / "link.package");
    for (const fs::path& target : {source, dir / "link.package", dir / "." / "lot.package"}) {
        EXPECT_EQ(test::errorText([&] { state.writeLotPackage(package, target); }),
                  "refusing to write a lot over its source package")
            << target;
    }

    std::vector<test::PackageResource> noModule;
    for (const test::PackageResource& r : f.resources)
        if (r.key.type != kObjectModuleType) noModule.push_back(r);
    const fs::path bare = test::writePackage(dir / "bare.package", noModule);
    DbpfPackage barePackage(bare);
    // The state comes from the intact lot; the refusal depends on the package passed in.
    EXPECT_EQ(test::errorText([&] { state.writeLotPackage(barePackage, dir / "out.package"); }),
              "no object module (ObjM) in " + bare.string() + ": its objects cannot be saved");
    EXPECT_FALSE(fs::exists(dir / "out.package"));
}

TEST(LotUiState, WrittenAndParsed) {
    const LotUiState state{2, true, 5, 6};
    const std::vector<uint8_t> bytes = lotUiStateBytes(state, "lot name");
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "lot name");
    EXPECT_EQ(parseLotUiState(bytes), state);

    std::vector<uint8_t> flagless = bytes;
    flagless[68] = 0;
    EXPECT_EQ(parseLotUiState(flagless), (LotUiState{2, false, 5, 6}));
    std::vector<uint8_t> zeroLayout(80, 0);
    EXPECT_EQ(parseLotUiState(zeroLayout), std::nullopt);
    zeroLayout.resize(84, 0);
    // Here the flag comes out true although byte 68 is zero, while flagless, with the same byte
    // zero, gives false: the other bytes decide how the flag is read.
    zeroLayout[76] = 3;
    EXPECT_EQ(parseLotUiState(zeroLayout), (LotUiState{0, true, 3, 0}));
    EXPECT_EQ(parseLotUiState(std::vector<uint8_t>(71, 1)), std::nullopt);
    EXPECT_EQ(parseLotUiState(std::vector<uint8_t>(79, 1)), std::nullopt);

    // An entry of another type comes first, so the state has to be found by its type.
    DbpfPackage package = test::memoryPackage({{{0x1234, 1, 1, 0}, {}}, {{kLotUiStateType, 1, 2, 0}, bytes}});
    EXPECT_EQ(readLotUiState(package), state);
    DbpfPackage none = test::memoryPackage({{{0x1234, 1, 1, 0}, {}}});
    EXPECT_EQ(readLotUiState(none), std::nullopt);
}

}  // namespace
}  // namespace qvt
