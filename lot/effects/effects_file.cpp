// The effects resource read into an EffectLibrary and written back: one pass each over the
// sections in their order, the reader checking every count before it sizes anything.
#include <algorithm>
#include <cstring>
#include <utility>

#include "lot/effects/effect_library.h"
#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::fx {
namespace {

// Ceilings for sizes the file itself states. They are inclusive, as the tests use >: a string of
// 4096 bytes is read, one of 4097 throws FormatError. They are tested before the data behind the
// count is read, so a corrupt count fails early and not through a huge allocation.
constexpr uint32_t kStringLimit = 4096;
constexpr uint32_t kCurveLimit = 4096;
constexpr uint32_t kBlockLimit = 100000;
constexpr uint32_t kColliderLimit = 256;
constexpr uint32_t kPathLimit = 4096;
// The newest layouts the readers below know. Only the upper end is tested, so particle versions 0
// to 4 and meta-particle versions 0 to 2 are accepted; the other block kinds take version 1 alone.
constexpr uint16_t kLastParticleVersion = 4;
constexpr uint16_t kLastMetaVersion = 2;
constexpr uint8_t kLastDrawType = 7;

// A cursor over the resource with one position that every read moves on. Nothing in the format
// lets a reader find its place again, so each function below must consume exactly the bytes of its
// record, including those it has no use for; one field too few shifts all that follows.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : in_(bytes.data(), bytes.size()) {}

    // Gives readDropped the underlying reader, whose count check it needs without building a
    // vector.
    ByteReader& in() { return in_; }
    uint8_t u8() { return in_.readU8(); }
    uint16_t u16() { return in_.readU16(); }
    uint32_t u32() { return in_.readU32(); }
    int32_t i32() { return in_.readI32(); }
    float f32() { return in_.readF32(); }
    void skip(uint64_t n) { in_.skip(n); }

    std::string string() {
        const uint32_t n = u32();
        if (n > kStringLimit) throw FormatError("effects: string too long");
        // The bytes are taken straight from the buffer and not through a read call, so the length
        // must be proved here, before the pointer is used. The position is then moved by hand, or
        // the next read would start inside the text.
        in_.require(n);
        std::string text(reinterpret_cast<const char*>(in_.data + in_.offset), n);
        in_.offset += n;
        return text;
    }
    Range range() {
        Range r;
        r.first = f32();
        r.second = f32();
        return r;
    }
    Float3 vec3() {
        Float3 v;
        for (float& c : v) c = f32();
        return v;
    }
    Box box() {
        Box b;
        b.min = vec3();
        b.max = vec3();
        return b;
    }
    Curve curve() {
        const uint32_t n = u32();
        if (n > kCurveLimit) throw FormatError("effects: curve too long");
        Curve c;
        // Values are 4 bytes each, so the longest curve takes 4096 × 4 = 16384 bytes after its
        // count. A count of 0 gives an empty curve, which sampleCurve answers with its fallback.
        c.values = in_.readRecords(n, 4, [](ByteReader& r) { return r.readF32(); });
        return c;
    }
    VectorCurve vectorCurve() {
        const uint32_t n = u32();
        if (n > kCurveLimit) throw FormatError("effects: vector list too long");
        VectorCurve c;
        // The record size is 12 because vec3 takes three floats. The two must change together, or
        // the check against the bytes left no longer fits what is read.
        c.values = in_.readRecords(n, 12, [this](ByteReader&) { return vec3(); });
        return c;
    }
    // A count of records of at least `least` bytes, checked against the bytes left.
    template <typename ReadOne>
    auto counted(uint32_t count, uint64_t least, ReadOne&& readOne) {
        return in_.readRecords(count, least, [&](ByteReader&) { return readOne(); });
    }
    // A block list: the count, then each block with its number and offset added to a fault.
    template <typename ReadBlock>
    auto blocks(uint64_t least, ReadBlock&& readBlock) {
        // Two guards hold this count: the fixed limit here, and in readRecords the bytes left
        // against `least` for each block. So `least` must be the smallest size a block can have; a
        // larger figure would refuse valid files.
        const uint32_t count = u32();
        if (count > kBlockLimit) throw FormatError("effects: block count too large");
        uint32_t i = 0;
        return in_.readRecords(count, least, [&](ByteReader& r) {
            // Taken before the block is read, so that a fault reports where the block starts and
            // not where reading stopped.
            const uint64_t at = r.offset;
            try {
                auto block = readBlock();
                // Counts only blocks that were read whole, so during a failure i is the number of
                // the failing block, from 0: a fault in the third block says "block 2".
                ++i;
                return block;
            } catch (const FormatError& error) {
                // Thrown again as the same type, so callers still need to catch only FormatError.
                // Other exceptions pass through without the block's number.
                throw FormatError(std::string(error.what()) + " (block " + std::to_string(i) + " at " +
                                  std::to_string(at) + ")");
            }
        });
    }

private:
    ByteReader in_;
};

