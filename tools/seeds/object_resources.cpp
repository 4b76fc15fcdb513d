/*
 * Makes a list of fuzz inputs, each holding one selector byte and then a resource body. The bodies
 * come from builders and writers filled with small fixed values, or from literal text, and the
 * local seed helper puts the selector in front. Two entry helpers supply the repeated table rows,
 * while the loops write nearly the same content under several format versions. The seeds share no
 * state, but their order in the returned list gives each one its index, so a new seed put in the
 * middle renumbers those after it.
 */
#include <algorithm>
#include <string_view>

#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/object_resource_builder.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/slot_table_builder.h"
#include "tools/seeds/object_resources_selector.h"
#include "tools/seeds/seeds.h"

namespace {

using qvt::seeds::ResourceSelector;

// Accepts only a ResourceSelector, so the selector of another target does not compile here,
// although the template it calls would take it. Bcon has the value 3, so a body of {1, 2} becomes
// {3, 1, 2}.
std::vector<uint8_t> seed(ResourceSelector selector, const std::vector<uint8_t>& body) {
    return qvt::seeds::selectedSeed(selector, body);
}

// Copies the characters alone, with no length and no terminating zero. A string literal passed
// here ends at its first zero byte, because the view is built from a plain pointer.
std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Needs tables to be at least 1, because the first motive table is written straight after the
// resize. The other tables keep their default contents, so with 7 tables one is filled and six are
// not.
qvt::TtabEntry ttabEntry(size_t tables) {
    qvt::TtabEntry e;
    e.actionTree = 0x1001;
    e.checkTree = 0x1002;
    e.c = 0x14;
    e.motives.resize(tables);
    e.motives[0] = {{10, 20, 1}, {5, 5, 2}};
    return e;
}

// Only the type differs between calls. The proximity values are in order, 0.5 <= 1.0 <= 2.0, and
// the range is six whole steps of 0.25. Each float here is a sum of powers of two, so a 32-bit
// float holds it exactly and a comparison after reading back needs no tolerance.
qvt::SlotEntry slotEntry(int16_t type) {
    qvt::SlotEntry e;
    e.type = type;
    e.x = 0.5f;
    e.y = -1.0f;
    e.height = 2;
    e.flags = 0x1200;
    e.nameIndex = 0;
    e.placement = 0x20000;
    e.float14 = 0.625f;
    e.facing = 4;
    e.word19 = -1;
    e.minProximity = 0.5f;
    e.maxProximity = 2.0f;
    e.optimalProximity = 1.0f;
    e.proximityStep = 0.25f;
    return e;
}

}  // namespace

