// What the running effects hand out once a frame: a draw for each visible particle and
// decal, a cue for each playing sound, a model for each model component that shows.
#include <algorithm>
#include <bit>
#include <cmath>

#include "lot/effects/effect_runtime.h"

namespace qvt::fx {
namespace {

// Turns the state of a running effect's nodes into the frame's lists of draws, sound cues and
// models, without changing a node. Each of the three collectors handles a node's own components
// first and then calls itself on the nested nodes that forNested visits. The draw and group
// counters are passed by reference through the whole walk, which keeps their numbers distinct
// within one collection. Draws point at name text they do not own, so the nodes and descriptions
// must stay as they are while the list is used.
constexpr uint64_t kShownFlag = 0x800000;
constexpr uint64_t kScaledAtDraw = 0x10000000;
constexpr uint64_t kLayerAsGiven = 0x80000000;
constexpr int kDecalLayer = 7;

// Clamped to 0..1; not a number gives 0.
float unit(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }

Float3 unitColour(const Float3& c) { return {unit(c[0]), unit(c[1]), unit(c[2])}; }

// The % operator keeps the sign of a, so -1 % 4 is -1; adding b turns it into 3. The result lies
// in 0 to b - 1 provided b is positive, which the callers ensure.
int64_t positiveModulo(int64_t a, int64_t b) {
    const int64_t m = a % b;
    return m < 0 ? m + b : m;
}

void collectDecals(const EffectNode& node, std::vector<EffectDraw>& out, int& order, int& group) {
    for (const DecalComponent& decal : node.decals) {
        const int own = group++;
        const DecalDesc& d = *decal.desc;
        const float since = decal.age - decal.start;
        if (!decal.active || decal.age < decal.start) continue;
        // With a positive life the decal ends by its age, even in a node that is ending; without
        // one it stays until the node ends. Past this line f is below 1: life 2 and since 1.5 give
        // 0.75.
        if (d.life > 0 ? since >= d.life : node.ending) continue;
        const float f = d.life > 0 ? since / d.life : 0.0f;
        const EffectTransform placement = compose(node.world, decal.local);
        EffectDraw draw;
        draw.position = placement.position;
        draw.position[2] += 0.01f;
        draw.size = sampleCurve(d.sizeCurve, f, 1) * decal.sizeFactor * placement.scale;
        draw.height = sampleCurve(d.aspectCurve, f, 1) * draw.size;
        draw.rotation = sampleCurve(d.rotationCurve, f, 0) * kTwoPi;
        draw.color = unitColour(sampleVectorCurve(d.colorCurve, f));
        draw.alpha = unit(sampleCurve(d.alphaCurve, f, 1) * decal.alphaFactor * node.alpha);
        draw.shape = d.shapeName.c_str();
        draw.drawType = d.drawType < 8 ? d.drawType : 0;
        draw.drawOption = 1;
        draw.groupCentre = draw.position;
        draw.layer = kDecalLayer;
        // Written as a negated test so that a size that is not a number fails it too and the decal
        // is left out.
        if (!(draw.alpha > 0.001f && draw.size > 0)) continue;
        draw.order = order++;
        draw.group = own;
        out.push_back(draw);
    }
}

void collectParticles(const EffectNode& node, const ParticleEmitter& e, std::vector<EffectDraw>& out, int& order,
                      int own) {
    const ParticleDesc& d = *e.desc;
    const ParticleArrays& ps = e.particles;
    const size_t n = ps.count();
    if (n == 0 || (e.showsIcon && node.iconsHidden)) return;
    const std::string& shape = e.showsIcon && !node.iconName.empty() ? node.iconName : d.shapeName;
    const EffectTransform& frame = EffectRuntime::drawFrame(node, e);
    const Float3 emitter = EffectRuntime::emitterFrame(node, e).position;

    Float3 low = ps.position[0], high = ps.position[0];
    for (size_t i = 1; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], ps.position[i][c]);
            high[c] = std::max(high[c], ps.position[i][c]);
        }
    // The middle of the box around the particles, not their mean: x values 0, 0 and 10 give 5.
    // Every draw of the emitter carries this one centre, so the group has a single depth.
    const Float3 centre = transformPoint(frame, mul(add(low, high), 0.5f));