// Shared by particles and meta-particles, whose layouts differ in two places. The caller derives
// `cutoff` from its block's version; `wideCycles` is set for meta-particles alone. writeEmitter
// must be given the same two answers for the same block.
EmitterDesc readEmitter(Reader& r, bool cutoff, bool wideCycles) {
    EmitterDesc e;
    e.startRange1 = r.range();
    e.startRange2 = r.range();
    e.box1 = r.box();
    e.range3 = r.range();
    e.box2 = r.box();
    // An older block has no bytes for this field, so nothing is read and the value stays as
    // EmitterDesc initialises it.
    if (cutoff) e.cutoff = r.f32();
    e.emitterCurve = r.curve();
    e.emitterValue1 = r.f32();
    // Four bytes in a meta-particle and two in a particle; the field is the same, so a particle's
    // value never exceeds 65535 when it comes from a file.
    e.emitterValue2 = wideCycles ? r.u32() : r.u16();
    return e;
}

std::vector<TaggedEntry> readTagged(Reader& r) {
    const uint32_t count = r.u32();
    // There is no ceiling of its own for this count; it is bounded by the bytes left. An entry
    // takes 4 + 12 + 12 = 28 bytes.
    return r.counted(count, least::kTaggedEntry, [&] {
        TaggedEntry t;
        t.tag = r.u32();
        t.first = r.vec3();
        t.second = r.vec3();
        return t;
    });
}

std::vector<ColliderDesc> readColliders(Reader& r) {
    const uint32_t count = r.u32();
    if (count > kColliderLimit) throw FormatError("effects: too many colliders");
    // The two guards do different work: the ceiling of 256 bounds the list however long the file
    // is, while the least size catches a count the remaining bytes cannot hold. Each collider
    // holds three strings, so its real size varies.
    return r.counted(count, least::kCollider, [&] {
        ColliderDesc c;
        c.colliderFlags = r.u32();
        c.shape = r.string();
        for (Float3& g : c.geometry) g = r.vec3();
        c.bounce = r.f32();
        c.friction = r.f32();
        c.reach = r.f32();
        c.stopChance = r.f32();
        c.bounceEffect = r.string();
        c.stopEffect = r.string();
        return c;
    });
}

// Turns one stored number into a range about zero: 0.25 becomes (-0.25, 0.25). Zero, a negative
// number and NaN all fail the comparison and give the fixed range (1, 1). spreadValue is the way
// back for the writer.
Range spread(float s) { return s > 0 ? Range{-s, s} : Range{1, 1}; }

