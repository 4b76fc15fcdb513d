/*
 * Checks the reader and writer of choreography requests inside a person block. Blocks come from
 * the test builders, which also report the offsets they wrote at, so readPersonBlock can be
 * compared both by value and by position. The tests go from whole blocks in each version, through
 * blocks that must be refused, to replacing the request list with spliceChoreoRequests and to
 * single damaged entries given to readRequestEntry. The two readers report differently:
 * readPersonBlock leaves ok false, while readRequestEntry throws FormatError.
 */
#include "vm/state/choreography_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"
#include "tests/support/person_block_builder.h"

namespace qvt {
namespace {

using test::ObjectBlockSpec;
using test::PersonBodySpec;

ObjectBlockSpec personObject(uint32_t objectVersion, uint32_t personVersion) {
    ObjectBlockSpec spec;
    spec.classes = test::objectClasses(objectVersion, personVersion);
    // The extra class in front keeps the reader from taking the first header for the object's own.
    // Names, groups, transforms and entries vary in length, so each has to be walked correctly to
    // arrive at the person body.
    spec.classes.insert(spec.classes.begin(), {0x12345678, 3, "cDerived"});
    spec.headerText = "tavi";
    spec.groups = {{"materials", 12, {{"skin", "body"}}}};
    spec.transforms = {{"tavi_objt", {}}, {"head", {{0, 0, 1.5f}, {0, 0, 0, 1}}}};
    spec.entries = {{"a", "b", 7}};
    return spec;
}

// Records as the reader gives them: the builder's offsets filled in.
std::vector<ChoreoRequestRecord> placed(std::vector<ChoreoRequestRecord> records, const test::PersonBlock& block) {
    // Needs a block built from at least as many requests, in the same order, since position i of
    // one is taken as position i of the other.
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].start = block.requests[i].first;
        records[i].end = block.requests[i].second;
    }
    return records;
}

TEST(PersonBlock, ReadsEveryPersonAndObjectVersion) {
    for (uint32_t personVersion = 8; personVersion <= 16; ++personVersion) {
        for (const uint32_t objectVersion : {12u, 13u, 14u, 15u, 16u, 17u}) {
            const ChoreoRequestRecord anim = test::sampleRequest(1, 11, 2, personVersion);
            const ChoreoRequestRecord lookAt = test::sampleRequest(2, 6, 1, objectVersion);
            PersonBodySpec body;
            body.version = personVersion;
            // The optional parts vary with the version, so that they meet in different
            // combinations: transforms are present in even versions, the second older flag is set
            // in 9, 12 and 15, and the look-at builder's argument runs through 2 to 5.
            body.transforms = personVersion % 2 == 0;
            body.older = {true, personVersion % 3 == 0};
            body.requestCounter = 40 + personVersion;
            body.requests = {test::animRequest(anim), test::kindZeroRequest(),
                             test::lookAtRequest(lookAt, 2 + personVersion % 4)};
            body.tail = {9, 8, 7};
            const test::PersonBlock block = test::personBlock(personObject(objectVersion, personVersion), body);
            const std::string label = std::to_string(personVersion) + "/" + std::to_string(objectVersion);

            const PersonBlockInfo info = readPersonBlock(block.bytes);
            ASSERT_TRUE(info.ok) << label;
            EXPECT_EQ(info.personVersion, personVersion) << label;
            EXPECT_EQ(info.bodyStart, block.bodyStart) << label;
            EXPECT_EQ(info.counterOffset, block.counterOffset) << label;
            EXPECT_EQ(info.requestCounter, body.requestCounter) << label;
            EXPECT_EQ(info.listOffset, block.listOffset) << label;
            EXPECT_EQ(info.listEnd, block.listEnd) << label;
            // A default record is what a kind 0 entry must read as, apart from its offsets.
            ChoreoRequestRecord zero;
            EXPECT_TRUE(info.requests == placed({anim, zero, lookAt}, block)) << label;
        }
    }
}