    const bool tiled = d.atlasColumns > 1 || d.atlasRows > 1;
    const int64_t columns = std::max<int64_t>(d.atlasColumns, 1), rows = std::max<int64_t>(d.atlasRows, 1);
    const int64_t firstTile = e.showsIcon && node.iconFrame >= 0 ? node.iconFrame : -1;
    // A drawParam of 2 gives layer 23 and one of 0 gives 7, the decals' layer; with the flag the
    // number is taken without this spreading.
    const int layer = (d.flags & kLayerAsGiven) ? saturatingInt(d.drawParam) : saturatingInt(d.drawParam * 8 + 7);
    const float sizeScale = frame.scale * ((d.flags & kScaledAtDraw) ? e.factors.size : 1.0f);
    const float alphaScale = e.factors.alpha * node.alpha;
    const float twist = d.value12;
    const bool placed = !(frame == EffectTransform{});

    for (size_t i = 0; i < n; ++i) {
        const float age = ps.age[i];
        const float f = age / ps.life[i];
        const float size = sample(d.curve1, f, 1) * ps.size[i] * sizeScale;
        const float alpha = unit(sample(d.alphaCurve, f, 1) * ps.alpha[i] * alphaScale);
        if (!(alpha > 0.001f && size > 0)) continue;
        EffectDraw& draw = out.emplace_back();
        draw.size = size;
        draw.alpha = alpha;
        draw.height = sample(d.curve2, f, 1) * draw.size * ps.aspect[i];
        draw.rotation = (sample(d.curve3, f, 0) * ps.spin[i] + d.value5) * kTwoPi;
        const Float3 colour = sample(d.vectorCurve1, f);
        for (int c = 0; c < 3; ++c) draw.color[c] = unit(ps.tint[i][c] * colour[c]);

        Float3 p = ps.position[i];
        // The angle grows with the height over the emitter, in radians: a twist of 0.5 turns a
        // particle 2 units up by 1. This happens before the frame's transform, so the axis is the
        // z of the particles' own space.
        if (twist != 0) {
            const float angle = twist * (p[2] - emitter[2]);
            const float cs = std::cos(angle), sn = std::sin(angle);
            const float dx = p[0] - emitter[0], dy = p[1] - emitter[1];
            p[0] = emitter[0] + dx * cs - dy * sn;
            p[1] = emitter[1] + dx * sn + dy * cs;
        }
        // Each entry moves the point that the next one reads, so their order matters. The tag's 32
        // bits are taken as a float, the wave's angular speed: 0x3F800000 is 1 radian per unit of
        // age.
        for (const TaggedEntry& t : d.tagged) {
            const float wave = std::sin(dot(t.first, sub(p, emitter)) + e.age * std::bit_cast<float>(t.tag));
            p = add(p, mul(t.second, wave));
        }
        draw.position = placed ? transformPoint(frame, p) : p;

        if (tiled) {
            const int64_t start = firstTile >= 0 ? firstTile : ps.startTile[i];
            const int64_t run = saturatingInt(age * d.frameRate);
            // A cycle repeats frames from the start tile: start 4, cycle 3 and run 7 give tile 5.
            // Without one the tiles run on and wrap at the atlas's end in the next line.
            const int64_t tile = d.frameCycle != 0 ? start + positiveModulo(run, d.frameCycle) : start + run;
            // With 4 columns and 2 rows, tile 6 is column 2 of row 1, so uv becomes 0.5, 0.5,
            // 0.75, 1.
            const int64_t column = positiveModulo(tile, columns), row = positiveModulo(tile / columns, rows);
            draw.uv = {static_cast<float>(column) / static_cast<float>(columns),
                       static_cast<float>(row) / static_cast<float>(rows),
                       static_cast<float>(column + 1) / static_cast<float>(columns),
                       static_cast<float>(row + 1) / static_cast<float>(rows)};
        }
        draw.shape = shape.c_str();
        draw.drawType = d.drawType;
        draw.drawOption = d.drawOption;
        draw.drawParam = d.drawParam;
        draw.direction = placed ? rotate(frame.rotation, ps.velocity[i]) : ps.velocity[i];
        draw.flag = (d.flags & kShownFlag) ? 1 : 0;
        draw.value = d.value11;
        draw.order = order++;
        draw.group = own;
        draw.groupCentre = centre;
        draw.layer = layer;
    }
}

