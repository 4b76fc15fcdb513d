// The effects resource: its sections and blocks against bytes counted by hand, the limits
// and messages of every list, the block context of a fault, and the writer's round trip.
#include <gtest/gtest.h>

#include <cstring>

#include "lot/effects/effect_library.h"
#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "tests/support/error_text.h"

namespace qvt::fx {
namespace {

std::string readError(const std::vector<uint8_t>& bytes) {
    return test::errorText<FormatError>([&] { readEffects(bytes); });
}

void patchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void appendString(std::vector<uint8_t>& out, std::string_view text) {
    appendU32(out, static_cast<uint32_t>(text.size()));
    appendBytes(out, text);
}

Curve curveOf(size_t n) {
    Curve c;
    c.values.assign(n, 0.5f);
    return c;
}

// A library with every block kind and field away from its default.
EffectLibrary everyKind() {
    EffectLibrary lib;
    ParticleDesc p;
    p.version = 4;
    p.flags = 0x8010F;
    p.range1 = {1, 1.5f};
    p.value1 = 0.25f;
    p.emitter.startRange1 = {0.1f, 0.2f};
    p.emitter.startRange2 = {-1, 0};
    p.emitter.box1 = {{-1, -1, 1}, {1, 1, 2}};
    p.emitter.range3 = {0.2f, 0.4f};
    p.emitter.box2 = {{-0.1f, -0.1f, 0}, {0.1f, 0.1f, 0.2f}};
    p.emitter.cutoff = 3;
    p.emitter.emitterCurve.values = {10, 20};
    p.emitter.emitterValue1 = 2;
    p.emitter.emitterValue2 = 7;
    p.curve1.values = {1, 2};
    p.value3 = 0.1f;
    p.spread1 = {-0.5f, 0.5f};
    p.vectorCurve1.values = {{1, 0.5f, 0}, {0, 1, 1}};
    p.shapeName = "smoke_puff";
    p.atlasColumns = 4;
    p.atlasRows = 2;
    p.drawOption = 6;
    p.drawType = 7;
    p.drawParam = 0.5f;
    p.tagged = {{0x3F800000, {1, 0, 0}, {0, 0, 0.1f}}};
    p.bytes = {1, 2, 3, 4};
    ColliderDesc floor;
    floor.shape = "Floors";
    floor.geometry = {Float3{0, 0, 0}, Float3{1, 0, 0}, Float3{0, 1, 0}};
    floor.bounce = 0.5f;
    floor.stopEffect = "splash";
    p.colliders = {floor};
    p.collideShape = "Floors";
    p.range2 = {0.5f, 1};
    p.curve5.values = {1};
    p.value17 = 2;
    lib.particles.push_back(p);
    p.version = 2;  // without the cutoff
    p.emitter.cutoff = -1;
    p.colliders.clear();
    p.collideShape.clear();
    lib.particles.push_back(p);

    MetaParticleDesc m;
    m.version = 2;
    m.flags = 0x300000001;
    m.emitter.cutoff = 1;
    m.emitter.emitterValue2 = 0x10000;  // a u32 here
    m.childEffect = "spark";
    m.track1 = {{1, 2}, {3, 4}, {5, 6, 7}};
    m.path = {{{0, 0, 1}, {0, 0, 1}, 0.5f}, {{0, 0, 2}, {0, 0, 1}, 1}};
    m.pathSpeed = 3;
    lib.metaParticles.push_back(m);

    DecalDesc d;
    d.shapeName = "scorch";
    d.drawType = 9;
    d.life = 4;
    d.colorCurve.values = {{0.2f, 0.2f, 0.2f}};
    d.range1 = {1, 2};
    lib.decals.push_back(d);
    lib.sequences.push_back({{{{1, 1}, "puff"}, {{-1, 0}, "spark"}}, 0x5});
    lib.sounds.push_back({{{1, 0xABCD, 3, 4, 5}}});
    lib.cameraCount = 2;
    lib.waterCount = 1;
    lib.models.push_back({"fridge_demo_cres", 2, {0.5f, 0.5f, 1}, 0.75f});
    lib.screens.push_back({3, 0.5f, {{{1, 1, 1}}}, curveOf(2), 1, 2, "flash"});

    EffectComponent puff;
    puff.name = "puff";
    puff.kind = kind::Particles;
    puff.index = 0;
    puff.offset = {0, 0, 1.9f};
    puff.lodScale2 = {1, 0.5f};
    puff.choiceGroup = 1;
    puff.choiceWeight = 100;
    EffectComponent child;
    child.name = "spark";
    child.kind = kind::Effect;
    child.index = 1;
    lib.effects.push_back({0x30, {puff, child}});
    lib.effects.push_back({0, {}});
    lib.names = {{"puff", 0}, {"spark", 1}, {"dangling", 9}};
    return lib;
}

TEST(EffectsFile, TooShortOrAnotherVersion) {
    EXPECT_EQ(readError({}), "read past end at offset 0");
    EXPECT_EQ(readError({0}), "read past end at offset 0");
    EXPECT_EQ(readError({1, 0}), "effects: unknown version");
}

// Every section in its order, counted by hand: a decal and a sequence in their blocks, a
// camera, a water with its switch off (18 bytes) and one with it on (30 bytes).
std::vector<uint8_t> handCounted() {
    std::vector<uint8_t> b;
    appendU16(b, 0);
    appendU32(b, 0);  // particles
    appendU32(b, 0);  // meta-particles
    appendU32(b, 1);  // decals; the block at 14
    appendU16(b, 1);
    appendU32(b, 0);
    appendString(b, "ab");
    appendU8(b, 9);
    appendU8(b, 2);
    appendF32(b, 2.5f);
    appendU32(b, 1);
    appendF32(b, 0.25f);
    for (int i = 0; i < 4; ++i) appendU32(b, 0);
    b.insert(b.end(), 12, 0);
    appendF32(b, 3);
    appendF32(b, 1);
    appendF32(b, 2);
    appendU32(b, 0);  // brushes, at 80
    appendU32(b, 0);  // scrubbers
    appendU32(b, 1);  // sequences; the block at 92
    appendU16(b, 1);
    appendU32(b, 1);
    appendF32(b, -1);
    appendF32(b, 0);
    appendString(b, "fx");  // at 106, its bytes at 110
    appendU32(b, 5);
    appendU32(b, 0);  // sounds, at 116
    appendU32(b, 1);  // cameras; one of 65 bytes
    appendU16(b, 1);
    b.insert(b.end(), 63, 0);
    appendU32(b, 0);  // game effects, at 189
    appendU32(b, 0);  // models
    appendU32(b, 0);  // screens
    appendU32(b, 2);  // waters, at 201
    appendU16(b, 1);
    appendU32(b, 0);
    b.insert(b.end(), 12, 0);
    appendU16(b, 1);
    appendU32(b, 1);
    b.insert(b.end(), 24, 0);
    appendU32(b, 0);  // light effects, at 253
    appendU16(b, 3);
    appendU32(b, 0);
    appendString(b, "end");
    appendU32(b, 0);
    return b;
}

TEST(EffectsFile, SectionsAndBlocksCountedByHand) {
    const std::vector<uint8_t> bytes = handCounted();
    ASSERT_EQ(bytes.size(), 274u);
    const EffectLibrary lib = readEffects(bytes);
    ASSERT_EQ(lib.decals.size(), 1u);
    const DecalDesc& d = lib.decals[0];
    EXPECT_EQ(d.shapeName, "ab");
    EXPECT_EQ(d.drawType, 9);
    EXPECT_EQ(d.byte1, 2);
    EXPECT_EQ(d.life, 2.5f);
    EXPECT_EQ(d.rotationCurve.values, std::vector<float>{0.25f});
    EXPECT_EQ(d.value1, 3);
    EXPECT_EQ(d.range1, (Range{1, 2}));
    ASSERT_EQ(lib.sequences.size(), 1u);
    ASSERT_EQ(lib.sequences[0].steps.size(), 1u);
    EXPECT_EQ(lib.sequences[0].steps[0].timeRange, (Range{-1, 0}));
    EXPECT_EQ(lib.sequences[0].steps[0].effectName, "fx");
    EXPECT_EQ(lib.sequences[0].flags, 5u);
    EXPECT_EQ(lib.cameraCount, 1u);
    EXPECT_EQ(lib.waterCount, 2u);
    EXPECT_TRUE(lib.effects.empty());
    EXPECT_FALSE(lib.findEffect("fx"));

    // Cut inside the step's string: the offset of the missing bytes, then the block's.
    EXPECT_EQ(readError({bytes.begin(), bytes.begin() + 110}), "read past end at offset 110 (block 0 at 92)");
    // Cameras and waters carry no block context, and their versions must be 1.
    std::vector<uint8_t> camera = bytes;
    camera[124] = 2;
    EXPECT_EQ(readError(camera), "effects: camera version");
    std::vector<uint8_t> water = bytes;
    water[223] = 0;
    EXPECT_EQ(readError(water), "effects: water version");
    EXPECT_EQ(readError({bytes.begin(), bytes.begin() + 245}), "read past end at offset 229");
}

TEST(EffectsFile, AnEmptyLibraryIsItsSectionsAndTheEndOfTheIndex) {
    std::vector<uint8_t> expected;
    appendU16(expected, 0);
    for (int i = 0; i < 13; ++i) appendU32(expected, 0);
    appendU16(expected, 3);
    appendU32(expected, 0);
    appendString(expected, "end");
    appendU32(expected, 0);
    EXPECT_EQ(writeEffects({}, 3), expected);
    const EffectLibrary lib = readEffects(expected);
    EXPECT_EQ(lib, EffectLibrary{});
    EXPECT_FALSE(lib.findEffect("anything"));

    // Bytes after the index are ignored; a nonzero count where none may be is a fault.
    std::vector<uint8_t> more = expected;
    more.push_back(7);
    EXPECT_NO_THROW(readEffects(more));
    const struct {
        size_t at;
        const char* message;
    } counts[] = {{14, "effects: brush/scrubber blocks present"},
                  {18, "effects: brush/scrubber blocks present"},
                  {34, "effects: game effects present"},
                  {50, "effects: light effects present"}};
    for (const auto& c : counts) {
        std::vector<uint8_t> bytes = expected;
        patchU32(bytes, c.at, 1);
        EXPECT_EQ(readError(bytes), c.message) << c.at;
    }
}

TEST(EffectsFile, TheWriterGivesTheLibraryBackInBothEffectVersions) {
    const EffectLibrary lib = everyKind();
    for (const uint16_t version : {uint16_t{2}, uint16_t{3}}) {
        EffectLibrary read = readEffects(writeEffects(lib, version));
        EXPECT_EQ(read, lib) << "effect version " << version;
    }
    // An effect skips 2 + 2 + 16 bytes before its components with version 2 and 2 + 4 + 16
    // with version 3; a component skips 4 before its choice group only with version 2.
    EXPECT_EQ(writeEffects(lib, 2).size(), writeEffects(lib, 3).size() - 2 * 2 + 2 * 4);
}

TEST(EffectsFile, EachRecordsLeastSizeIsItsShortestForm) {
    EffectLibrary one;
    one.particles.emplace_back();
    one.metaParticles.emplace_back();
    one.decals.emplace_back();
    one.sequences.emplace_back();
    one.sounds.emplace_back();
    one.models.emplace_back();
    one.screens.emplace_back();
    one.effects.push_back({0, {EffectComponent{}}});
    one.cameraCount = 1;
    one.waterCount = 1;
    const uint64_t blocks = least::kParticleBlock + least::kMetaParticleBlock + least::kDecalBlock +
                            least::kSequenceBlock + least::kSoundBlock + least::kModelBlock + least::kScreenBlock +
                            least::kCameraBlock + least::kWaterBlock;
    // The effect block is shortest in version 2, the component in version 3.
    EXPECT_EQ(writeEffects(one, 2).size() - writeEffects({}, 2).size(),
              blocks + least::kEffectBlock + least::kComponent + 4);
    EXPECT_EQ(writeEffects(one, 3).size() - writeEffects({}, 3).size(),
              blocks + least::kEffectBlock + 2 + least::kComponent);
    EXPECT_EQ(readEffects(writeEffects(one, 3)).particles.size(), 1u);
}

TEST(EffectsFile, LimitsLetTheirValueThroughAndRejectTheNext) {
    const auto particle = [](auto change) {
        EffectLibrary lib;
        lib.particles.emplace_back();
        change(lib.particles[0]);
        return writeEffects(lib, 3);
    };
    const auto meta = [](auto change) {
        EffectLibrary lib;
        lib.metaParticles.emplace_back();
        change(lib.metaParticles[0]);
        return writeEffects(lib, 3);
    };
    const struct {
        std::vector<uint8_t> accepted, rejected;
        const char* message;
    } cases[] = {
        {particle([](ParticleDesc& p) { p.shapeName.assign(4096, 's'); }),
         particle([](ParticleDesc& p) { p.shapeName.assign(4097, 's'); }), "effects: string too long (block 0 at 6)"},
        {particle([](ParticleDesc& p) { p.curve1 = curveOf(4096); }),
         particle([](ParticleDesc& p) { p.curve1 = curveOf(4097); }), "effects: curve too long (block 0 at 6)"},
        {particle([](ParticleDesc& p) { p.vectorCurve1.values.resize(4096); }),
         particle([](ParticleDesc& p) { p.vectorCurve1.values.resize(4097); }),
         "effects: vector list too long (block 0 at 6)"},
        {particle([](ParticleDesc& p) { p.colliders.resize(256); }),
         particle([](ParticleDesc& p) { p.colliders.resize(257); }), "effects: too many colliders (block 0 at 6)"},
        {meta([](MetaParticleDesc& m) { m.path.resize(4096); }), meta([](MetaParticleDesc& m) { m.path.resize(4097); }),
         "effects: too many path points (block 0 at 10)"},
        {particle([](ParticleDesc& p) { p.version = 4; }), particle([](ParticleDesc& p) { p.version = 5; }),
         "effects: particle version 5 not supported (block 0 at 6)"},
        {meta([](MetaParticleDesc& m) { m.version = 2; }), meta([](MetaParticleDesc& m) { m.version = 3; }),
         "effects: meta particle version 3 not supported (block 0 at 10)"},
        {particle([](ParticleDesc& p) { p.drawType = 7; }), particle([](ParticleDesc& p) { p.drawType = 8; }),
         "effects: bad draw type 8 (block 0 at 6)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readError(c.accepted), "(no error)") << c.message;
        EXPECT_EQ(readError(c.rejected), c.message);
    }

    EffectLibrary many;
    many.sounds.resize(100000);
    std::vector<uint8_t> bytes = writeEffects(many, 3);
    EXPECT_EQ(readEffects(bytes).sounds.size(), 100000u);
    patchU32(bytes, 26, 100001);
    EXPECT_EQ(readError(bytes), "effects: block count too large");
}

TEST(EffectsFile, AFaultInABlockNamesTheBlockAndWhereItStarts) {
    EffectLibrary lib;
    lib.particles.resize(3);
    lib.particles[1].shapeName.assign(1284 - 2 * least::kParticleBlock, 'x');  // block 2 starts at 1290
    lib.particles[2].version = 5;
    EXPECT_EQ(readError(writeEffects(lib, 3)), "effects: particle version 5 not supported (block 2 at 1290)");

    // Every kind of the short blocks wants version 1, and 0 fails too.
    const struct {
        void (*add)(EffectLibrary&);
        size_t at;
        const char* message;
    } kinds[] = {
        {[](EffectLibrary& l) { l.decals.emplace_back(); }, 14, "effects: decal version (block 0 at 14)"},
        {[](EffectLibrary& l) { l.sequences.emplace_back(); }, 26, "effects: sequence version (block 0 at 26)"},
        {[](EffectLibrary& l) { l.sounds.emplace_back(); }, 30, "effects: sound version (block 0 at 30)"},
        {[](EffectLibrary& l) { l.models.emplace_back(); }, 42, "effects: model version (block 0 at 42)"},
        {[](EffectLibrary& l) { l.screens.emplace_back(); }, 46, "effects: screen version (block 0 at 46)"},
    };
    for (const auto& k : kinds) {
        EffectLibrary one;
        k.add(one);
        std::vector<uint8_t> bytes = writeEffects(one, 3);
        for (const uint8_t version : {uint8_t{0}, uint8_t{2}}) {
            bytes[k.at] = version;
            EXPECT_EQ(readError(bytes), k.message);
        }
    }
}

// Counts without a limit of their own are checked against the bytes left before anything
// is reserved: the fault names the offset after the count.
TEST(EffectsFile, CountsBeyondTheBytesFailBeforeTheyAreReserved) {
    EffectLibrary particle;
    particle.particles.emplace_back();
    EffectLibrary sequence;
    sequence.sequences.emplace_back();
    EffectLibrary effect;
    effect.effects.emplace_back();
    EffectLibrary meta;
    meta.metaParticles.emplace_back();
    const struct {
        EffectLibrary lib;
        size_t at;
        uint32_t count;
        const char* message;
    } cases[] = {
        {{}, 2, 100000, "read past end at offset 6"},
        {particle, 261, 0xFFFFFFFF, "read past end at offset 265 (block 0 at 6)"},
        {particle, 269, 256, "read past end at offset 273 (block 0 at 6)"},  // colliders, within their limit
        {meta, 365, 4096, "read past end at offset 369 (block 0 at 10)"},    // path points, likewise
        {sequence, 28, 0xFFFFFFFF, "read past end at offset 32 (block 0 at 26)"},
        {effect, 86, 0xFFFFFFFF, "read past end at offset 90 (block 0 at 60)"},
        {{}, 30, 0xFFFFFFFF, "read past end at offset 34"},
        {{}, 46, 0xFFFFFFFF, "read past end at offset 50"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = writeEffects(c.lib, 3);
        patchU32(bytes, c.at, c.count);
        EXPECT_EQ(readError(bytes), c.message) << c.at;
    }
}

TEST(EffectsFile, FieldsAsTheReaderTransformsThem) {
    EffectLibrary lib;
    ParticleDesc p;
    p.version = 2;
    p.emitter.cutoff = 5;  // not written below version 3
    p.spread1 = {-0.5f, 0.5f};
    ColliderDesc walls;
    walls.shape = "walls";
    p.colliders = {walls, ColliderDesc{}};
    lib.particles = {p};
    MetaParticleDesc m;
    m.flags = 0x300000001;
    lib.metaParticles = {m};
    std::vector<uint8_t> bytes = writeEffects(lib, 3);
    const size_t spreads = 6 + 145;  // the two spread values of the particle block
    float negative = -2;
    std::memcpy(&bytes[spreads + 4], &negative, 4);
    const EffectLibrary read = readEffects(bytes);
    EXPECT_EQ(read.particles[0].emitter.cutoff, -1);
    EXPECT_EQ(read.particles[0].spread1, (Range{-0.5f, 0.5f}));
    EXPECT_EQ(read.particles[0].spread2, (Range{1, 1}));
    EXPECT_EQ(read.particles[0].collideShape, "walls");
    EXPECT_EQ(read.metaParticles[0].flags, 0x300000001u);

    // The high word keeps only its two lowest bits.
    EffectLibrary flags;
    flags.metaParticles.emplace_back();
    std::vector<uint8_t> words = writeEffects(flags, 3);
    patchU32(words, 12, 0xFFFFFFFF);
    patchU32(words, 16, 0x00000001);
    EXPECT_EQ(readEffects(words).metaParticles[0].flags, 0x300000001u);

    // Version 3 reads the cutoff: 4 bytes more.
    lib.particles[0].version = 3;
    EXPECT_EQ(writeEffects(lib, 3).size(), bytes.size() + 4);
    EXPECT_EQ(readEffects(writeEffects(lib, 3)).particles[0].emitter.cutoff, 5);
}

TEST(EffectsFile, NamesIgnoreTheCaseOfAToZAndTheLaterPairWins) {
    EffectLibrary lib;
    lib.effects.resize(6);
    std::vector<uint8_t> bytes = writeEffects(lib, 3);
    bytes.resize(bytes.size() - 11);  // the "end" pair
    for (const auto& [name, index] : {std::pair<const char*, uint32_t>{"Fire", 3}, {"fire", 5}, {"END", 2}, {"Ünï", 1}}) {
        appendString(bytes, name);
        appendU32(bytes, index);
    }
    appendString(bytes, "end");
    appendU32(bytes, 0);
    const EffectLibrary read = readEffects(bytes);
    EXPECT_EQ(read.findEffect("FIRE"), 5u);
    EXPECT_EQ(read.findEffect("end"), 2u);
    EXPECT_EQ(read.findEffect("üNï"), std::nullopt);  // only A to Z fold
    EXPECT_EQ(read.findEffect("ÜNï"), 1u);
    EXPECT_EQ(read.effect("fire"), &read.effects[5]);

    lib.effects.resize(5);
    lib.names = {{"fire", 5}};
    EXPECT_EQ(readEffects(writeEffects(lib, 3)).findEffect("Fire"), std::nullopt);
}

// The index ends at a name spelled exactly "end", so the writer must spell an effect of
// that name otherwise; any spelling of it finds the effect after a round trip.
TEST(EffectsFile, AnEffectNamedEndComesBackThroughTheWriter) {
    EffectLibrary lib;
    lib.effects.resize(4);
    lib.names = {{"en", 3}, {"end", 2}, {"endless", 1}};
    const EffectLibrary read = readEffects(writeEffects(lib, 3));
    EXPECT_EQ(read, lib);
    for (const char* spelling : {"end", "END", "End"}) EXPECT_EQ(read.findEffect(spelling), 2u) << spelling;

    for (const char* spelling : {"END", "End"}) {
        EffectLibrary bare;
        bare.effects.resize(2);
        std::vector<uint8_t> bytes = writeEffects(bare, 3);
        bytes.resize(bytes.size() - 11);  // the "end" pair
        appendString(bytes, spelling);
        appendU32(bytes, 1);
        appendString(bytes, "end");
        appendU32(bytes, 0);
        const EffectLibrary first = readEffects(bytes);
        EXPECT_EQ(first.findEffect("end"), 1u) << spelling;
        EXPECT_EQ(readEffects(writeEffects(first, 3)), first) << spelling;
    }
}

TEST(EffectsFile, AChildEffectTakesTheIndexOfItsName) {
    EffectLibrary lib;
    EffectComponent sparks;
    sparks.name = "Sparks";
    sparks.kind = kind::Effect;
    sparks.index = 0;
    EffectComponent unknown = sparks;
    unknown.name = "nothing";
    unknown.index = 7;
    lib.effects = {{0, {sparks, unknown}}, {}, {}};
    lib.names = {{"sparks", 2}};
    const EffectLibrary read = readEffects(writeEffects(lib, 3));
    EXPECT_EQ(read.effects[0].components[0].index, 2);
    EXPECT_EQ(read.effects[0].components[1].index, 7);
}

TEST(EffectsFile, CurvesAreSampledAtEqualSteps) {
    const Curve two{{0, 10}}, three{{0, 10, 20}};
    const struct {
        const Curve& curve;
        float t, expected;
    } cases[] = {{two, 0.25f, 2.5f}, {three, 1, 20}, {three, -3, 0}, {three, 0.75f, 15}, {Curve{{4}}, 0.9f, 4}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(sampleCurve(c.curve, c.t, -1), c.expected) << c.t;
    EXPECT_EQ(sampleCurve({}, 0.5f, 7), 7);
    EXPECT_EQ(sampleVectorCurve({}, 0.5f), (Float3{1, 1, 1}));
    EXPECT_EQ(sampleVectorCurve({{{0, 0, 0}, {2, 4, 8}}}, 0.5f), (Float3{1, 2, 4}));
}

}  // namespace
}  // namespace qvt::fx
