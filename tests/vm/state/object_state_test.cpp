/*
 * Checks that readObjectState and objectStateBytes are inverses of each other for the three record
 * kinds over a range of versions. A body laid out by hand pins the actual byte order, which a
 * round trip alone could not, since reader and writer might share a mistake. Faults up to the
 * object data are thrown as FormatError. Later ones are noted in readError, and the rest of the
 * body is kept in rawAfterData so that it can be written back unchanged. The last tests cover
 * counts that depend on the version, and copying and moving of the records.
 */
#include "vm/state/object_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/saved_state_builder.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

// The list starts at 148, and a test below shows that 147 is refused. Many entries are neighbours,
// so both sides of a layout step are read, as with 150 and 151, where the person data grows from
// 157 to 158 words.
constexpr uint32_t kVersions[] = {148, 149, 150, 151, 164, 165, 166, 186, 187, 202, 203, 204, 214, 215, 216};

// Makes 90 round trips: 15 versions, 3 kinds, and a filled and a plain record for each. Both
// comparisons are needed, as equal records show that no field was lost and equal bytes that the
// writer lays them out as before.
TEST(ObjectState, EveryVersionAndKindReadsBackAndIsRebuiltByteForByte) {
    for (const uint32_t v : kVersions) {
        for (uint8_t kind = 0; kind < 3; ++kind) {
            for (const ObjectSavedState& sample :
                 {test::sampleObjectState(kind, v, 3), test::plainObjectState(0, kind, 1.5f, 2.5f, v)}) {  // the id is the resource's
                const std::vector<uint8_t> bytes = objectStateBytes(sample, v);
                const ObjectSavedState read = readObjectState(bytes, v, kind);
                const std::string label = std::to_string(v) + "/" + std::to_string(kind);
                EXPECT_EQ(read.readError, "") << label;
                EXPECT_TRUE(read == sample) << label;
                EXPECT_EQ(objectStateBytes(read, v), bytes) << label;
            }
        }
    }
}

// A body of version 150 laid out field by field.
std::vector<uint8_t> handLaidBody() {
    // The reader has to carry these 64 bytes along, because HandLaidBody expects the whole body
    // back byte for byte.
    std::vector<uint8_t> b(64, 0xA5);
    for (int i = 0; i < 4; ++i) appendU32(b, 0);
    // The file stores y before x. The two values differ, so a swap would show in HandLaidBody,
    // while a plain round trip would hide it.
    appendF32(b, 2.5f);  // y
    appendF32(b, 1.5f);  // x
    appendU32(b, 1);     // level
    appendU16(b, 1);
    appendF32(b, 0.25f);  // height
    appendU32(b, 0x1234);
    appendU16(b, 0x56);
    appendU16(b, 2);  // attributes
    appendU16(b, 10);
    appendU16(b, 11);
    appendU16(b, 0);  // semi-attributes
    for (uint16_t t = 0; t < 8; ++t) appendU16(b, t);
    // These 85 words start at offset 128 and end at 298. Each word but one equals its index, so a
    // shift shows at once, and word 11 is set apart with 7.
    for (uint16_t d = 0; d < 85; ++d) appendU16(b, d == 11 ? 7 : d);
    for (uint16_t t = 0; t < 4; ++t) appendU16(b, 0x100 + t);  // token words
    for (uint8_t t = 0; t < 8; ++t) appendU8(b, t);
    appendU32(b, 0x77);  // token number
    appendU16(b, 0x78);
    appendU32(b, 1);  // token list
    appendU16(b, 0x79);
    appendU16(b, 1);  // one array of two words
    appendU16(b, 2);
    appendU16(b, 5);
    appendU16(b, 6);
    appendU16(b, 0);  // array words
    appendU32(b, 0x88);
    appendU16(b, 0);  // no strings
    appendU16(b, 0x99);
    appendU32(b, 1);  // one frame
    appendU32(b, 0);
    appendU16(b, 3);       // stack object
    appendU16(b, 0x1001);  // tree
    appendU16(b, 4);       // node
    // The counts come with locals first, but the values follow with parameters first: 20 and 21
    // are the parameters and 30 is the local.
    appendU8(b, 1);        // one local
    appendU8(b, 2);        // two parameters
    appendU16(b, 20);
    appendU16(b, 21);
    appendU16(b, 30);
    appendU32(b, 0xF00);
    appendU16(b, 2);
    // The table opens with its format, 3, then the number of keys, 1, then the key itself.
    appendU32(b, 3);  // relationship keys
    appendU32(b, 1);
    appendU32(b, 0x50001);
    appendU16(b, 0);  // no values
    appendU16(b, 0);  // no named values
    appendU16(b, 0);  // no triples
    appendU32(b, 1);  // one timer
    // The fields of the timer count up from 40 across differing widths, so a field's value gives
    // its place: timerWord5 is 45 although the word at place 2 has only 16 bits. The shorts run
    // from 50 to 57.
    for (int i = 0; i < 2; ++i) appendU32(b, 40 + i);
    appendU16(b, 42);
    for (int i = 0; i < 3; ++i) appendU32(b, 43 + i);
    for (uint16_t i = 0; i < 8; ++i) appendU16(b, 50 + i);
    return b;
}