// The statements follow the byte order of the block, so they can't be regrouped, and writeParticle
// must mirror each one. Skipped bytes are not kept: the writer puts zeros of the same length
// there.
ParticleDesc readParticle(Reader& r) {
    ParticleDesc p;
    p.version = r.u16();
    // Tested before any other field, since the version decides the layout: from version 3 on the
    // emitter carries its cutoff.
    if (p.version > kLastParticleVersion)
        throw FormatError("effects: particle version " + std::to_string(p.version) + " not supported");
    p.flags = r.u32();
    p.range1 = r.range();
    p.value1 = r.f32();
    p.emitter = readEmitter(r, p.version > 2, false);
    p.value2 = r.f32();
    p.curve1 = r.curve();
    p.value3 = r.f32();
    p.curve2 = r.curve();
    p.value4 = r.f32();
    p.vector1 = r.vec3();
    r.skip(12);
    p.byte1 = r.u8();
    p.spread1 = spread(r.f32());
    p.spread2 = spread(r.f32());
    p.value5 = r.f32();
    p.value6 = r.f32();
    p.curve3 = r.curve();
    p.curve4 = r.curve();
    p.alphaCurve = r.curve();
    p.value7 = r.f32();
    p.vectorCurve1 = r.vectorCurve();
    p.vector2 = r.vec3();
    p.shapeName = r.string();
    p.atlasColumns = r.u8();
    p.atlasRows = r.u8();
    p.drawOption = r.u8();
    p.drawType = r.u8();
    // Draw types 0 to 7 pass. Decals read a draw type too, but without this test, so code that
    // indexes by it can rely on the range for particles only.
    if (p.drawType > kLastDrawType) throw FormatError("effects: bad draw type " + std::to_string(p.drawType));
    p.drawParam = r.f32();
    p.frameRate = r.f32();
    p.byte2 = r.u8();
    p.frameCycle = r.u8();
    p.vector3 = r.vec3();
    p.value8 = r.f32();
    p.value9 = r.f32();
    p.vector4 = r.vec3();
    p.value10 = r.f32();
    p.value11 = r.f32();
    p.value12 = r.f32();
    p.tagged = readTagged(r);
    for (uint8_t& b : p.bytes) b = r.u8();
    p.colliders = readColliders(r);
    // Derived from the first collider and not stored on its own. Changing collideShape alone is
    // therefore lost when the library is written; the collider's shape is what reaches the file.
    // Without colliders it keeps its initial value.
    if (!p.colliders.empty()) p.collideShape = p.colliders.front().shape;
    // Read for its length only: the text is dropped, but the position has to move past it. The
    // writer puts a string in the same place.
    r.string();
    p.value13 = r.f32();
    r.skip(16);
    p.value14 = r.f32();
    r.skip(8);
    r.skip(8);
    p.range2 = r.range();
    p.range3 = r.range();
    p.value15 = r.f32();
    p.value16 = r.f32();
    p.vector5 = r.vec3();
    p.curve5 = r.curve();
    p.value17 = r.f32();
    return p;
}

TrackEntry readTrack(Reader& r) {
    TrackEntry t;
    t.first = r.range();
    t.second = r.range();
    for (float& v : t.values) v = r.f32();
    return t;
}

MetaParticleDesc readMetaParticle(Reader& r) {
    MetaParticleDesc m;
    m.version = r.u16();
    if (m.version > kLastMetaVersion)
        throw FormatError("effects: meta particle version " + std::to_string(m.version) + " not supported");
    // The flags come as two words, the high one first. They are read into 64-bit variables because
    // shifting a 32-bit value by 32 is undefined.
    const uint64_t high = r.u32();
    const uint64_t low = r.u32();
    // Only the two lowest bits of the high word are kept, giving 34 bits in all. High 5 and low
    // 0x10 give (5 & 3) = 1, so the flags are 0x100000010.
    m.flags = (high & 3) << 32 | low;
    m.range1 = r.range();
    m.value1 = r.f32();
    // The cutoff starts at version 2 here, not at version 3 as for particles.
    m.emitter = readEmitter(r, m.version > 1, true);
    m.curve1 = r.curve();
    m.value2 = r.f32();
    m.curve2 = r.curve();
    m.value3 = r.f32();
    m.curve3 = r.curve();
    m.value4 = r.f32();
    m.value5 = r.f32();
    m.vectorCurve1 = r.vectorCurve();
    r.skip(12);
    m.curve4 = r.curve();
    r.skip(4);
    m.childEffect = r.string();
    m.byte1 = r.u8();
    m.vector1 = r.vec3();
    m.value6 = r.f32();
    m.value7 = r.f32();
    m.vector2 = r.vec3();
    m.value8 = r.f32();
    m.value9 = r.f32();
    m.tagged = readTagged(r);
    r.skip(4);
    m.colliders = readColliders(r);
    if (!m.colliders.empty()) m.collideShape = m.colliders.front().shape;
    r.skip(32);
    r.skip(8);
    m.track1 = readTrack(r);
    m.track2 = readTrack(r);
    m.vector3 = r.vec3();
    m.value10 = r.f32();
    m.value11 = r.f32();
    m.value12 = r.f32();
    m.vector4 = r.vec3();
    m.curve5 = r.curve();
    m.value13 = r.f32();
    const uint32_t points = r.u32();
    // The ceiling is the path's own; each point then takes 12 + 12 + 4 = 28 bytes.
    if (points > kPathLimit) throw FormatError("effects: too many path points");
    m.path = r.counted(points, least::kPathPoint, [&] {
        PathPoint p;
        p.position = r.vec3();
        p.direction = r.vec3();
        p.time = r.f32();
        return p;
    });
    m.pathSpeed = r.f32();
    return m;
}

