// The object catalogs gathered from a package of definitions: which objects each lists, in
// what order, their texts, lookups and thumbnails, and the run-wide cache of gathered
// catalogs keyed by the index's serial.
#include "modes/buy/object_catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "media/image.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/package_builder.h"
#include "tests/support/string_table_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace qvt {
namespace {

using test::ObjdBuilder;
using test::PackageResource;

// Definitions, text tables and model-name lists share this group, so an object reaches its texts
// by instance number alone.
constexpr uint32_t kGroup = 0x7F00CA70;

// An OBJD of the catalog: rooms (word 37), build type (67), price (16), CTSS (39).
ObjdBuilder listed(const std::string& name, uint32_t guid, uint16_t rooms, uint16_t build, uint16_t price,
                   uint16_t strings = 0) {
    // The tests write words as high as 92, which fits in the 100 set here. Further word() calls
    // may follow on the returned builder. With strings left at 0 the object names no text table.
    return ObjdBuilder().name(name).wordCount(100).guid(guid).word(37, rooms).word(67, build).word(16, price).word(39, strings);
}

PackageResource objd(uint32_t instance, const ObjdBuilder& builder, uint32_t group = kGroup) {
    return {{type::OBJD, group, instance, 0}, builder.build()};
}

PackageResource ctss(uint16_t instance, const std::string& name, const std::string& description) {
    // The order matters: the catalog takes the first string as the name and the second as the
    // description.
    return {{type::CTSS, kGroup, instance, 0},
            test::StringTableBuilder().add(name, uiLanguageCode()).add(description, uiLanguageCode()).build()};
}

// An index over packages kept in memory.
struct Packages {
    // Shared with each index built from it, so the contents outlive neither too early nor by
    // accident, and a test can put another package in after the index exists.
    std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    // Kept in the order of adding, which decides whose definition comes first when two packages
    // repeat a GUID.
    std::vector<std::filesystem::path> paths;
    void add(const std::string& name, const std::vector<PackageResource>& resources) {
        test::putPackage(*files, name, resources);
        paths.push_back(name);
    }
    // Each call builds a new index, with a serial of its own.
    std::unique_ptr<ResourceIndex> index() const { return std::make_unique<ResourceIndex>(paths, nullptr, files); }
};

// Collects the OBJD names, not the catalog names, so a list can be compared whole, order included.
std::vector<std::string> names(const std::vector<ObjectCatalogEntry>& entries) {
    std::vector<std::string> out;
    for (const ObjectCatalogEntry& e : entries) out.push_back(e.name);
    return out;
}

class Catalog : public ::testing::Test {
protected:
    // What has been reported is remembered across the run. Without the reset, a warning already
    // given by an earlier test could be missing from the captured stderr of a later one.
    void SetUp() override { resetReportOnceForTesting(); }
    void TearDown() override { resetReportOnceForTesting(); }
};

// Which definitions each catalog takes: room words to buy, build types to build, the first
// of a GUID in each, leads of multi-tile objects only.
TEST_F(Catalog, EachCatalogTakesItsDefinitions) {
    Packages p;
    // Beyond rooms and build type, several entries are kept out by one field each: Tavi by word 7
    // at 2, Hidden by word 14 at 1, Private by its group. The two bed parts share word 8 at 3; the
    // one with word 9 at 0xFFFF is the lead, the one with 1 is left out.
    p.add("a.package", {
                           objd(0x80, listed("Sofa", 0x100, 0x8, 0, 300)),
                           objd(0x81, listed("Door", 0x200, 0, 0x1, 200)),
                           objd(0x82, listed("Both", 0x300, 0x1, 0x1, 100)),
                           objd(0x83, listed("Nowhere", 0x400, 0, 0, 50)),
                           objd(0x84, listed("Tavi", 0x500, 0x1, 0, 50).word(7, 2)),
                           objd(0x85, listed("Hidden", 0x600, 0x1, 0, 50).word(14, 1)),
                           objd(0x86, listed("Bed part", 0x700, 0x2, 0, 50).word(8, 3).word(9, 1)),
                           objd(0x87, listed("Bed", 0x800, 0x2, 0, 900).word(8, 3).word(9, 0xFFFF)),
                           objd(0x88, listed("Private", 0x900, 0x1, 0, 50), 0xFFFFFFFF),
                           // The sofa's GUID again: not bought, but built.
                           objd(0x89, listed("Sofa build twin", 0x100, 0x8, 0x2, 10)),
                       });
    // At price 1 this copy would head the bought list if a later package could replace an earlier
    // GUID.
    p.add("b.package", {objd(0x8A, listed("Sofa later", 0x100, 0x8, 0, 1))});
    const auto index = p.index();
    const ObjectCatalog buy(*index, false), build(*index, true);
    // Prices 100, 300 and 900.
    EXPECT_EQ(names(buy.entries()), (std::vector<std::string>{"Both", "Sofa", "Bed"}));
    // Prices 10, 100 and 200. The first Sofa has build type 0 and never enters this catalog, so
    // its twin is the first of GUID 0x100 here: repeats are judged within each catalog, after the
    // filter.
    EXPECT_EQ(names(build.entries()), (std::vector<std::string>{"Sofa build twin", "Both", "Door"}));
    ASSERT_NE(buy.byGuid(0x800), nullptr);
    EXPECT_TRUE(buy.byGuid(0x800)->multiTile);
    EXPECT_EQ(buy.byGuid(0x100)->name, "Sofa");
    EXPECT_EQ(build.byGuid(0x100)->name, "Sofa build twin");
    // The door has a build type but no room, so the lookup sees only what this catalog lists.
    EXPECT_EQ(buy.byGuid(0x200), nullptr);
}

TEST_F(Catalog, EntriesCarryTheirWordsTextsAndModelNames) {
    Packages p;
    p.add("a.package",
          {objd(0x80, listed("Lamp - Demo", 0x0A000001, 0x9, 0, 120, 0x2000)
                          .word(38, 0x80)
                          .word(92, 0x4)
                          .word(7, 4)
                          .word(33, 5)
                          .word(35, 1)
                          .word(36, 0xFFFF)
                          .word(70, 1)
                          .word(80, 8)
                          .word(86, 14)
                          .word(1, 11)),
           objd(0x81, listed("Untitled", 0x0A000002, 0x1, 0, 60, 0x2001).title("A title")),
           objd(0x82, listed("Nameless", 0x0A000003, 0x1, 0, 70, 0x2002)),
           ctss(0x2000, "Abajur", "Luz suave"),
           ctss(0x2001, "", "sem nome"),
           {{type::STR, kGroup, 0x85, 0}, writeStringTable({"first_model", "lamp_model"})}});
    const auto index = p.index();
    const ObjectCatalog buy(*index, false);
    const ObjectCatalogEntry& lamp = *buy.byGuid(0x0A000001);
    EXPECT_EQ(lamp.catalogName, "Abajur");
    EXPECT_EQ(lamp.description, "Luz suave");
    // Word 70 is 1, an index from zero into the strings of STR 0x85, hence the second one.
    EXPECT_EQ(lamp.modelName, "lamp_model");
    EXPECT_EQ((std::tuple{lamp.group, lamp.instance, lamp.price, lamp.roomFlags, lamp.functionFlags, lamp.functionSubsort}),
              (std::tuple{kGroup, uint16_t{0x80}, 120, uint16_t{0x9}, uint16_t{0x80}, uint16_t{0x4}}));
    EXPECT_EQ((std::tuple{lamp.objectType, lamp.word33, lamp.word35Set, lamp.word36, lamp.word1}),
              (std::tuple{uint16_t{4}, 5, true, 0xFFFF, uint16_t{11}}))
        << "words are unsigned";
    // Word 80 lands in slot 0 and word 86 in slot 6; the five between were not set and read as
    // zero.
    EXPECT_EQ(lamp.words80to86, (std::array<uint16_t, 7>{8, 0, 0, 0, 0, 0, 14}));
    // Flags 0x9 have bits 0 and 3 set. Room 32 must answer yes as well, although the flags hold 16
    // bits: the number wraps round to bit 0.
    EXPECT_TRUE(lamp.hasRoom(0) && lamp.hasRoom(3) && lamp.hasRoom(32) && !lamp.hasRoom(1));
    // Word 38 is 0x80, which is bit 7 alone.
    EXPECT_TRUE(lamp.hasFunction(7));
    // An empty name takes the title, no title the OBJD name; the description stays.
    EXPECT_EQ(buy.byGuid(0x0A000002)->catalogName, "A title");
    EXPECT_EQ(buy.byGuid(0x0A000002)->description, "sem nome");
    // Word 39 asks for table 0x2002, which the package does not hold; a missing table falls back
    // just as an empty name does.
    EXPECT_EQ(buy.byGuid(0x0A000003)->catalogName, "Nameless");
    EXPECT_EQ(buy.byGuid(0x0A000003)->modelName, "first_model");
}

// Price first, then the catalog name in byte order (upper case first); equals keep their
// resource order.
TEST_F(Catalog, SortedByPriceThenName) {
    Packages p;
    p.add("a.package", {objd(0x80, listed("a", 1, 1, 0, 5)), objd(0x81, listed("B", 2, 1, 0, 5)),
                        objd(0x82, listed("C", 3, 1, 0, 1)), objd(0x83, listed("B", 4, 1, 0, 5))});
    // The index is a temporary that is gone after this line, so everything below rests on what the
    // catalog holds itself.
    const ObjectCatalog buy(*p.index(), false);
    std::vector<uint32_t> guids;
    for (const ObjectCatalogEntry& e : buy.entries()) guids.push_back(e.guid);
    // GUID 3 costs 1 and leads. The other three cost 5: "B" (byte 0x42) comes before "a" (0x61),
    // and the two named "B" stay in instance order, 2 before 4.
    EXPECT_EQ(guids, (std::vector<uint32_t>{3, 2, 4, 1}));
}

TEST_F(Catalog, LookupsByGuidTextNameAndCategory) {
    Packages p;
    p.add("a.package", {objd(0x80, listed("Chair - Demo", 0x1A2B, 0x1, 0, 10, 0x2000).word(38, 0x1).word(92, 0x2)),
                        objd(0x81, listed("Fridge - Demo", 0x1A2C, 0x1, 0, 20).word(38, 0x4)),
                        objd(0x82, listed("0xZebra", 0x1A2D, 0x2, 0, 30).word(38, 0x1)), ctss(0x2000, "Cadeira", "")});
    const ObjectCatalog buy(*p.index(), false);
    // Text of 0x and hexadecimal digits is read as a GUID; the case of the x and of the digits
    // does not matter.
    EXPECT_EQ(buy.find("0x1A2B")->name, "Chair - Demo");
    EXPECT_EQ(buy.find("0X1a2c")->name, "Fridge - Demo");
    EXPECT_EQ(buy.find("0x9999"), nullptr);
    // Nine digits need more than 32 bits. The value must be refused, not cut down to its low
    // digits, which might match some other object.
    EXPECT_EQ(buy.find("0x123456789"), nullptr) << "beyond any GUID";
    EXPECT_EQ(buy.find("0xZebra")->name, "0xZebra") << "no hexadecimal digit: a name";
    EXPECT_EQ(buy.find("0x")->name, "0xZebra") << "held in its name";
    // Names and catalog names are compared without regard to case.
    EXPECT_EQ(buy.find("fridge - demo")->name, "Fridge - Demo");
    EXPECT_EQ(buy.find("CADEIRA")->name, "Chair - Demo");
    // No name equals this text, so a name that contains it is enough.
    EXPECT_EQ(buy.find("ridge")->name, "Fridge - Demo");
    EXPECT_EQ(buy.find("deir")->name, "Chair - Demo") << "held in the catalog name";
    EXPECT_EQ(buy.find("sofa"), nullptr);
    // Entries are sorted by price, so the first is the chair at 10.
    EXPECT_EQ(buy.find("")->name, "Chair - Demo") << "no empty name: the first entry";

    // Categories are bit numbers and -1 asks for no narrower choice. Chair and 0xZebra both have
    // word 38 at 0x1, bit 0.
    EXPECT_EQ(buy.byFunction(0, -1).size(), 2u);
    // The second number is a bit of word 92: the chair has 0x2, bit 1, and 0xZebra has none.
    EXPECT_EQ(buy.byFunction(0, 1).size(), 1u);
    EXPECT_EQ(buy.byFunction(2, -1).size(), 1u);
    EXPECT_EQ(buy.byRoom(0, -1).size(), 2u);
    // For rooms the second number is a function bit: of the two objects in room 0 only the fridge
    // has bit 2 (0x4).
    EXPECT_EQ(buy.byRoom(0, 2).size(), 1u);
    EXPECT_EQ(buy.byRoom(1, 0).front()->name, "0xZebra");
    EXPECT_STREQ(functionCategoryName(0), "Seating");
    EXPECT_STREQ(functionCategoryName(8), "Hobbies");
    EXPECT_STREQ(roomCategoryName(3), "Living Room");
    // Numbers past either end of the names give a question mark rather than an out-of-range read.
    EXPECT_STREQ(roomCategoryName(9), "?");
    EXPECT_STREQ(functionCategoryName(-1), "?");
}

TEST_F(Catalog, BrokenResourcesAreReportedAndPassedOver) {
    Packages p;
    // The good object points at a text table and a model list that both fail to decode, so one
    // entry meets two faults while the broken OBJD yields no entry at all.
    p.add("a.package", {objd(0x80, listed("Good", 1, 1, 0, 5, 0x2000).word(70, 0)),
                        {{type::OBJD, kGroup, 0x81, 0}, {1, 2, 3}},
                        {{type::CTSS, kGroup, 0x2000, 0}, {0xFD, 0xFF, 9}},
                        {{type::STR, kGroup, 0x85, 0}, {0xFD, 0xFF}}});
    // Capturing starts before the catalog is built, because gathering is what reads the resources
    // and reports them.
    testing::internal::CaptureStderr();
    const ObjectCatalog buy(*p.index(), false);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(buy.entries().size(), 1u);
    // A broken text table costs only the texts: the OBJD name stands in, and the model name stays
    // empty.
    EXPECT_EQ(buy.entries()[0].catalogName, "Good");
    EXPECT_EQ(buy.entries()[0].modelName, "");
    for (const std::string category : {"catalog OBJD", "catalog strings", "catalog model names"}) {
        EXPECT_NE(log.find(category), std::string::npos) << category << "\n" << log;
    }
    // The log gives both numbers in decimal, so instance 0x81 appears as 129.
    EXPECT_NE(log.find(std::to_string(kGroup) + ":129"), std::string::npos) << "the broken OBJD's group and instance";
}

// The cache serves a catalog again for the same index and count; a new index takes a new
// serial even where it takes the place of another, and more definitions are gathered anew.
TEST_F(Catalog, TheCacheKnowsEachIndexBySerial) {
    Packages first;
    first.add("one.package", {objd(0x80, listed("First", 1, 1, 0, 5))});
    Packages second;
    second.add("one.package", {objd(0x80, listed("Second", 2, 1, 0, 5))});
    std::optional<ResourceIndex> index;
    index.emplace(first.paths, nullptr, first.files);
    const uint64_t serial = index->serial();
    EXPECT_EQ(names(ObjectCatalog(*index, false).entries()), (std::vector<std::string>{"First"}));
    // Asking twice must give the same list, whether it is gathered or served from the cache.
    EXPECT_EQ(names(ObjectCatalog(*index, false).entries()), (std::vector<std::string>{"First"}));
    index.reset();
    // An optional builds its value in its own storage, so a cache keyed by address would hand back
    // "First" here.
    index.emplace(second.paths, nullptr, second.files);  // the same address
    EXPECT_NE(index->serial(), serial);
    EXPECT_EQ(names(ObjectCatalog(*index, false).entries()), (std::vector<std::string>{"Second"}));

    test::putPackage(*second.files, "more.package", {objd(0x81, listed("More", 3, 1, 0, 9))});
    // The index stays the same object while its definitions go from one to two; the catalog cached
    // for one must not be served for two.
    index->load("more.package");
    EXPECT_EQ(names(ObjectCatalog(*index, false).entries()), (std::vector<std::string>{"Second", "More"}));
}

TEST_F(Catalog, ThumbnailsByGroupAndModelName) {
    Packages p;
    p.add("a.package", {objd(0x80, listed("Lamp", 1, 1, 0, 5).word(70, 0)), objd(0x81, listed("Chair", 2, 1, 0, 6).word(70, 1)),
                        objd(0x82, listed("Bare", 3, 1, 0, 7).word(70, 2)),
                        {{type::STR, kGroup, 0x85, 0}, writeStringTable({"lamp_model", "chair_model", "bare_model"})}});
    const auto index = p.index();
    ObjectCatalog buy(*index, false);
    const RgbaImage red = test::solidImage(4, 4, {255, 0, 0, 255});
    test::TempDir dir;
    const uint32_t lampKey = catalogThumbnailKey(kGroup, "lamp_model");
    // The key hashes the group in decimal followed by the model name in upper case, so the case of
    // a model name makes no difference.
    EXPECT_EQ(lampKey, nameInstanceHighId(std::to_string(kGroup) + "LAMP_MODEL"));
    // The lamp's key occurs three times: blue under another type, then red, then a smaller green
    // one. The chair's entry is not a decodable image.
    const std::filesystem::path path = test::writePackage(
        dir.path() / "thumbs.package",
        {{{type::IMG, 0, lampKey, 0}, encodePng(test::solidImage(4, 4, {0, 0, 255, 255}))},  // another type
         {{kCatalogThumbnailType, 0, lampKey, 0}, encodePng(red)},
         {{kCatalogThumbnailType, 0, lampKey, 0}, encodePng(test::solidImage(2, 2, {0, 255, 0, 255}))},
         {{kCatalogThumbnailType, 0, catalogThumbnailKey(kGroup, "chair_model"), 0}, {1, 2, 3, 4}}});

    EXPECT_EQ(buy.thumbnail(*buy.byGuid(1)), nullptr) << "no package yet";
    testing::internal::CaptureStderr();
    // A package that cannot be opened is reported and leaves no thumbnails, yet the catalog can
    // still open another afterwards.
    buy.openThumbnails(dir.path() / "missing.package");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("catalog thumbnails"), std::string::npos);
    EXPECT_EQ(buy.thumbnailCount(), 0u);