// Reads the body of handLaidBody and compares single fields with the values put there, then writes
// it back. Changing the layout there shifts the offsets used in this test and the next.
TEST(ObjectState, HandLaidBody) {
    const std::vector<uint8_t> bytes = handLaidBody();
    const ObjectSavedState s = readObjectState(bytes, 150, 0);
    EXPECT_EQ(s.readError, "");
    EXPECT_EQ(s.x, 1.5f);
    EXPECT_EQ(s.y, 2.5f);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.headWord, 0x1234u);
    EXPECT_EQ(s.attributes, (std::vector<uint16_t>{10, 11}));
    EXPECT_EQ(s.objectData.size(), 85u);
    EXPECT_EQ(s.objectData[11], 7);
    EXPECT_EQ(s.tokenList, std::vector<uint16_t>{0x79});
    EXPECT_EQ(s.arrays, (std::vector<std::vector<uint16_t>>{{5, 6}}));
    EXPECT_TRUE(s.stringList.empty());
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(s.frames[0].params, (std::vector<uint16_t>{20, 21}));
    EXPECT_EQ(s.frames[0].locals, std::vector<uint16_t>{30});
    EXPECT_EQ(s.frames[0].codeOwnerSaveType, 2);
    EXPECT_EQ(s.relationshipKeys, std::vector<uint32_t>{0x50001});
    ASSERT_EQ(s.timers.size(), 1u);
    EXPECT_EQ(s.timers[0].timerWord5, 45u);
    EXPECT_EQ(s.timers[0].timerShorts[7], 57);
    // An empty section is kept as its two count bytes, not as an empty vector, so that it can be
    // written back as it is.
    EXPECT_EQ(s.tripleSection, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(objectStateBytes(s, 150), bytes);

    // A negative count means none; it is written back as 0.
    std::vector<uint8_t> negative = bytes;
    // Offset 340 holds the 16-bit string count. In little-endian order the low half, 0xFFFF,
    // becomes the count -1, and the high half puts the 0x99 behind it back in place.
    test::storeU32(negative, 340, 0x0099FFFF);  // the string count, then stringShort
    const ObjectSavedState n = readObjectState(negative, 150, 0);
    EXPECT_EQ(n.readError, "");
    EXPECT_TRUE(n.stringList.empty());
    // Compared with the original bytes and not with the altered ones, so this is a case where
    // reading and writing does not return its input: -1 comes out as 0.
    EXPECT_EQ(objectStateBytes(n, 150), bytes);
}

// No record comes back from these faults. An unknown version leaves the layout open, and without
// the full object data there is no head to keep. The second message names offset 128, where the
// object data starts, not the cut at 200, as the data is read in one piece.
TEST(ObjectState, FaultsBeforeTheGuardAreThrown) {
    EXPECT_EQ(test::errorText<FormatError>([] { readObjectState(handLaidBody(), 147, 0); }),
              "object state version 0x93 not supported");
    const std::vector<uint8_t> body = handLaidBody();
    const std::vector<uint8_t> cut(body.begin(), body.begin() + 200);  // inside the object data
    EXPECT_EQ(test::errorText<FormatError>([&] { readObjectState(cut, 150, 0); }), "read past end at offset 128");
}