void expectVersion(Reader& r, const char* message) {
    // Reads the two version bytes as well as testing them, so it must be the first call in each
    // block reader that uses it.
    if (r.u16() != 1) throw FormatError(message);
}

DecalDesc readDecal(Reader& r) {
    expectVersion(r, "effects: decal version");
    DecalDesc d;
    r.skip(4);
    d.shapeName = r.string();
    d.drawType = r.u8();
    d.byte1 = r.u8();
    d.life = r.f32();
    d.rotationCurve = r.curve();
    d.sizeCurve = r.curve();
    d.alphaCurve = r.curve();
    d.colorCurve = r.vectorCurve();
    d.aspectCurve = r.curve();
    r.skip(12);
    d.value1 = r.f32();
    d.range1 = r.range();
    return d;
}

SequenceDesc readSequence(Reader& r) {
    expectVersion(r, "effects: sequence version");
    SequenceDesc s;
    const uint32_t count = r.u32();
    // Steps name their effects by text. Unlike the components of an effect, these names are not
    // resolved to indices in readEffects.
    s.steps = r.counted(count, least::kSequenceStep, [&] {
        SequenceStep step;
        step.timeRange = r.range();
        step.effectName = r.string();
        return step;
    });
    s.flags = r.u32();
    return s;
}

SoundDesc readSound(Reader& r) {
    expectVersion(r, "effects: sound version");
    SoundDesc s;
    for (uint32_t& v : s.values) v = r.u32();
    return s;
}

ModelDesc readModel(Reader& r) {
    expectVersion(r, "effects: model version");
    ModelDesc m;
    m.modelName = r.string();
    m.value1 = r.f32();
    m.vector1 = r.vec3();
    m.value2 = r.f32();
    return m;
}

ScreenDesc readScreen(Reader& r) {
    expectVersion(r, "effects: screen version");
    ScreenDesc s;
    s.byte1 = r.u8();
    s.value1 = r.f32();
    s.vectorCurve1 = r.vectorCurve();
    s.curve1 = r.curve();
    s.value2 = r.f32();
    s.value3 = r.f32();
    s.name = r.string();
    return s;
}

// Walks the block without keeping anything, since only the number of cameras is stored. With every
// curve and the string at length zero it takes 2 + 12 + 2×4 + 5 + 7×4 + 6 + 4 = 65 bytes.
void readCamera(Reader& r) {
    expectVersion(r, "effects: camera version");
    r.skip(12);
    for (int i = 0; i < 2; ++i) r.curve();
    r.skip(5);
    for (int i = 0; i < 7; ++i) r.curve();
    r.skip(6);
    r.string();
}

void readWater(Reader& r) {
    expectVersion(r, "effects: water version");
    // The first word chooses the length of what follows. With the word after it, a block takes 2 +
    // 4 + 8 + 4 = 18 bytes when it is zero and 30 otherwise.
    r.skip(r.u32() != 0 ? 20 : 8);
    r.u32();
}

// Cameras and waters: a count without a limit of its own and no block context.
void readDropped(Reader& r, uint64_t least, void (*readOne)(Reader&), uint32_t& count) {
    count = r.u32();
    // The loop stores nothing, so no vector is sized here; the check still refuses an impossible
    // count before the first block is read.
    r.in().requireArray(count, least);
    for (uint32_t i = 0; i < count; ++i) readOne(r);
}

EffectComponent readComponent(Reader& r, uint16_t effectVersion) {
    EffectComponent c;
    c.name = r.string();
    c.kind = r.u8();
    c.flags = r.u32();
    c.option = r.u8();
    c.scale = r.f32();
    for (float& v : c.orientation) v = r.f32();
    c.offset = r.vec3();
    c.lodMin = r.u8();
    c.lodMax = r.u8();
    c.lodScale1 = r.range();
    c.lodScale2 = r.range();
    c.lodScale3 = r.range();
    // Effects before version 3 carry four more bytes here, which are dropped. The version is that
    // of the whole effect section, not of a single component.
    if (effectVersion < 3) r.skip(4);
    c.choiceGroup = r.u16();
    c.choiceWeight = r.u16();
    c.rate = r.f32();
    c.index = r.i32();
    return c;
}