QVT_FUZZ_SEEDS(object_resources) {
    using namespace qvt;
    using namespace qvt::test;
    seeds::Seeds out;

    out.push_back(seed(ResourceSelector::Objd, ObjdBuilder().wordCount(80).guid(0x12345678).word(7, 4).title("Chair").build()));
    out.push_back(seed(ResourceSelector::Objd,
                       ObjdBuilder().wordCount(10).title("Desk", ObjdBuilder::TitleLength::U8).build()));

    Objf objf;
    // The pairs cover a zero first half, two nonzero halves and two zero halves.
    objf.entries = {{0, 0x1001}, {0x1002, 0x1003}, {0, 0}};
    out.push_back(seed(ResourceSelector::Objf, buildObjf(objf)));

    for (const uint32_t version : {67u, 70u, 76u}) {
        Ttab t;
        t.version = version;
        // Version 67 is below the limit of 68 and gets one motive table per entry; 70 and 76 get
        // seven.
        t.entries = {ttabEntry(version < 68 ? 1 : 7), ttabEntry(version < 68 ? 1 : 7)};
        t.trailingText = "menu";
        TtabLayout layout;
        // Only version 70 has the extra zero step before the text, so the three passes give three
        // different layouts.
        layout.zeroStepsBeforeText = version == 70 ? 1 : 0;
        out.push_back(seed(ResourceSelector::Ttab, buildTtab(t, layout)));
    }
    out.push_back(seed(ResourceSelector::Ttab, buildShortTtab("short", 72)));

    Bcon bcon;
    bcon.flag = true;
    // Read as a 16-bit word, 0xFFFF is 65535 unsigned and -1 signed, so it shows which way a
    // reader takes it.
    bcon.constants = {1, 2, 0xFFFF};
    out.push_back(seed(ResourceSelector::Bcon, buildBcon(bcon)));

    Glob glob;
    glob.semiGlobalName = "ChairGlobals";
    out.push_back(seed(ResourceSelector::Glob, buildGlob(glob)));
    // The same name as the seed before, so the two differ only in how the name is stored.
    out.push_back(seed(ResourceSelector::Glob, buildGlob(glob, GlobNameForm::LengthPrefixed)));

    for (const uint32_t version : {74u, 75u}) {
        Fcns fcns;
        fcns.version = version;
        // The second entry ends in an empty string, so a reader meets text of no length after a
        // normal entry.
        fcns.entries = {{"speed", 0x3F800000, "how fast"}, {"size", 2, ""}};
        out.push_back(seed(ResourceSelector::Fcns, buildFcns(fcns)));
    }

    Tprp tprp;
    tprp.paramNames = {"object", "count"};
    tprp.localNames = {"i", "j"};
    // One flag for each of the two parameter names; the local names get none here.
    tprp.paramFlags = {0, 1};
    out.push_back(seed(ResourceSelector::Tprp, buildTprp(tprp)));

    for (const uint32_t version : {2u, 5u, 6u, 7u, 10u}) {
        SlotTable slots;
        slots.version = version;
        // Version 6 is the one table written untagged, between tagged neighbours 5 and 7.
        slots.tagged = version != 6;
        // Type 3 comes twice with equal fields, so code that looks up a slot by type meets a
        // duplicate.
        slots.entries = {slotEntry(0), slotEntry(3), slotEntry(3)};
        out.push_back(seed(ResourceSelector::Slot, buildSlot(slots)));
    }

    // One set with each of the five value kinds, among them a negative int32, so a signed value
    // read as unsigned shows up.
    out.push_back(seed(ResourceSelector::PropertySet, PropertySetBuilder()
                                                          .string("name", "Tavi")
                                                          .int32("signed", -5)
                                                          .uint32("age", 30)
                                                          .float32("weight", 0.5f)
                                                          .boolean("male", 1)
                                                          .build()));
    // The quote in the key and the angle brackets in the value are markup characters in XML, so
    // they come back unchanged only if the writer escapes them and the reader undoes it.
    out.push_back(seed(ResourceSelector::PropertySet,
                       writePropertySetXml(PropertyValueMap{{"a\"b", {PropertyValue::Kind::String, "<x>"}},
                                                            {"n", {PropertyValue::Kind::Uint32, "7"}}})));

    // Adjacent literals join with nothing between them, so each needs its own \n or two directives
    // run into one line. The text has a # that starts a note and a # inside a quoted name, lists
    // with commas and with spaces, a number in quotes, and a condition around the fov line.
    out.push_back(seed(ResourceSelector::CameraText, bytesOf("version 3\n"
                                                             "camera Lot Live\n"
                                                             "zoom 2 (10, 20, 40)\n"
                                                             "if maxVersion() >= 2\n"
                                                             "fov (30 40)\n"
                                                             "endif\n"
                                                             "pitch (10) (60)\n"
                                                             "clip 0.5 (\"100\")\n"
                                                             "orientation 1 (0 90 180 270)\n"
                                                             "smoothing 3.9 -2\n"
                                                             "setparam PivotHeight 1.5  # note\n"
                                                             "name \"a b # c\"\n")));

    // Split at newlines this gives four texts, the third empty. The last has no newline after it,
    // so a reader must also accept text that ends at the end of the input.
    out.push_back(seed(ResourceSelector::StringTableTexts, bytesOf("Sentar\nComer\n\nLevantar")));
    return out;
}