// Each case spoils one part behind the object data, and the reader must still return a record with
// a correct head. The writer does not check the limits, which is what lets the test produce bodies
// that the reader turns down.
TEST(ObjectState, FaultsAfterTheObjectDataStayInTheRecord) {
    struct Case {
        const char* what;
        uint8_t kind;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*mutate)(ObjectSavedState&);
        std::string error;
        size_t cutTo = 0;  // bytes kept of the body, 0 all
    };
    const auto none = [](ObjectSavedState&) {};
    const Case cases[] = {
        {"1025 frames", 0, [](ObjectSavedState& s) { s.frames.resize(1025); }, "tree stack of 1025 frames"},
        {"3 bytes after", 1, [](ObjectSavedState& s) { s.trailingBytes = {1, 2, 3}; }, "3 bytes after the state"},
        {"relationship keys", 0,
         [](ObjectSavedState& s) { s.relationshipSection = {2, 0, 0, 0, 0xFF, 0xFF, 0, 0}; },
         "relationship table of 65535 keys"},
        {"1025 timers", 1, [](ObjectSavedState& s) { s.timers.resize(1025); }, "1025 timers"},
        {"animator tag", 2, [](ObjectSavedState& s) { s.animatorTag = 0xDEADBEEE; }, "animator without its tag"},
        {"animator version", 2, [](ObjectSavedState& s) { s.animatorVersion = 1; }, "animator version 1 not supported"},
        {"257 interactions", 2, [](ObjectSavedState& s) { s.secondQueue.resize(257); }, "257 interactions"},
        {"cut in the token words", 0, none, "read past end at offset 366", 367},
    };
    for (const Case& c : cases) {
        ObjectSavedState sample = test::sampleObjectState(c.kind, 215, 1);
        c.mutate(sample);
        std::vector<uint8_t> bytes = objectStateBytes(sample, 215);
        // The cut leaves 367 bytes, five of them after the object data, which ends at 362. Two
        // token words fit, at 362 and 364, and the third needs two bytes at 366 where only one is
        // left, hence the offset in the message.
        if (c.cutTo) bytes.resize(c.cutTo);
        const ObjectSavedState read = readObjectState(bytes, 215, c.kind);
        EXPECT_EQ(read.readError, c.error) << c.what;
        EXPECT_EQ(read.x, sample.x) << c.what;
        EXPECT_EQ(read.objectData, sample.objectData) << c.what;
        // In version 215 the object data has 113 words, or 226 bytes, and ends at offset 362 in
        // these samples. All bytes from there on are kept raw, including those before the fault
        // that could have been read.
        EXPECT_EQ(read.rawAfterData.size(), bytes.size() - 362) << c.what;
        EXPECT_EQ(objectStateBytes(read, 215), bytes) << c.what;
    }
}

// An edit to the head must survive even when the rest is unreadable. The position and object data
// are written from their fields, while the part behind them comes from rawAfterData and stays the
// same.
TEST(ObjectState, ARecordThatDidNotReadThroughKeepsItsHeadEditable) {
    ObjectSavedState sample = test::sampleObjectState(0, 203, 1);
    sample.frames.resize(1025);
    ObjectSavedState read = readObjectState(objectStateBytes(sample, 203), 203, 0);
    ASSERT_FALSE(read.readError.empty());
    read.x = 9.0f;
    read.objectData[3] = 0x4444;
    const ObjectSavedState again = readObjectState(objectStateBytes(read, 203), 203, 0);
    EXPECT_EQ(again.x, 9.0f);
    EXPECT_EQ(again.objectData[3], 0x4444);
    EXPECT_EQ(again.rawAfterData, read.rawAfterData);
}

// The words are a view into valueSection. With the same count they are written over their places
// in it, and with any other count the section goes out as it was read.
TEST(ObjectState, ValuesAreWrittenIntoTheirSectionOnlyWhenTheCountMatches) {
    for (const uint8_t kind : {0, 1}) {
        const ObjectSavedState sample = test::sampleObjectState(kind, 203, 1);
        ObjectSavedState edited = sample;
        for (uint16_t& w : edited.valueWords) w += 100;
        const ObjectSavedState rewritten = readObjectState(objectStateBytes(edited, 203), 203, kind);
        EXPECT_EQ(rewritten.valueWords, edited.valueWords) << int{kind};
        EXPECT_EQ(rewritten.valueSection.size(), sample.valueSection.size());

        // One word too many discards all the edits, also the 100 added to each word before, so the
        // words of the untouched sample come back.
        edited.valueWords.push_back(1);
        const ObjectSavedState unchanged = readObjectState(objectStateBytes(edited, 203), 203, kind);
        EXPECT_EQ(unchanged.valueWords, sample.valueWords) << int{kind};
        EXPECT_EQ(unchanged.valueSection, sample.valueSection) << int{kind};
    }
    // Count -101 and then 0: no values, written back as it is.
    const ObjectSavedState none = test::sampleObjectState(2, 203, 1);
    EXPECT_TRUE(none.valueWords.empty());
    // The first two bytes are 0xFF9B in little-endian order, which is -101 as a signed 16-bit
    // number.
    EXPECT_EQ(readObjectState(objectStateBytes(none, 203), 203, 2).valueSection,
              (std::vector<uint8_t>{0x9B, 0xFF, 0x00, 0x00}));
}