EffectDesc readEffect(Reader& r, uint16_t effectVersion) {
    EffectDesc e;
    e.flags = r.u32();
    r.skip(2);
    // The version changes the length of this gap too: 2 + 4 + 16 = 22 bytes are passed over from
    // version 3 on, and 2 + 2 + 16 = 20 before it.
    r.skip(effectVersion > 2 ? 4 : 2);
    r.skip(16);
    const uint32_t count = r.u32();
    e.components = r.counted(count, least::kComponent, [&] { return readComponent(r, effectVersion); });
    return e;
}

void requireZero(Reader& r, const char* message) {
    if (r.u32() != 0) throw FormatError(message);
}

// The writer's side.
class Writer {
public:
    std::vector<uint8_t> bytes;

    void u8(uint8_t v) { appendU8(bytes, v); }
    void u16(uint16_t v) { appendU16(bytes, v); }
    void u32(uint32_t v) { appendU32(bytes, v); }
    void i32(int32_t v) { appendU32(bytes, static_cast<uint32_t>(v)); }
    void f32(float v) { appendF32(bytes, v); }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void string(const std::string& s) {
        // Lengths and counts are written without testing the reader's limits. A library built in
        // memory must keep to them, such as 4096 bytes for a string, if readEffects is to take the
        // result back.
        u32(static_cast<uint32_t>(s.size()));
        appendBytes(bytes, s);
    }
    void range(const Range& r) {
        f32(r.first);
        f32(r.second);
    }
    void vec3(const Float3& v) {
        for (const float c : v) f32(c);
    }
    void box(const Box& b) {
        vec3(b.min);
        vec3(b.max);
    }
    void curve(const Curve& c) {
        u32(static_cast<uint32_t>(c.values.size()));
        for (const float v : c.values) f32(v);
    }
    void vectorCurve(const VectorCurve& c) {
        u32(static_cast<uint32_t>(c.values.size()));
        for (const Float3& v : c.values) vec3(v);
    }
    // The counterpart of counted and blocks: the number of items as a 32-bit word, then the items
    // in their order. An empty list is just a zero count.
    template <typename T, typename WriteOne>
    void list(const std::vector<T>& items, WriteOne&& writeOne) {
        u32(static_cast<uint32_t>(items.size()));
        for (const T& item : items) writeOne(item);
    }
};

void writeEmitter(Writer& w, const EmitterDesc& e, bool cutoff, bool wideCycles) {
    w.range(e.startRange1);
    w.range(e.startRange2);
    w.box(e.box1);
    w.range(e.range3);
    w.box(e.box2);
    if (cutoff) w.f32(e.cutoff);
    w.curve(e.emitterCurve);
    w.f32(e.emitterValue1);
    if (wideCycles) {
        w.u32(e.emitterValue2);
    } else {
        // Keeps the low 16 bits. A value read from a particle block fits; one set in memory has to
        // stay at or below 65535.
        w.u16(static_cast<uint16_t>(e.emitterValue2));
    }
}

void writeTagged(Writer& w, const std::vector<TaggedEntry>& tagged) {
    w.list(tagged, [&](const TaggedEntry& t) {
        w.u32(t.tag);
        w.vec3(t.first);
        w.vec3(t.second);
    });
}

void writeColliders(Writer& w, const std::vector<ColliderDesc>& colliders) {
    w.list(colliders, [&](const ColliderDesc& c) {
        w.u32(c.colliderFlags);
        w.string(c.shape);
        for (const Float3& g : c.geometry) w.vec3(g);
        w.f32(c.bounce);
        w.f32(c.friction);
        w.f32(c.reach);
        w.f32(c.stopChance);
        w.string(c.bounceEffect);
        w.string(c.stopEffect);
    });
}

// The stored value s of a spread read back as the same range: (-s, s) for s above 0.
float spreadValue(const Range& r) { return r.second > 0 && r.first == -r.second ? r.second : 0.0f; }