TEST(PersonBlock, EveryAnimRequestVersion) {
    for (uint32_t animVersion = 1; animVersion <= 11; ++animVersion) {
        const ChoreoRequestRecord record = test::sampleRequest(1, animVersion, animVersion % 2 + 1, animVersion);
        PersonBodySpec body;
        body.requests = {test::animRequest(record, static_cast<int>(animVersion) - 2)};
        const test::PersonBlock block = test::personBlock(personObject(17, 16), body);
        const PersonBlockInfo info = readPersonBlock(block.bytes);
        ASSERT_TRUE(info.ok) << animVersion;
        EXPECT_TRUE(info.requests == placed({record}, block)) << animVersion;
    }
}

TEST(PersonBlock, BlocksItDoesNotRead) {
    const auto block = [](uint32_t objectVersion, uint32_t personVersion, std::vector<std::vector<uint8_t>> requests = {}) {
        PersonBodySpec body;
        // Version 0 asks for an object without the person class; the body that follows is then
        // written as version 16.
        body.version = personVersion == 0 ? 16 : personVersion;
        body.requests = std::move(requests);
        return test::personBlock(personObject(objectVersion, personVersion), body).bytes;
    };
    std::vector<uint8_t> kindThree;
    appendU32(kindThree, 3);
    ObjectBlockSpec nine = personObject(17, 16);
    nine.classes.insert(nine.classes.begin(), 7, {1, 1, "cMore"});  // "cObject" is the tenth

    // personVersion 0 tells a caller that the object is not a person, apart from ok being false.
    EXPECT_EQ(readPersonBlock(block(17, 0)).personVersion, 0u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cut case removes one byte from this block; reading the whole block as well shows that
    // the missing byte is what makes it fail.
    const std::vector<uint8_t> good = block(17, 16, {test::animRequest(test::sampleRequest(1, 11, 1, 1))});
    // The version rows change one number at a time: 11 and 18 are paired with person version 12,
    // which reads with object versions 12 to 17, and 7 and 17 lie just outside person versions 8
    // to 16.
    const Case cases[] = {
        {"not a person", block(17, 0)},
        {"person version 7", block(17, 7)},
        {"person version 17", block(17, 17)},
        {"object version 11", block(11, 12)},
        {"object version 18", block(18, 12)},
        {"cObject past eight headers", test::personBlock(nine, {}).bytes},
        {"request kind 3", block(17, 16, {kindThree})},
        {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"shorter than the header", std::vector<uint8_t>(63)},
    };
    EXPECT_TRUE(readPersonBlock(good).ok);
    for (const Case& c : cases) EXPECT_FALSE(readPersonBlock(c.bytes).ok) << c.what;
}

TEST(PersonBlock, EmptyListsAndKindZero) {
    PersonBodySpec body;
    body.version = 15;
    const test::PersonBlock empty = test::personBlock(personObject(16, 15), body);
    const PersonBlockInfo info = readPersonBlock(empty.bytes);
    ASSERT_TRUE(info.ok);
    EXPECT_TRUE(info.requests.empty());
    EXPECT_EQ(info.listEnd, info.listOffset + 4);

    body.requests = {test::kindZeroRequest()};
    const PersonBlockInfo zero = readPersonBlock(test::personBlock(personObject(16, 15), body).bytes);
    ASSERT_EQ(zero.requests.size(), 1u);
    EXPECT_EQ(zero.requests[0].kind, 0u);
    // 4 bytes: the entry is its kind word and nothing else.
    EXPECT_EQ(zero.requests[0].end - zero.requests[0].start, 4u);
}

TEST(PersonBlock, SplicingKeepsEveryOtherByte) {
    PersonBodySpec body;
    body.version = 13;
    body.requestCounter = 12;
    body.requests = {test::lookAtRequest(test::sampleRequest(2, 9, 2, 1), 5),
                     test::animRequest(test::sampleRequest(1, 10, 1, 2)), test::kindZeroRequest()};
    body.tail = {1, 2, 3, 4, 5};
    const test::PersonBlock block = test::personBlock(personObject(14, 13), body);
    const PersonBlockInfo info = readPersonBlock(block.bytes);
    ASSERT_TRUE(info.ok);

    // Cuts the original entries out by the offsets the reader gave, so putting them back with the
    // same counter must give the same bytes. That checks start and end of each record as well as
    // the splice.
    std::vector<std::vector<uint8_t>> own;
    for (const ChoreoRequestRecord& r : info.requests)
        own.emplace_back(block.bytes.begin() + static_cast<ptrdiff_t>(r.start), block.bytes.begin() + static_cast<ptrdiff_t>(r.end));
    EXPECT_EQ(spliceChoreoRequests(block.bytes, info, own, 12), block.bytes);

    AnimRequestSpec spec;
    spec.animName = "wave";
    // One entry replaces three, so everything after the list moves; the parts to compare are the
    // bytes before the counter and the five tail bytes, measured from the end.
    const std::vector<uint8_t> spliced = spliceChoreoRequests(block.bytes, info, {writeAnimRequestEntry(spec)}, 99);
    const PersonBlockInfo after = readPersonBlock(spliced);
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(after.requestCounter, 99u);
    ASSERT_EQ(after.requests.size(), 1u);
    EXPECT_EQ(after.requests[0].animName, "wave");
    EXPECT_TRUE(std::equal(block.bytes.begin(), block.bytes.begin() + static_cast<ptrdiff_t>(info.counterOffset), spliced.begin()));
    EXPECT_TRUE(std::equal(block.bytes.end() - 5, block.bytes.end(), spliced.end() - 5));
}

TEST(AnimRequestEntry, ReadsBackAsWritten) {
    AnimRequestSpec spec;
    spec.requestId = 0x60000000;
    spec.animName = "a2o-dance";
    spec.personPriority = 5;
    spec.nowMs = 10000;
    spec.timeMs = 1000.0f;
    spec.lengthMs = 4000.0f;
    spec.speed = 3.0f;
    spec.blendOut = 0;
    spec.holdFlag = 1;
    spec.repeatCount = -1;
    PersonBodySpec body;
    body.requests = {writeAnimRequestEntry(spec)};
    const PersonBlockInfo info = readPersonBlock(test::personBlock(personObject(17, 16), body).bytes);
    ASSERT_TRUE(info.ok);
    ASSERT_EQ(info.requests.size(), 1u);
    const ChoreoRequestRecord& r = info.requests[0];
    EXPECT_EQ(r.kind, 1u);
    EXPECT_EQ(r.animVersion, 11u);
    EXPECT_EQ(r.choreoVersion, 1u);
    EXPECT_EQ(r.requestId, 0x60000000u);
    EXPECT_EQ(r.animName, "a2o-dance");
    EXPECT_EQ(r.priorityName, "zeh");  // from the person priority
    EXPECT_EQ(r.timeMs, 1000.0f);
    // 1000 ms at speed 3 is 333.3 ms of clock time, cut to 333. The progress below is 1000 / 4000.
    EXPECT_EQ(r.startTimeMs, 10000 - 333);
    EXPECT_FLOAT_EQ(r.progress, 0.25f);
    EXPECT_EQ(r.endMode, 3u);
    EXPECT_EQ(r.priority, 5u);
    EXPECT_EQ(r.speed, 3.0f);
    EXPECT_TRUE(r.holdFlag);
    EXPECT_EQ(r.repeatCount, -1);
    EXPECT_FALSE(r.blendOut);
    EXPECT_EQ(r.animResource, "a2o-dance_anim");
}

TEST(ChoreoRequest, RecordFaults) {
    // Each patch works on a freshly built entry, so damage from one check does not reach the next.
    const auto entry = [](auto patch) {
        std::vector<uint8_t> bytes = test::animRequest(test::sampleRequest(1, 11, 1, 1));
        patch(bytes);
        ByteReader reader(bytes);
        return test::errorText<FormatError>([&] { readRequestEntry(reader); });
    };
    const auto word = [](size_t offset, uint32_t value) {
        // Captures by value because the returned lambda outlives offset and value.
        return [=](std::vector<uint8_t>& b) { test::storeU32(b, offset, value); };
    };
    EXPECT_EQ(entry(word(4, 1)), "not a cAnimRequest");
    // The first request of sampleRequest(1, 11, 1, 1) lays its end event callback at 128,
    // its cChoreoRequestAnim at 144, its cChoreoRequest at 152 and its blend function at 200.
    const std::vector<uint8_t> plain = test::animRequest(test::sampleRequest(1, 11, 1, 1));
    // Confirms that the offsets still match the builder before the entry is patched at them. A
    // changed layout would otherwise damage some other word and give a confusing message.
    ASSERT_EQ(test::loadU32At(plain, 128), 0u);
    EXPECT_EQ(entry(word(128, 5)), "cAnimRequest with an end event callback");
    EXPECT_EQ(entry(word(144, 0)), "not a cChoreoRequestAnim");
    EXPECT_EQ(entry(word(152, 0)), "not a cChoreoRequest");
    EXPECT_EQ(entry(word(200, 0)), "not a cBlendFunction2");
    // The last read takes four bytes and starts at size - 4. With one byte gone three are left,
    // and the message gives the offset where the read began.
    EXPECT_EQ(entry([](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }), "read past end at offset " + std::to_string(plain.size() - 4));

    std::vector<uint8_t> lookAt = test::lookAtRequest(test::sampleRequest(2, 11, 1, 1), 3);
    test::storeU32(lookAt, 144, 0);  // the look-at class id
    ByteReader reader(lookAt);
    EXPECT_EQ(test::errorText<FormatError>([&] { readRequestEntry(reader); }), "not a cChoreoRequestLookAt");
}

TEST(ChoreoRequest, BlendPointsAreSkippedInSixtyFourBits) {
    // 2^28 points of 16 bytes: a 32-bit product would skip nothing and read on.
    std::vector<uint8_t> bytes = test::animRequest(test::sampleRequest(1, 11, 1, 1), 0);
    ASSERT_EQ(test::loadU32At(bytes, 200), kBlendFunction2Class);
    test::storeU32(bytes, 216, 0x10000000);
    ByteReader reader(bytes);
    EXPECT_EQ(test::errorText<FormatError>([&] { readRequestEntry(reader); }), "seek past end");
}

TEST(Priority, NamesAndValues) {
    // Out-of-range values are clamped: -3 takes the lowest person name, and 100 the same as 7.
    EXPECT_EQ(priorityName(-3, true), "zel");
    EXPECT_EQ(priorityName(3, true), "zem");
    EXPECT_EQ(priorityName(7, true), "zeu");
    EXPECT_EQ(priorityName(100, true), "zeu");
    EXPECT_EQ(priorityName(9, false), "ovu");
    EXPECT_EQ(priorityName(-1, false), "osl");
    EXPECT_EQ(priorityName(4, false), "obj");
    EXPECT_EQ(priorityName(5, false), "ovh");
    for (const char* name : {"zel", "zem", "zeh", "zeu"}) EXPECT_EQ(priorityName(priorityValue(name), true), name);
    for (const char* name : {"osl", "ovl", "ovm", "ovh", "ovu"}) EXPECT_EQ(priorityName(priorityValue(name), false), name);
    // 4 gives "obj", but "obj" gives 2, so the name is checked apart from the round trips. An
    // unknown name is also given 2.
    EXPECT_EQ(priorityValue("obj"), 2);
    EXPECT_EQ(priorityValue("xyz"), 2);
}

}  // namespace
}  // namespace qvt