// Most pairs stand on both sides of a step, such as 147 with 84 words and 148 with 85. Version 400
// shows that the count stays at its last value for versions beyond the table. A wrong count would
// shift each field that follows in a body.
TEST(ObjectState, CountsByVersion) {
    const std::pair<uint32_t, size_t> objectData[] = {{124, 72}, {125, 78}, {147, 84}, {148, 85}, {151, 85},
                                                      {152, 86}, {177, 88}, {178, 98}, {200, 112}, {201, 113},
                                                      {400, 113}};
    for (const auto& [v, n] : objectData) EXPECT_EQ(objectDataCount(v), n) << v;
    const std::pair<uint32_t, size_t> personData[] = {{40, 64}, {41, 80}, {138, 144}, {150, 157}, {151, 158},
                                                      {183, 186}, {203, 200}, {205, 201}, {206, 204}, {400, 204}};
    for (const auto& [v, n] : personData) EXPECT_EQ(personDataCount(v), n) << v;
    const std::pair<uint32_t, size_t> globals[] = {{0, 16}, {17, 16}, {18, 32}, {63, 32}, {64, 33},
                                                   {125, 40}, {202, 57}, {203, 58}, {400, 58}};
    for (const auto& [v, n] : globals) EXPECT_EQ(simulatorGlobalsCount(v), n) << v;
}

// The version alone sets how many words are written, here 85. Three words are filled up with
// zeros, and of 200 only the first 85 remain, so a record with the wrong number of words still
// gives a readable body.
TEST(ObjectState, ObjectDataIsPaddedOrCutToTheVersion) {
    ObjectSavedState s = test::sampleObjectState(0, 148, 1);
    s.objectData = {1, 2, 3};
    EXPECT_EQ(readObjectState(objectStateBytes(s, 148), 148, 0).objectData,
              [] { std::vector<uint16_t> d(85); d[0] = 1; d[1] = 2; d[2] = 3; return d; }());
    s.objectData.assign(200, 9);
    EXPECT_EQ(readObjectState(objectStateBytes(s, 148), 148, 0).objectData, std::vector<uint16_t>(85, 9));
}

// Covers default construction, copy, self-assignment and move of the saved records. A move must
// leave the containers empty, while plain numbers such as x and headWord keep their values in the
// source.
TEST(SavedStateRecords, ConstructionCopyAndMove) {
    const ObjectSavedState fresh;
    EXPECT_EQ(fresh.x, -1.0f);
    EXPECT_EQ(fresh.headWord, 0xFFFFFFFF);
    const ObjectSavedState back = readObjectState(objectStateBytes(fresh, 215), 215, 0);
    EXPECT_EQ(back.x, -1.0f);
    EXPECT_EQ(back.y, -1.0f);

    test::SavedLotFixture fixture = test::savedLotFixture();
    LotObjects& state = fixture.state;
    const LotObjects before = state;
    const LotObjects& alias = state;
    // Going through the alias makes source and target the same object, so an assignment that
    // cleared its target first would lose the data.
    state = alias;
    EXPECT_TRUE(state == before);

    ObjectSavedState tavi = state.objects[2];
    ASSERT_TRUE(tavi.hasPendingInteraction());
    ObjectSavedState moved = std::move(tavi);
    EXPECT_TRUE(moved == state.objects[2]);
    EXPECT_TRUE(tavi.attributes.empty());
    EXPECT_TRUE(tavi.relationshipValues.empty());
    EXPECT_TRUE(tavi.queue.empty());
    EXPECT_TRUE(tavi.personText.empty());
    EXPECT_TRUE(tavi.choreographyRequests.empty());
    EXPECT_EQ(tavi.x, moved.x);
    EXPECT_EQ(tavi.headWord, moved.headWord);
    EXPECT_EQ(tavi.motives, moved.motives);

    LotObjectsUpdate update;
    EXPECT_TRUE(update.state == LotObjects{});
    EXPECT_EQ(update.updated + update.added + update.gone + update.keptAsRead + update.saveTypesAdded, 0u);
    update.state = state;
    update.saveWarnings = {"w"};
    const LotObjectsUpdate movedUpdate = std::move(update);
    EXPECT_TRUE(movedUpdate.state == before);
    EXPECT_TRUE(update.state.objects.empty());
    EXPECT_TRUE(update.saveWarnings.empty());

    ObjectSavedState target = state.objects[0];
    target = std::move(moved);
    EXPECT_TRUE(target.hasPendingInteraction());
    // The copy below starts with a pending interaction and is assigned a record without one. The
    // assignment has to remove it and not just skip the empty field.
    target.pendingInteraction = std::nullopt;
    ObjectSavedState copy = state.objects[2];
    copy = target;
    EXPECT_FALSE(copy.hasPendingInteraction());
}

}  // namespace
}  // namespace qvt