void writeParticle(Writer& w, const ParticleDesc& p) {
    w.u16(p.version);
    w.u32(static_cast<uint32_t>(p.flags));
    w.range(p.range1);
    w.f32(p.value1);
    // The same version test as in readParticle; if the two differ, the written block is four bytes
    // off from here on.
    writeEmitter(w, p.emitter, p.version > 2, false);
    w.f32(p.value2);
    w.curve(p.curve1);
    w.f32(p.value3);
    w.curve(p.curve2);
    w.f32(p.value4);
    w.vec3(p.vector1);
    w.zeros(12);
    w.u8(p.byte1);
    // (-0.5, 0.5) is stored as 0.5, and (1, 1) as 0, which spread turns into (1, 1) again. The
    // exact comparison works because negating a float does not round.
    w.f32(spreadValue(p.spread1));
    w.f32(spreadValue(p.spread2));
    w.f32(p.value5);
    w.f32(p.value6);
    w.curve(p.curve3);
    w.curve(p.curve4);
    w.curve(p.alphaCurve);
    w.f32(p.value7);
    w.vectorCurve(p.vectorCurve1);
    w.vec3(p.vector2);
    w.string(p.shapeName);
    w.u8(p.atlasColumns);
    w.u8(p.atlasRows);
    w.u8(p.drawOption);
    w.u8(p.drawType);
    w.f32(p.drawParam);
    w.f32(p.frameRate);
    w.u8(p.byte2);
    w.u8(p.frameCycle);
    w.vec3(p.vector3);
    w.f32(p.value8);
    w.f32(p.value9);
    w.vec3(p.vector4);
    w.f32(p.value10);
    w.f32(p.value11);
    w.f32(p.value12);
    writeTagged(w, p.tagged);
    for (const uint8_t b : p.bytes) w.u8(b);
    writeColliders(w, p.colliders);
    w.string("");
    w.f32(p.value13);
    w.zeros(16);
    w.f32(p.value14);
    w.zeros(16);
    w.range(p.range2);
    w.range(p.range3);
    w.f32(p.value15);
    w.f32(p.value16);
    w.vec3(p.vector5);
    w.curve(p.curve5);
    w.f32(p.value17);
}

void writeTrack(Writer& w, const TrackEntry& t) {
    w.range(t.first);
    w.range(t.second);
    for (const float v : t.values) w.f32(v);
}

void writeMetaParticle(Writer& w, const MetaParticleDesc& m) {
    w.u16(m.version);
    // Splits the 34 bits the way readMetaParticle joins them, with the high word first; the cast
    // in the next line drops the upper half.
    w.u32(static_cast<uint32_t>((m.flags >> 32) & 3));
    w.u32(static_cast<uint32_t>(m.flags));
    w.range(m.range1);
    w.f32(m.value1);
    writeEmitter(w, m.emitter, m.version > 1, true);
    w.curve(m.curve1);
    w.f32(m.value2);
    w.curve(m.curve2);
    w.f32(m.value3);
    w.curve(m.curve3);
    w.f32(m.value4);
    w.f32(m.value5);
    w.vectorCurve(m.vectorCurve1);
    w.zeros(12);
    w.curve(m.curve4);
    w.zeros(4);
    w.string(m.childEffect);
    w.u8(m.byte1);
    w.vec3(m.vector1);
    w.f32(m.value6);
    w.f32(m.value7);
    w.vec3(m.vector2);
    w.f32(m.value8);
    w.f32(m.value9);
    writeTagged(w, m.tagged);
    w.zeros(4);
    writeColliders(w, m.colliders);
    // Covers the two skips of 32 and 8 bytes in the reader.
    w.zeros(40);
    writeTrack(w, m.track1);
    writeTrack(w, m.track2);
    w.vec3(m.vector3);
    w.f32(m.value10);
    w.f32(m.value11);
    w.f32(m.value12);
    w.vec3(m.vector4);
    w.curve(m.curve5);
    w.f32(m.value13);
    w.list(m.path, [&](const PathPoint& p) {
        w.vec3(p.position);
        w.vec3(p.direction);
        w.f32(p.time);
    });
    w.f32(m.pathSpeed);
}

void writeDecal(Writer& w, const DecalDesc& d) {
    w.u16(1);
    w.zeros(4);
    w.string(d.shapeName);
    w.u8(d.drawType);
    w.u8(d.byte1);
    w.f32(d.life);
    w.curve(d.rotationCurve);
    w.curve(d.sizeCurve);
    w.curve(d.alphaCurve);
    w.vectorCurve(d.colorCurve);
    w.curve(d.aspectCurve);
    w.zeros(12);
    w.f32(d.value1);
    w.range(d.range1);
}

void writeComponent(Writer& w, const EffectComponent& c, uint16_t effectVersion) {
    w.string(c.name);
    w.u8(c.kind);
    w.u32(c.flags);
    w.u8(c.option);
    w.f32(c.scale);
    for (const float v : c.orientation) w.f32(v);
    w.vec3(c.offset);
    w.u8(c.lodMin);
    w.u8(c.lodMax);
    w.range(c.lodScale1);
    w.range(c.lodScale2);
    w.range(c.lodScale3);
    if (effectVersion < 3) w.zeros(4);
    w.u16(c.choiceGroup);
    w.u16(c.choiceWeight);
    w.f32(c.rate);
    // Holds the resolved index after a read: for components that name an effect, readEffects may
    // have replaced the number that stood in the file.
    w.i32(c.index);
}

}  // namespace