// The nodes below a node in their order: those of the meta-particles (each one's, then the
// running-out ones), then those of the sequences (the current step's, then the finishing).
template <typename Visit>
void forNested(const EffectNode& node, Visit&& visit) {
    for (const MetaParticleEmitter& e : node.metaEmitters) {
        for (const MetaParticle& m : e.metaParticles)
            if (m.node) visit(*m.node);
        for (const std::unique_ptr<EffectNode>& r : e.runningOut) visit(*r);
    }
    for (const SequenceComponent& q : node.sequences) {
        if (q.current) visit(*q.current);
        for (const std::unique_ptr<EffectNode>& f : q.finishing) visit(*f);
    }
}

// The start counts as playing and the stop does not: start 1 and stop 3 play from age 1 to just
// under 3. A negative stop sets no end, and the component then plays until the node ends.
template <typename Component>
bool playing(const EffectNode& node, const Component& c) {
    return c.active && !node.ending && c.age >= c.start && !(c.stop >= 0 && c.age >= c.stop);
}

}  // namespace

// Serial 3 and index 5 give 197. Unsigned arithmetic lets a large serial wrap round; a sound and a
// model may share a key, as they go to separate lists.
int effectKey(uint32_t serial, size_t index) {
    return static_cast<int>(serial * 64u + static_cast<uint32_t>(index % 64));
}

void EffectRuntime::collectNode(const EffectSystem& s, const EffectNode& node, std::vector<EffectDraw>& out,
                                int& order, int& group) {
    collectDecals(node, out, order, group);
    for (const ParticleEmitter& e : node.particleEmitters) collectParticles(node, e, out, order, group++);
    forNested(node, [&](const EffectNode& nested) { collectNode(s, nested, out, order, group); });
}

void EffectRuntime::collectNodeSounds(const EffectNode& node, EffectId id, std::vector<EffectSoundCue>& out) {
    for (size_t i = 0; i < node.sounds.size(); ++i) {
        const SoundComponent& q = node.sounds[i];
        if (!playing(node, q)) continue;
        out.push_back({id, effectKey(node.serial, i), q.desc->sound(), compose(node.world, q.local).position});
    }
    forNested(node, [&](const EffectNode& nested) { collectNodeSounds(nested, id, out); });
}

void EffectRuntime::collectNodeModels(const EffectNode& node, EffectId id, std::vector<EffectModelDraw>& out) {
    for (size_t i = 0; i < node.models.size(); ++i) {
        const ModelComponent& m = node.models[i];
        if (!playing(node, m)) continue;
        const EffectTransform placement = compose(node.world, m.local);
        EffectModelDraw draw;
        draw.effect = id;
        draw.key = effectKey(node.serial, i);
        draw.model = m.desc;
        draw.position = placement.position;
        draw.rotation = placement.rotation;
        draw.size = placement.scale * m.desc->value1 * m.sizeFactor;
        draw.color = m.desc->vector1;
        draw.alpha = m.desc->value2 * m.alphaFactor * node.alpha;
        // Only the size decides here; a model whose alpha is 0 is still handed out.
        if (draw.size > 0) out.push_back(draw);
    }
    forNested(node, [&](const EffectNode& nested) { collectNodeModels(nested, id, out); });
}

}  // namespace qvt::fx