    buy.openThumbnails(path);
    // Distinct instances are counted, so the lamp's two images make one. The chair counts too,
    // since opening does not decode anything.
    EXPECT_EQ(buy.thumbnailCount(), 2u);
    const RgbaImage* lamp = buy.thumbnail(*buy.byGuid(1));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(*lamp, red) << "the first of the instance, of the thumbnails' type";
    // The same pointer, not merely an equal image: the decoded picture is held by the catalog and
    // handed out again.
    EXPECT_EQ(buy.thumbnail(*buy.byGuid(1)), lamp) << "kept";
    // This object has a model name, but no image lies under its key.
    EXPECT_EQ(buy.thumbnail(*buy.byGuid(3)), nullptr);
    // One that does not decode is not read again: the package may be gone by then.
    EXPECT_EQ(buy.thumbnail(*buy.byGuid(2)), nullptr);
    // Emptying the file means that another attempt to read the image would find no data.
    std::ofstream(path, std::ios::trunc).close();
    testing::internal::CaptureStderr();
    EXPECT_EQ(buy.thumbnail(*buy.byGuid(2)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Catalog, ATwinTakesAnotherDefinitionsKeyAndModel) {
    Packages p;
    // The diagonal window has neither rooms nor a build type, so no catalog lists it and its
    // definition has to come from the index.
    p.add("a.package", {objd(0x80, listed("Window", 0x10, 0, 1, 80, 0x2000).word(70, 0)),
                        objd(0x81, listed("Window diagonal", 0x11, 0, 0, 0).word(70, 1)), ctss(0x2000, "Janela", "De vidro"),
                        {{type::STR, kGroup, 0x85, 0}, writeStringTable({"window", "window_diag"})},
                        {{type::OBJD, kGroup, 0x82, 0}, {7, 7}}});
    const auto index = p.index();
    const ObjectCatalog build(*index, true);
    const ObjectCatalogEntry& window = *build.byGuid(0x10);
    const ObjectCatalogEntry twin = catalogTwin(window, *index, kGroup, 0x81);
    // Instance, GUID, name and model come from the twin's own OBJD; its word 70 at 1 picks the
    // second string.
    EXPECT_EQ((std::tuple{twin.instance, twin.guid, twin.name, twin.modelName}),
              (std::tuple{uint16_t{0x81}, 0x11u, std::string("Window diagonal"), std::string("window_diag")}));
    // Texts and price stay those of the window: 80, although the diagonal's own price is 0.
    EXPECT_EQ((std::tuple{twin.catalogName, twin.description, twin.price}),
              (std::tuple{std::string("Janela"), std::string("De vidro"), 80}));
    EXPECT_EQ(catalogTwin(window, *index, kGroup, 0x99), window) << "no such OBJD";
    testing::internal::CaptureStderr();
    // An OBJD too short to read also gives back the entry unchanged, but unlike a missing one it
    // is reported.
    EXPECT_EQ(catalogTwin(window, *index, kGroup, 0x82), window);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the catalog twin of"), std::string::npos);
}

}  // namespace
}  // namespace qvt