// The one folding used for both storing and finding names, so lookups ignore case. It changes the
// letters A to Z only and does not depend on the locale; other bytes stay as they are.
std::string lowerName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<uint32_t> EffectLibrary::findEffect(std::string_view name) const {
    const auto found = names.find(lowerName(name));
    // The name index is read without checking where it points, so the range is tested at each
    // lookup. A name that leads past the last effect counts as not found.
    if (found == names.end() || found->second >= effects.size()) return std::nullopt;
    return found->second;
}

// The pointer leads into the library's own vector, so it holds only until `effects` is changed in
// a way that moves its elements.
const EffectDesc* EffectLibrary::effect(std::string_view name) const {
    const std::optional<uint32_t> index = findEffect(name);
    return index ? &effects[*index] : nullptr;
}

// Spreads the values evenly over t from 0 to 1 and interpolates linearly. With five values and t =
// 0.3, p = 0.3 × 4 = 1.2, so the result lies a fifth of the way from v[1] to v[2].
float sampleCurve(const Curve& curve, float t, float fallback) {
    const std::vector<float>& v = curve.values;
    if (v.empty()) return fallback;
    if (v.size() == 1) return v[0];
    // NaN takes the first value, as the clamp leaves it below every step.
    t = t >= 0 ? std::min(t, 1.0f) : 0.0f;
    const float p = t * static_cast<float>(v.size() - 1);
    // At t = 1 the whole part of p would be the last index and v[k + 1] would lie past the end.
    // Holding k at size - 2 gives f = 1 there, which is the last value; with five values, k = 3.
    // The two returns above ensure that size - 2 does not wrap.
    const size_t k = std::min(static_cast<size_t>(p), v.size() - 2);
    const float f = p - static_cast<float>(k);
    return v[k] + (v[k + 1] - v[k]) * f;
}

// The same sampling for each of the three parts, but an empty curve gives ones and the caller
// can't choose another fallback.
Float3 sampleVectorCurve(const VectorCurve& curve, float t) {
    const std::vector<Float3>& v = curve.values;
    if (v.empty()) return {1, 1, 1};
    if (v.size() == 1) return v[0];
    t = t >= 0 ? std::min(t, 1.0f) : 0.0f;
    const float p = t * static_cast<float>(v.size() - 1);
    const size_t k = std::min(static_cast<size_t>(p), v.size() - 2);
    const float f = p - static_cast<float>(k);
    Float3 out;
    for (int i = 0; i < 3; ++i) out[i] = v[k][i] + (v[k + 1][i] - v[k][i]) * f;
    return out;
}

// Each section starts where the one before ended, so the order of the calls is the file format.
// Any fault leaves as an exception and the partly filled library is discarded.
EffectLibrary readEffects(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    if (r.u16() != 0) throw FormatError("effects: unknown version");
    EffectLibrary library;
    library.particles = r.blocks(least::kParticleBlock, [&] { return readParticle(r); });
    library.metaParticles = r.blocks(least::kMetaParticleBlock, [&] { return readMetaParticle(r); });
    library.decals = r.blocks(least::kDecalBlock, [&] { return readDecal(r); });
    // Two sections in a row must be empty. Their block layouts are not known here, so they could
    // not be stepped over, and reading on would misplace everything behind them.
    if (r.u32() != 0) throw FormatError("effects: brush/scrubber blocks present");
    requireZero(r, "effects: brush/scrubber blocks present");
    library.sequences = r.blocks(least::kSequenceBlock, [&] { return readSequence(r); });
    library.sounds = r.blocks(least::kSoundBlock, [&] { return readSound(r); });
    readDropped(r, least::kCameraBlock, readCamera, library.cameraCount);
    requireZero(r, "effects: game effects present");
    library.models = r.blocks(least::kModelBlock, [&] { return readModel(r); });
    library.screens = r.blocks(least::kScreenBlock, [&] { return readScreen(r); });
    readDropped(r, least::kWaterBlock, readWater, library.waterCount);
    requireZero(r, "effects: light effects present");
    // One version for all effects, read before their count. It is not kept in the library, so
    // whoever writes the library again has to supply it to writeEffects.
    const uint16_t effectVersion = r.u16();
    library.effects = r.blocks(least::kEffectBlock, [&] { return readEffect(r, effectVersion); });

    // The list of names has no count; the exact text "end" closes it, and no index follows that.
    // The comparison comes before the folding, so "END" is an ordinary name. If two names fold to
    // the same text, the later index replaces the earlier.
    for (std::string name = r.string(); name != "end"; name = r.string()) {
        const uint32_t index = r.u32();
        library.names[lowerName(name)] = index;
    }
    r.u32();

    // Runs last because a component may name any effect, including a later one, and the names
    // stand behind all effects. A name that isn't found leaves the index from the file. The cast
    // can't overflow, since found indices are below the block limit of 100000.
    for (EffectDesc& effect : library.effects)
        for (EffectComponent& component : effect.components)
            if (component.kind == kind::Effect)
                if (const std::optional<uint32_t> child = library.findEffect(component.name))
                    component.index = static_cast<int32_t>(*child);
    return library;
}

