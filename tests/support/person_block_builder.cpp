/*
 * Serialises object and person blocks field by field, with version tests deciding which fields
 * appear. An object block is a fixed header, the class headers and a cObject body; a person block
 * appends a cPerson body to it and notes the offsets of its parts on the way. Request entries are
 * built on their own as byte vectors and handed in whole. Nothing here pads or aligns, so the
 * order of the append calls is the format, and moving one shifts what follows.
 */
#include "tests/support/person_block_builder.h"

#include "res/byte_writer.h"

namespace qvt::test {
namespace {

// A negative blendPoints writes a 0 flag and no blend function; 0 still writes the function, with
// an empty point list. Only choreoVersion above 1 adds the last float.
void appendChoreoRequestAnim(std::vector<uint8_t>& out, const ChoreoRequestRecord& r, int blendPoints) {
    appendU32(out, kChoreoRequestAnimClass);
    appendU32(out, r.choreoVersion);
    appendU32(out, kChoreoRequestClass);
    appendU32(out, 7);
    appendU32(out, r.choreoFlag);
    appendU32(out, 0);
    appendU32(out, static_cast<uint32_t>(r.startTimeMs));
    appendU32(out, 0x7FFFFF00);
    appendF32(out, r.progress);
    appendF32(out, 1.0f);
    appendU32(out, r.endMode);
    appendU32(out, r.priority);
    appendU32(out, r.auxValue);
    appendU32(out, blendPoints >= 0 ? 1 : 0);
    if (blendPoints >= 0) {
        appendU32(out, kBlendFunction2Class);
        appendU32(out, 1);
        appendU32(out, 1);
        appendF32(out, 0.0f);
        appendU32(out, static_cast<uint32_t>(blendPoints));
        for (int i = 0; i < blendPoints; ++i) {
            appendU32(out, static_cast<uint32_t>(i));
            // Point i holds its index and three rising values: point 2 gets 0.5, 0.75 and 1.0.
            for (int j = 0; j < 3; ++j) appendF32(out, 0.25f * static_cast<float>(i + j));
        }
    }
    appendU32(out, r.holdFlag);
    appendU32(out, static_cast<uint32_t>(r.repeatCount));
    appendF32(out, r.speed);
    appendU32(out, r.slotFloat);
    for (int i = 0; i < 3; ++i) {
        appendTransform(out, {});
        appendF32(out, 1.0f);
    }
    appendU32(out, static_cast<uint32_t>(r.nowMs));
    for (int i = 0; i < 5; ++i) appendU32(out, 0x100 + static_cast<uint32_t>(i));
    appendF32(out, r.timeMs);
    if (r.choreoVersion > 1) appendF32(out, 0.75f);
}

// Each version test here has a twin in sampleRequest, which fills the same fields; change both
// together, or a sample will set values that are not written, or leave written ones at their
// defaults.
void appendAnimRequestRecord(std::vector<uint8_t>& out, const ChoreoRequestRecord& r) {
    const uint32_t v = r.animVersion;
    appendU32(out, kAnimRequestClass);
    appendU32(out, v);
    appendU32(out, r.requestId);
    writeVarString(out, r.animName);
    if (v > 2) writeVarString(out, r.priorityName);
    appendU32(out, r.mode);
    if (v > 6) appendU32(out, static_cast<uint32_t>(r.slotByte));
    appendU16(out, r.stackObjectId);
    appendU16(out, r.slotWord);
    appendU32(out, r.extraFlag);
    if (v > 8) appendF32(out, r.carriedA);
    appendF32(out, r.carriedB);
    appendF32(out, r.carriedC);
    appendU32(out, r.blendIn);
    appendU32(out, r.blendOut);
    appendU32(out, r.carriedD);
    appendU32(out, r.slotValue);
    if (v > 3) appendTransform(out, {});
    appendU32(out, static_cast<uint32_t>(r.carriedE));
    appendU32(out, r.carriedF);
    if (v > 1) appendU32(out, r.ownerGuid);
    if (v > 4) {
        appendU32(out, r.carriedG);
        appendU32(out, r.partnerId);
    }
    if (v > 5) writeVarString(out, r.carriedName);
    // The word that version 8 brought is a fixed 0 and has no field in the record.
    if (v >= 8) appendU32(out, 0);
    if (v > 9) {
        appendU32(out, static_cast<uint32_t>(r.carriedH));
        appendU32(out, r.carriedI);
    }
    if (v > 10) appendU32(out, r.carriedJ);
}

void appendZeros(std::vector<uint8_t>& out, size_t n) { out.insert(out.end(), n, 0); }

}  // namespace

std::vector<ClassHeader> objectClasses(uint32_t objectVersion, uint32_t personVersion) {
    std::vector<ClassHeader> classes;
    // The person class goes ahead of cObject because the list runs from the most derived class
    // down.
    if (personVersion != 0) classes.push_back({kPersonClassId, personVersion, "cPerson"});
    classes.push_back({kObjectBlockType, objectVersion, "cObject"});
    return classes;
}

uint32_t objectVersionOf(const ObjectBlockSpec& spec) {
    for (const ClassHeader& c : spec.classes)
        if (c.name == "cObject") return c.version;
    return 0;
}

void appendTransform(std::vector<uint8_t>& out, const Transform28& t) {
    for (const float f : t.translation) appendF32(out, f);
    for (const float f : t.rotation) appendF32(out, f);
}

void appendClassHeaders(std::vector<uint8_t>& out, const std::vector<ClassHeader>& classes) {
    for (const ClassHeader& c : classes) {
        appendU32(out, c.id);
        appendU32(out, c.version);
        writeVarString(out, c.name);
    }
}

// The version moves fields as well as adding them. Version 12 has the text and a word, 13 has
// neither, and 14 has the text alone. Up to 14 a word trails each transform; from 15 the words go
// and one placement precedes the transform list. Version 16 adds the entries, and 17 a word in
// each group.
void appendObjectBody(std::vector<uint8_t>& out, const ObjectBlockSpec& spec, uint32_t v) {
    if (v != 13) writeVarString(out, spec.headerText);
    if (v < 13) appendU32(out, spec.headerWord);
    appendU32(out, static_cast<uint32_t>(spec.groups.size()));
    for (const ObjectBlockSpec::Group& g : spec.groups) {
        writeVarString(out, g.name);
        if (v > 16) appendU32(out, g.word);
        appendU32(out, static_cast<uint32_t>(g.pairs.size()));
        for (const ObjectProperty& p : g.pairs) {
            // The value comes before the key, the reverse of the usual order of a pair.
            writeVarString(out, p.value);
            writeVarString(out, p.key);
        }
    }
    if (v > 14) appendTransform(out, spec.placement);
    appendU32(out, static_cast<uint32_t>(spec.transforms.size()));
    for (const NamedTransform& t : spec.transforms) {
        writeVarString(out, t.name);
        appendTransform(out, t.transform);
        if (v <= 14) appendU32(out, spec.transformWord);
    }
    if (v >= 16) {
        appendU32(out, static_cast<uint32_t>(spec.entries.size()));
        for (const ObjectBlockSpec::Entry& e : spec.entries) {
            writeVarString(out, e.first);
            writeVarString(out, e.second);
            appendU32(out, e.word);
        }
    }
}

std::vector<uint8_t> objectBlock(const ObjectBlockSpec& spec) {
    std::vector<uint8_t> out(spec.header.begin(), spec.header.end());
    appendClassHeaders(out, spec.classes);
    // The body's version is looked up in the class headers just written, so the two cannot
    // disagree. Without a cObject header it is 0, which takes the branches for versions below 13.
    appendObjectBody(out, spec, objectVersionOf(spec));
    return out;
}

// The cPerson layout follows p.version, while its class header comes from object.classes; nothing
// compares them, so the caller must give both the same number. The offsets recorded count from the
// start of the whole block, not from bodyStart.
PersonBlock personBlock(const ObjectBlockSpec& object, const PersonBodySpec& p) {
    PersonBlock block;
    std::vector<uint8_t>& out = block.bytes;
    out = objectBlock(object);
    block.bodyStart = out.size();
    const uint32_t a = p.version;
    appendF32(out, p.first);
    appendU32(out, p.transforms ? 1 : 0);
    if (p.transforms) {
        appendTransform(out, {{1, 2, 3}, {0, 0, 0, 1}});
        appendTransform(out, {{4, 5, 6}, {0, 0, 1, 0}});
    }
    // The two flags are written even when both records are absent, and so are the two words after
    // them. From version 15 none of this appears.
    if (a < 15) {
        for (const bool present : p.older) {
            appendU32(out, present ? 1 : 0);
            if (!present) continue;
            // Only the choreo part of the sample is written, so its anim version of 11 has no
            // effect on the bytes.
            appendChoreoRequestAnim(out, sampleRequest(1, 11, 2, 9), 1);
            writeVarString(out, "old");
            appendU32(out, 3);
        }
        appendU32(out, 0x11);
        appendU32(out, 0x22);
    }
    block.counterOffset = out.size();
    appendU32(out, p.requestCounter);
    // Counts the words that the version puts between the counter and the transform: version 8 has
    // 1, 9 has 2, 10 has 1, 11 has 2, 12 has 3, 13 has 4, 14 and 15 have 5, and 16 has 6. They are
    // filled from 0xA0 up, so version 16 ends with 0xA5.
    size_t words = 0;
    if (a < 12) words += (a < 10 ? 1 : 0) + (a >= 9 ? 1 : 0);
    else words += 2;
    words += (a > 10 ? 1 : 0) + (a > 12 ? 1 : 0) + (a > 13 ? (a == 16 ? 2 : 1) : 0);
    for (size_t i = 0; i < words; ++i) appendU32(out, 0xA0 + static_cast<uint32_t>(i));
    appendTransform(out, {{7, 8, 9}, {0, 0, 0, 1}});
    block.listOffset = out.size();
    appendU32(out, static_cast<uint32_t>(p.requests.size()));
    // Entries follow one another without a length, so their bounds are kept here as half-open
    // ranges. With no requests, listEnd is listOffset + 4, just past the count.
    for (const std::vector<uint8_t>& entry : p.requests) {
        const uint64_t start = out.size();
        out.insert(out.end(), entry.begin(), entry.end());
        block.requests.emplace_back(start, out.size());
    }
    block.listEnd = out.size();
    out.insert(out.end(), p.tail.begin(), p.tail.end());
    return block;
}

std::vector<uint8_t> kindZeroRequest() {
    std::vector<uint8_t> out;
    appendU32(out, 0);
    return out;
}

std::vector<uint8_t> animRequest(const ChoreoRequestRecord& r, int blendPoints) {
    std::vector<uint8_t> out;
    // The kind is a literal, so r.kind does not choose the entry's form; the caller picks the
    // function that matches it.
    appendU32(out, 1);
    appendAnimRequestRecord(out, r);
    appendChoreoRequestAnim(out, r, blendPoints);
    writeVarString(out, r.animResource);
    appendU32(out, 1);
    return out;
}

// The words 1 to 6 mark positions. Version 5 writes them all, version 4 leaves out 2, and version
// 3 leaves out 2 and 3; version 2 does as well, but has 12 extra zero bytes after the name.
std::vector<uint8_t> lookAtRequest(const ChoreoRequestRecord& r, uint32_t g) {
    std::vector<uint8_t> out;
    appendU32(out, 2);
    appendAnimRequestRecord(out, r);
    appendU32(out, kChoreoRequestLookAtClass);
    appendU32(out, g);
    appendChoreoRequestAnim(out, r, 2);
    writeVarString(out, "head");
    if (g == 2) appendZeros(out, 12);
    appendU32(out, 1);
    if (g > 4) appendU32(out, 2);
    appendZeros(out, 12);
    if (g > 3) appendU32(out, 3);
    appendU32(out, 4);
    appendZeros(out, 12);
    appendU32(out, 5);
    appendU32(out, 6);
    return out;
}

// The seed varies the ids, the name and the clock, so that records can be told apart: seed 9 gives
// requestId 0x60000009, the name "a2o-stand-9", stackObjectId 10 and nowMs 1009. Negative values
// are included to exercise the signed fields.
ChoreoRequestRecord sampleRequest(uint32_t kind, uint32_t v, uint32_t choreoVersion, uint32_t seed) {
    ChoreoRequestRecord r;
    r.kind = kind;
    r.animVersion = v;
    r.requestId = 0x60000000 + seed;
    r.animName = "a2o-stand-" + std::to_string(seed);
    if (v > 2) r.priorityName = "zem";
    r.mode = 4;
    if (v > 6) r.slotByte = -2;
    r.stackObjectId = static_cast<uint16_t>(seed + 1);
    r.slotWord = 3;
    r.extraFlag = true;
    if (v > 8) r.carriedA = 0.5f;
    r.carriedB = 2.0f;
    r.carriedC = -3.0f;
    r.blendIn = false;
    r.blendOut = true;
    r.carriedD = 0x12345678;
    r.slotValue = 77;
    r.carriedE = -9;
    r.carriedF = false;
    if (v > 1) r.ownerGuid = 0xABCD0000 + seed;
    if (v > 4) {
        r.carriedG = 5;
        r.partnerId = 6;
    }
    if (v > 5) r.carriedName = "evt";
    if (v > 9) {
        r.carriedH = -7;
        r.carriedI = 8;
    }
    if (v > 10) r.carriedJ = 9;
    r.choreoVersion = choreoVersion;
    r.choreoFlag = 1;
    r.startTimeMs = -250;
    r.progress = 0.25f;
    r.endMode = 5;
    r.priority = 2;
    r.auxValue = 0x40000000;
    r.holdFlag = true;
    r.repeatCount = -1;
    r.speed = 1.5f;
    r.slotFloat = 0x3F000000;
    r.nowMs = 1000 + static_cast<int32_t>(seed);
    r.timeMs = 125.5f;
    if (kind == 1) r.animResource = r.animName + "_anim";
    return r;
}

}  // namespace qvt::test