// Mirrors readEffects section by section. `effectVersion` sets only the layout of the effects and
// their components; particles and meta-particles carry their own versions.
std::vector<uint8_t> writeEffects(const EffectLibrary& library, uint16_t effectVersion) {
    Writer w;
    w.u16(0);
    w.list(library.particles, [&](const ParticleDesc& p) { writeParticle(w, p); });
    w.list(library.metaParticles, [&](const MetaParticleDesc& m) { writeMetaParticle(w, m); });
    w.list(library.decals, [&](const DecalDesc& d) { writeDecal(w, d); });
    w.u32(0);
    w.u32(0);
    w.list(library.sequences, [&](const SequenceDesc& s) {
        w.u16(1);
        w.list(s.steps, [&](const SequenceStep& step) {
            w.range(step.timeRange);
            w.string(step.effectName);
        });
        w.u32(s.flags);
    });
    w.list(library.sounds, [&](const SoundDesc& s) {
        w.u16(1);
        for (const uint32_t v : s.values) w.u32(v);
    });
    w.u32(library.cameraCount);
    for (uint32_t i = 0; i < library.cameraCount; ++i) {
        w.u16(1);
        // Only the count was kept, so each camera is written as a version and zeros. The reader
        // sees zero lengths for the curves and the string, which stays in step as long as
        // kCameraBlock equals the 65 bytes of such a block.
        w.zeros(least::kCameraBlock - 2);
    }
    w.u32(0);
    w.list(library.models, [&](const ModelDesc& m) {
        w.u16(1);
        w.string(m.modelName);
        w.f32(m.value1);
        w.vec3(m.vector1);
        w.f32(m.value2);
    });
    w.list(library.screens, [&](const ScreenDesc& s) {
        w.u16(1);
        w.u8(s.byte1);
        w.f32(s.value1);
        w.vectorCurve(s.vectorCurve1);
        w.curve(s.curve1);
        w.f32(s.value2);
        w.f32(s.value3);
        w.string(s.name);
    });
    w.u32(library.waterCount);
    for (uint32_t i = 0; i < library.waterCount; ++i) {
        w.u16(1);
        // With a zero first word readWater takes its short form, so the constant has to match that
        // form's 18 bytes.
        w.zeros(least::kWaterBlock - 2);
    }
    w.u32(0);
    w.u16(effectVersion);
    w.list(library.effects, [&](const EffectDesc& e) {
        w.u32(e.flags);
        w.zeros(2 + (effectVersion > 2 ? 4 : 2) + 16);
        w.list(e.components, [&](const EffectComponent& c) { writeComponent(w, c, effectVersion); });
    });
    std::vector<std::pair<std::string, uint32_t>> names(library.names.begin(), library.names.end());
    // Makes the output independent of the map's own order, so the same library gives the same
    // bytes each time. Names are unique keys, so the index never decides the order.
    std::sort(names.begin(), names.end());
    for (const auto& [name, index] : names) {
        // Spelled "end" it would end the index; the reader folds "END" back to the same name.
        w.string(name == "end" ? "END" : name);
        w.u32(index);
    }
    w.string("end");
    w.u32(0);
    // The explicit move is needed: a member of a local object is not moved implicitly on return,
    // so the whole buffer would be copied.
    return std::move(w.bytes);
}

}  // namespace qvt::fx
