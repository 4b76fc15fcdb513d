// The frame: shadow pass, mirror search and reflection, censor views, the main pass with
// the scene meshes, the censor mosaic, the particles and the overlay.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>

#include "render/renderer_impl.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

// Draws one frame from the instances and models that RendererImpl holds. Control enters at
// Renderer::drawLotFrame, which refreshes buffers before renderScene records the passes.
// shadowPass fills the shadow atlas and its record table, and drawSceneMeshes reads both for the
// reflection, the censor cells and the main pass. The helpers turn a mesh's box into a visibility
// test or a pixel rectangle, so that work is left out where it cannot change the picture. The
// passes share members: shadowCount, the chosen mirror, targetWidth and targetHeight must be set
// before drawSceneMeshes runs, and a pass that changes the size puts it back.
constexpr int kCensorAtlasWidth = kCensorCell * kMaxCensorViews;

simd_float4 vec4(const simd_float3& v, float w) { return {v.x, v.y, v.z, w}; }

// Whether the instance's mask hides this mesh: shadow part i shows only with bit i set.
bool hidden(const RenderInstance& instance, const GpuMesh& mesh) {
    // A negative shadowPart means the mesh is not a shadow part and the mask does not apply to it.
    // With shadowPart 2 the bit is 4: mask 4 shows the mesh, mask 3 hides it.
    return mesh.shadowPart >= 0 && !(instance.mask & (1u << mesh.shadowPart));
}

// Bit 0 of k picks x, bit 1 y and bit 2 z, so k from 0 to 7 visits each corner once. For example k
// = 5 is max.x, min.y, max.z.
simd_float3 corner(const MeshBox& box, int k) {
    return {k & 1 ? box.max.x : box.min.x, k & 2 ? box.max.y : box.min.y, k & 4 ? box.max.z : box.min.z};
}

// Whether any of the box can lie in the pass's window: false only when all eight corners
// lie beyond one of its planes.
bool mayBeSeen(const simd_float4x4& clipFromModel, const MeshBox& box, const PassWindow& window) {
    // One counter per plane: left, right, bottom, top, near, far. Corners must all fail the same
    // plane; a box whose corners fail different planes may still cross the view, so it is kept.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        const simd_float4 c = m4::apply(clipFromModel, vec4(corner(box, k), 1));
        // The limits are multiplied by w instead of dividing the corner by it. That keeps the
        // tests linear, so they also hold for corners behind the eye, where a division would flip
        // the sign.
        outside[0] += c.x < window.left * c.w, outside[1] += c.x > window.right * c.w;
        outside[2] += c.y < window.bottom * c.w, outside[3] += c.y > window.top * c.w;
        outside[4] += c.z < 0, outside[5] += c.z > c.w;
    }
    for (const int count : outside)
        if (count == 8) return false;
    return true;
}

// Whether all of the box lies on the far side of the window's plane, with a millimetre to
// spare.
bool cutAway(const simd_float4x4& worldFromModel, const MeshBox& box, const PassWindow& window) {
    // Without a cutting plane nothing is cut, and window.plane is not read.
    if (!window.cut) return false;
    for (int k = 0; k < 8; ++k) {
        const simd_float3 p = m4::point(worldFromModel, corner(box, k));
        // One corner on the near side, or within 0.001 of the plane, keeps the whole box. With the
        // plane z = 2 facing up, a corner at z = 1.9995 gives -0.0005 and keeps it; corners all at
        // 1.9 or lower give -0.1 or less and it is cut.
        if (m4::dot({window.plane.x, window.plane.y, window.plane.z}, p) + window.plane.w >= -1e-3f) return false;
    }
    return true;
}

// The pixels a mesh can cover in a target of that size, with two to spare, clamped to the
// target; none when some of it lies behind the eye.
struct PixelRect {
    // x1 and y1 are exclusive, so the width is x1 - x0. The default is an empty rectangle, which
    // unite treats as nothing.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
// Projects the eight corners and takes their extent. That bounds the whole box only while each
// corner has a positive w, hence the early exit. A box wholly off the target gives an empty
// rectangle: at width 800, extents 850 to 900 clamp to 800 on both sides.
std::optional<PixelRect> pixelsCovered(const simd_float4x4& clipFromModel, const MeshBox& box, int width, int height) {
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int k = 0; k < 8; ++k) {
        const simd_float4 c = m4::apply(clipFromModel, vec4(corner(box, k), 1));
        if (c.w <= 1e-6f) return std::nullopt;
        // Row 0 is the top: y = +1 is row 0.
        const float x = (c.x / c.w + 1) * 0.5f * static_cast<float>(width);
        // Clip y points up and rows count down, so y is negated. At height 600, y/w = 0.5 becomes
        // (1 - 0.5) * 0.5 * 600 = row 150.
        const float y = (1 - c.y / c.w) * 0.5f * static_cast<float>(height);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const auto clampTo = [](float v, int limit) {
        // Clamped while still a float: a corner with a tiny w can land far beyond the range of
        // int, and converting such a value would be undefined.
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    return PixelRect{clampTo(std::floor(minX) - 2, width), clampTo(std::floor(minY) - 2, height),
                     clampTo(std::ceil(maxX) + 2, width), clampTo(std::ceil(maxY) + 2, height)};
}

// The first mirror of the run logs its size.
std::atomic<bool> mirrorSizeLogged{false};

// The pixels where the shadow record can fall on the box placed by the transform, with two
// to spare: the prism of the points whose atlas position lies in its cell, between the
// box's lowest point and the height below which the shadow is taken, bounded on the
// screen by its eight corners. Empty when that height lies below the box; none when it
// cannot be bounded (a shadow cast sideways, a corner behind the eye).
std::optional<PixelRect> shadowPixelsOf(const float* record, const simd_float4x4& viewProjection,
                                        const simd_float4x4& worldFromModel, const MeshBox& box, int width, int height) {
    // The lowest and highest world z of the placed box; the shadow can only fall on the mesh
    // between them.
    float low = 1e30f, high = -1e30f;
    for (int k = 0; k < 8; ++k) {
        const float z = m4::point(worldFromModel, corner(box, k)).z;
        low = std::min(low, z), high = std::max(high, z);
    }
    // record[14] is the height the shadow is taken from, with 0.5 added. For a box from z = 0 to 3
    // and record[14] = 1, high becomes 1.5; with record[14] = -1 it becomes -0.5, below the box,
    // and the result is empty.
    high = std::min(high, record[14] + 0.5f);
    if (high < low - 1e-3f) return PixelRect{};
    // The record's first eight floats are two rows that map a world point to atlas u and v. For a
    // fixed z they leave two equations in x and y, and this is their determinant. Near zero, a
    // whole line of points shares one atlas position and the prism has no bound; the negated test
    // also catches NaN.
    const float det = record[0] * record[5] - record[1] * record[4];
    if (!(std::fabs(det) > 1e-6f)) return std::nullopt;
    // Widens the cell in atlas units, as the 1e-3 below widens the height range, so that rounding
    // cannot leave out a pixel at the edge of the shadow.
    constexpr float kSlack = 1e-4f;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int k = 0; k < 8; ++k) {
        const float z = k & 4 ? high + 1e-3f : low - 1e-3f;
        // record[8] to record[11] hold the cell's low u, low v, high u and high v. Taking away the
        // z term and the offset leaves the part that x and y must make up.
        const float u = (k & 1 ? record[10] + kSlack : record[8] - kSlack) - record[2] * z - record[3];
        const float v = (k & 2 ? record[11] + kSlack : record[9] - kSlack) - record[6] * z - record[7];
        // Solves the two equations by Cramer's rule. With rows (0.1, 0) and (0, 0.1), det is 0.01,
        // and u = 0.05 gives x = 0.05 * 0.1 / 0.01 = 0.5.
        const float x = (u * record[5] - v * record[1]) / det, y = (v * record[0] - u * record[4]) / det;
        const simd_float4 c = m4::apply(viewProjection, simd_float4{x, y, z, 1});
        if (!(c.w > 1e-6f)) return std::nullopt;
        const float sx = (c.x / c.w + 1) * 0.5f * static_cast<float>(width);
        const float sy = (1 - c.y / c.w) * 0.5f * static_cast<float>(height);
        // Large x and y from a small determinant can overflow in the projection. Such a shadow
        // counts as unbounded, which costs speed but leaves the picture right.
        if (!std::isfinite(sx) || !std::isfinite(sy)) return std::nullopt;
        minX = std::min(minX, sx), maxX = std::max(maxX, sx);
        minY = std::min(minY, sy), maxY = std::max(maxY, sy);
    }
    // The same clamping as in pixelsCovered, so that both rectangles are in the same pixels and
    // can be intersected.
    const auto clampTo = [](float v, int limit) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit))); };
    return PixelRect{clampTo(std::floor(minX) - 2, width), clampTo(std::floor(minY) - 2, height),
                     clampTo(std::ceil(maxX) + 2, width), clampTo(std::ceil(maxY) + 2, height)};
}

// An empty side is ignored, not merged: drawSceneMeshes starts from the empty rectangle at the
// origin, and taking its corner into the minimum would stretch each union to pixel (0, 0).
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Rectangles that do not meet give an inverted result, which empty() reports: columns 0 to 100 and
// 150 to 200 give x0 = 150 and x1 = 100.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The empty check comes first because two negative sides would multiply to a positive area. The
// product is taken in 64 bits.
int64_t area(const PixelRect& r) { return r.empty() ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }

}  // namespace

// Lets the next frame with a usable mirror log its size again.
void resetMirrorSizeLogForTesting() { mirrorSizeLogged = false; }

// Keeps the texture while its size matches and otherwise replaces it. The format is not compared,
// so each pointer has to be requested with one format throughout, as the callers here do. On
// failure the old texture is gone and the pointer is null.
bool RendererImpl::ensureTarget(gpu::Texture*& texture, int width, int height, gpu::TextureFormat format) {
    if (texture && texture->width == width && texture->height == height) return true;
    releaseTexture(texture);
    texture = device->createTexture(width, height, format);
    return texture != nullptr;
}

// Runs at the start of a frame, before commands are recorded, so that every pass of the frame
// reads the same vertices.
void RendererImpl::uploadDirtyMeshes() {
    for (GpuModel& model : models)
        for (GpuMesh& mesh : model.meshes)
            if (mesh.dirty) uploadMeshVertices(mesh);
}

void RendererImpl::prepareCensorViews(const simd_float4x4& viewProjection, int width, int height) {
    // The old quad and its count go first: when no view results, the count stays at zero and
    // renderScene skips both the censor pass and its quad.
    releaseBuffer(censorQuad);
    censorVertexCount = 0;
    // The views depend on the size given here. renderScene compares the size kept in censorViews
    // with that of its target before it uses them.
    censorViews = censorViewsFor(censorBoxes, viewProjection, width, height);
    if (!censorViews.vertices.empty()) {
        censorQuad = createBuffer(censorViews.vertices.data(), censorViews.vertices.size() * sizeof(UiVertex));
        censorVertexCount = static_cast<uint32_t>(censorViews.vertices.size());
    }
}

// Draws a textured quad over the whole target, with the ui pipeline unless another is given. It
// replaces the viewport and the pipeline but leaves the scissor alone, so a caller that draws the
// scene next sets its viewport again.
void RendererImpl::drawUi(gpu::RenderPass& pass, const gpu::Buffer& quad, uint32_t vertices,
                          const gpu::Texture& texture, const gpu::Sampler& sampler, int width, int height,
                          const gpu::Pipeline* pipeline) {
    pass.setViewport({0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1});
    pass.bindPipeline(pipeline ? *pipeline : static_cast<const gpu::Pipeline&>(*ui));
    const UiBlock block{static_cast<float>(width), static_cast<float>(height), {0, 0}};
    pass.pushVertexUniform(0, &block, sizeof block);
    pass.bindTexture(0, texture, sampler);
    pass.bindVertexBuffer(quad);
    pass.draw(vertices, 0);
}

// Draws the meshes the pass can see, in three steps: collect and cull, sort, then draw each with
// only the lamps and shadows that reach it. The caller sets the viewport as well as targetWidth
// and targetHeight, which must match the target. slot4 is the texture the chosen mirror shows in
// the main pass; other passes give white.
void RendererImpl::drawSceneMeshes(gpu::RenderPass& pass, const simd_float4x4& viewProjection,
                                   const simd_float4& eyePosition, bool reflection, const gpu::Texture& slot4,
                                   const PassWindow& window, bool nearFirst, bool shadowPixels) {
    const simd_float3 eye3{eyePosition.x, eyePosition.y, eyePosition.z};
    std::vector<DrawEntry> entries;
    // Counts the runs that near-first sorting must not cross. It goes up only at the chosen
    // mirror, so there are at most two.
    int run = 0;
    for (size_t i = 0; i < instances.size(); ++i) {
        const RenderInstance& instance = instances[i];
        if (instance.model < 0 || static_cast<size_t>(instance.model) >= models.size()) continue;
        const GpuModel& model = models[static_cast<size_t>(instance.model)];
        const simd_float4x4 clipFromModel = m4::multiply(viewProjection, instance.transform);
        for (size_t m = 0; m < model.meshes.size(); ++m) {
            const GpuMesh& mesh = model.meshes[m];
            // Mirror surfaces are left out of the reflection, so a mirror does not appear in its
            // own image.
            if (mesh.indexCount == 0 || (reflection && mesh.build.mirror) || hidden(instance, mesh)) continue;
            // What the pass cannot see is not drawn; the picture is the same.
            if (!mayBeSeen(clipFromModel, mesh.build.box, window) || cutAway(instance.transform, mesh.build.box, window))
                continue;
            DrawEntry entry{mesh.build.drawOrder, mesh.build.blended, 0, mesh.build.alphaOrder, static_cast<int>(i),
                            static_cast<int>(m)};
            if (!mesh.build.blended && nearFirst) {
                // The chosen mirror draws without the depth test: what came before it in the
                // list stays before it, what came after stays after.
                if (!reflection && mirrorChosen && entry.instance == chosenInstance && entry.mesh == chosenMesh) {
                    // The mirror opens a new run, and its distance of -1 is below any squared
                    // distance, so it can stand first there. If it is third in the list, the first
                    // two have run 0, the mirror has run 1 and -1, and later ones run 1 with 0 or
                    // more.
                    entry.run = ++run;
                    entry.distance = -1;
                } else {
                    const simd_float3 centre = m4::scale(m4::add(mesh.build.box.min, mesh.build.box.max), 0.5f);
                    const simd_float3 d = m4::sub(m4::point(instance.transform, centre), eye3);
                    // The squared distance orders as the distance does and saves the root.
                    entry.distance = m4::dot(d, d);
                    entry.run = run;
                }
            }
            if (mesh.build.blended) {
                // With alphaOrder 0 a part is measured from its own centre. Otherwise the
                // instance's origin is used, so that all such parts of one instance tie on
                // distance and it cannot decide between them.
                const simd_float3 at = mesh.build.alphaOrder == 0
                                           ? m4::point(instance.transform, mesh.build.centre)
                                           : simd_float3{instance.transform.columns[3].x, instance.transform.columns[3].y,
                                                         instance.transform.columns[3].z};
                const simd_float3 d = m4::sub(at, eye3);
                entry.distance = m4::dot(d, d);
            }
            entries.push_back(entry);
        }
    }
    sortDrawEntries(entries);
    // Each texture slot is bound at every draw, so white stands in when there is no shadow or
    // light map.
    const gpu::Texture& shadowTexture = shadowCount > 0 && shadowAtlas ? *shadowAtlas : *white;
    const gpu::Texture& lightMap0 = lightMaps[0] ? *lightMaps[0] : *white;
    const gpu::Texture& lightMap1 = lightMaps[1] ? *lightMaps[1] : *white;
    const float blend = lightMapBlendWeight(lightMapBlend, lightMaps[1] != nullptr);
    // Each mesh gets only the shadows that can reach it, in the frame's order, so that
    // the shader tests no others; what it shows is the same.
    RecordTable reaching = shadowTable;
    LightTable lit;
    std::vector<int> directional;
    // The count of directional lights at the front of each table is found once here and then
    // looked up for each mesh.
    for (const LightTable& table : lightTables)
        directional.push_back(leadingDirectionalLights(table.records.data(), static_cast<int>(table.header.w)));
    for (const DrawEntry& entry : entries) {
        const RenderInstance& instance = instances[static_cast<size_t>(entry.instance)];
        const GpuMesh& mesh = models[static_cast<size_t>(instance.model)].meshes[static_cast<size_t>(entry.mesh)];
        const MeshBuild& b = mesh.build;
        // The reflection draws no mirrors, so this can be true only in the other passes, the
        // censor cells included.
        const bool chosenMirror =
            !reflection && mirrorChosen && entry.instance == chosenInstance && entry.mesh == chosenMesh;

        LotFragmentBlock block;
        LotVertexBlock& v = block.vertex;
        v.viewProjection = viewProjection;
        v.transform = instance.transform;
        // mirrorNormal was turned towards the eye in renderScene, so the shift brings the surface
        // nearer to the viewer. renderScene applies the same 0.05 when it works out which pixels
        // of the reflection are needed; the two must stay equal.
        if (chosenMirror) {
            // Just in front of the wall it hangs on.
            v.transform.columns[3].x += 0.05f * mirrorNormal.x;
            v.transform.columns[3].y += 0.05f * mirrorNormal.y;
            v.transform.columns[3].z += 0.05f * mirrorNormal.z;
        }
        v.colour = b.colour;
        v.maskRow0 = b.maskRows[0];
        v.maskRow1 = b.maskRows[1];
        v.uvRow0 = b.uvRows[0];
        v.uvRow1 = b.uvRows[1];
        // The mirror bit is added here and not stored in the mesh, because the choice changes with
        // the view.
        v.flags = static_cast<int32_t>(b.flags | (chosenMirror ? mesh_flag::chosenMirror : 0));
        v.alphaRef = b.alphaRef;
        v.lotBottom = lotBottom;
        // An index outside the tables falls back to table 0, a negative one too, since the cast
        // makes it huge. It has to remain a reference into lightTables: the directional count
        // below is found by subtracting addresses.
        const LightTable& table =
            static_cast<size_t>(instance.lightSet) < lightTables.size() ? lightTables[static_cast<size_t>(instance.lightSet)]
                                                                        : lightTables[0];
        block.eye = {eyePosition.x, eyePosition.y, eyePosition.z, 1};
        block.specular = b.specular;
        block.emissive = b.emissive;
        // The lamps that cannot reach the mesh give it no light: it gets the others only, in
        // the table's order, so that the sums are the same.
        const int used = std::min(static_cast<int>(table.header.w), static_cast<int>(kLightRecords));
        const int tableDirectional = directional[static_cast<size_t>(&table - lightTables.data())];
        int lampsReaching = 0;
        bool allLamps = true, plainLamps = true;
        // Directional lights have no place to be out of reach of, so the test starts behind them.
        // With 2 directional lights and lamps at 2 to 5 of which 3 misses, the lamps at 4 and 5
        // move to 3 and 4, and the count becomes 2 + 3 = 5.
        for (int k = tableDirectional; k < used; ++k) {
            const float* record = table.records.data() + static_cast<ptrdiff_t>(k) * kRecordFloats;
            if (!lampReaches(record, instance.transform, b.box)) {
                // The table is copied only at the first lamp that misses. Everything before it is
                // then already at its right index, and a mesh reached by all lamps costs no copy.
                if (allLamps) {
                    allLamps = false;
                    lit = table;
                }
                continue;
            }
            // Stays true only if each lamp that reaches the mesh is plain; those left out have no
            // say, since the shader does not see them.
            plainLamps = plainLamps && lampIsPlain(record, instance.transform, b.box);
            if (!allLamps)
                std::copy(record, record + kRecordFloats,
                          lit.records.begin() + static_cast<ptrdiff_t>(tableDirectional + lampsReaching) * kRecordFloats);
            ++lampsReaching;
        }
        // Only the count changes; the other header values came with the copy. If no lamp was
        // dropped, lit may still hold another mesh's table, and the next line passes it over.
        lit.header.w = static_cast<float>(tableDirectional + lampsReaching);
        const LightTable& lights = allLamps ? table : lit;
        block.lightHeader = lights.header;
        int shadowsReaching = 0;
        // Where the shadows can fall on the mesh, within what it can cover.
        std::optional<PixelRect> shaded = PixelRect{};
        // Unset means that this mesh is not split by shadow pixels. When splitting is on but the
        // box reaches behind the eye, the whole target stands in for it.
        std::optional<PixelRect> covered;
        const bool lit = (b.flags & mesh_flag::lighting) != 0;
        if (shadowPixels && lit && shadowCount > 0)
            covered = pixelsCovered(m4::multiply(viewProjection, instance.transform), b.box, targetWidth, targetHeight)
                          .value_or(PixelRect{0, 0, targetWidth, targetHeight});
        for (int k = 0; k < shadowCount; ++k) {
            const float* record = shadowTable.data() + static_cast<ptrdiff_t>(k) * kRecordFloats;
            // A skipped shadow closes the gap: with three shadows of which the second misses,
            // records 0 and 2 become entries 0 and 1, and the count is 2.
            if (!shadowReaches(record, instance.transform, b.box)) continue;
            if (covered && shaded) {
                const std::optional<PixelRect> falls =
                    shadowPixelsOf(record, viewProjection, instance.transform, b.box, targetWidth, targetHeight);
                // One shadow that cannot be bounded makes the whole result unset, and the check
                // above keeps it so for the remaining shadows. The mesh is then drawn with its
                // shadows everywhere.
                shaded = falls ? std::optional<PixelRect>(unite(*shaded, *falls)) : std::nullopt;
            }
            std::copy(record, record + kRecordFloats,
                      reaching.begin() + static_cast<ptrdiff_t>(shadowsReaching) * kRecordFloats);
            ++shadowsReaching;
        }
        // With all of them or none the frame's table serves unchanged.
        const RecordTable& shadowsPushed =
            shadowsReaching == 0 || shadowsReaching == shadowCount ? shadowTable : reaching;
        block.frame = {static_cast<float>(shadowsReaching), static_cast<float>(targetWidth),
                       static_cast<float>(targetHeight), reflection ? 1.0f : 0.0f};
        // The shader uses the plane to drop what lies behind the mirror, which applies only in the
        // reflection.
        block.mirrorPlane = reflection ? mirrorPlaneValue : simd_float4{};
        block.lightMapBlend = {blend, 0, 0, 0};

        // A reflection reverses the winding of triangles, so the choice of culling has to know of
        // it.
        const LotPipelineSlot slot = lotPipelineSlot(b.blendType, b.noCull, reflection, b.depthWrite);
        block.lightMapBlend.y = static_cast<float>(tableDirectional);
        // Draws the mesh once under the current scissor. The shadow count goes into both the
        // uniform and the choice of shader variant, so the two agree; a call with 0 can use a
        // variant without shadows. Everything is bound again on each call, so no state is carried
        // over from the mesh before.
        const auto draw = [&](int shadows) {
            block.frame.x = static_cast<float>(shadows);
            const uint64_t variant = lotShaderVariant({static_cast<uint32_t>(v.flags), reflection, b.specular.w > 0, shadows,
                                                       static_cast<int>(lights.header.w), tableDirectional, plainLamps});
            // Slots are numbered by blend, then cull, then depth write: blend 1, cull 2,
            // depthWrite 1 is 6 + 4 + 1 = 11. The chosen mirror has a slot of its own, without the
            // depth test.
            gpu::Pipeline* pipeline =
                lotVariantPipeline(chosenMirror ? kNoDepthSlot : slot.blend * 6 + slot.cull * 2 + slot.depthWrite, variant);
            pass.bindPipeline(*pipeline);
            pass.pushVertexUniform(0, &block.vertex, sizeof block.vertex);
            pass.pushFragmentUniform(0, &block, sizeof block);
            pass.pushFragmentUniform(1, lights.records.data(), sizeof lights.records);
            pass.pushFragmentUniform(2, shadowsPushed.data(), sizeof shadowsPushed);
            pass.bindTexture(0, mesh.baseTexture ? *mesh.baseTexture : *white, *baseSampler(b.clampU, b.clampV));
            pass.bindTexture(1, lightMap0, *linearRepeat);
            pass.bindTexture(2, mesh.maskTexture ? *mesh.maskTexture : *white, *linearClamp);
            pass.bindTexture(3, shadowTexture, *linearClamp);
            pass.bindTexture(4, slot4, *linearClamp);
            pass.bindTexture(5, lightMap1, *linearRepeat);
            pass.bindVertexBuffer(*mesh.vertexBuffer);
            pass.bindIndexBuffer(*mesh.indexBuffer);
            pass.drawIndexed(mesh.indexCount);
        };
        // The software rasteriser reads the shadows' atlas at every pixel of a mesh that
        // takes them; outside the pixels where they can fall they leave the light as it is,
        // so there the mesh is drawn without them, in bands around those pixels.
        if (shadowsReaching > 0 && covered && shaded && !covered->empty()) {
            const PixelRect inside = intersect(*shaded, *covered);
            // The shadows reach the box but none falls on a pixel it covers, so one draw without
            // them gives the same picture.
            if (inside.empty()) {
                draw(0);
                continue;
            }
            // Splitting takes up to five draws, so it is done only when the shadowed pixels are
            // under half of those covered.
            if (area(inside) * 2 < area(*covered)) {
                const PixelRect& m = *covered;
                // Two bands span the full width above and below; two fill the sides between them.
                // For a mesh on 100..500 by 100..400 with shadows on 200..300 by 200..300 they
                // hold 40000, 40000, 10000 and 20000 pixels, and with the inner 10000 make up all
                // 120000. No pixel is in two of them, so a blended mesh is not blended twice.
                const PixelRect bands[] = {{m.x0, m.y0, m.x1, inside.y0},
                                           {m.x0, inside.y1, m.x1, m.y1},
                                           {m.x0, inside.y0, inside.x0, inside.y1},
                                           {inside.x1, inside.y0, m.x1, inside.y1}};
                for (const PixelRect& band : bands)
                    if (!band.empty()) {
                        pass.setScissor(band.x0, band.y0, band.x1 - band.x0, band.y1 - band.y0);
                        draw(0);
                    }
                pass.setScissor(inside.x0, inside.y0, inside.x1 - inside.x0, inside.y1 - inside.y0);
                draw(shadowsReaching);
                // Later meshes need the full target again. This also replaces any narrower scissor
                // set by the caller, so splitting suits only a pass that began without one.
                pass.setScissor(0, 0, targetWidth, targetHeight);
                continue;
            }
        }
        draw(shadowsReaching);
    }
}

void RendererImpl::shadowPass(gpu::CommandBuffer& commands) {
    // Reset before the early exits: if the pass cannot run, the frame is drawn with no shadows and
    // not with the last frame's.
    shadowCount = 0;
    if (shadows.empty() || !lotOffscreen) return;
    if (!ensureTarget(shadowAtlas, kShadowAtlasSize, kShadowAtlasSize, gpu::TextureFormat::rgba8) ||
        !ensureTarget(shadowDepth, kShadowAtlasSize, kShadowAtlasSize, gpu::TextureFormat::depth32f))
        return;
    // Cleared to white, so atlas pixels without a caster do not darken anything.
    gpu::ColourTarget colour{shadowAtlas, {1, 1, 1, 1}};
    gpu::DepthTarget depth{shadowDepth, 1};
    gpu::RenderPass* pass = commands.beginRenderPass(colour, &depth);
    if (!pass) return;
    pass->bindPipeline(*lotOffscreen);
    for (const ShadowDraw& caster : shadows) {
        if (shadowCount >= kMaxShadows) break;
        if (caster.instance < 0 || static_cast<size_t>(caster.instance) >= instances.size()) continue;
        const RenderInstance& instance = instances[static_cast<size_t>(caster.instance)];
        if (instance.model < 0 || static_cast<size_t>(instance.model) >= models.size()) continue;
        // The count so far serves as the index of the next view. A caster that is skipped does not
        // raise it, so the records stay without gaps and in step with the views.
        const std::optional<ShadowView> view = shadowView(caster, shadowCount);
        if (!view) continue;
        pass->setViewport({static_cast<float>(kShadowCellSize * view->column),
                           static_cast<float>(kShadowCellSize * view->row), kShadowCellSize, kShadowCellSize, 0, 1});
        for (const GpuMesh& mesh : models[static_cast<size_t>(instance.model)].meshes) {
            if (!mesh.vertexBuffer || mesh.indexCount == 0 || hidden(instance, mesh)) continue;
            LotFragmentBlock block;
            LotVertexBlock& v = block.vertex;
            v.viewProjection = view->matrix;
            v.transform = instance.transform;
            v.colour = {0.63f, 0.63f, 0.85f, 1.0f};
            // A blended mesh is treated as alpha-tested with a limit of 0.5, because a caster must
            // either cover an atlas pixel or not. A mesh that already has the test keeps its own
            // limit.
            v.flags = static_cast<int32_t>(mesh_flag::shadowPass |
                                           (mesh.build.blended || (mesh.build.flags & mesh_flag::alphaTest)
                                                ? mesh_flag::alphaTest
                                                : 0));
            v.alphaRef = mesh.build.blended ? 0.5f : mesh.build.alphaRef;
            v.lotBottom = -1e9f;
            // No shadows, a target of 1 by 1 and no reflection: casters are drawn without reading
            // the atlas that is being filled, and slot 3 holds white for the same reason.
            block.frame = {0, 1, 1, 0};
            // The offscreen pipeline's state is the opaque two-sided slot's.
            pass->bindPipeline(*lotVariantPipeline(4, lotShaderVariant({static_cast<uint32_t>(v.flags)})));
            pass->pushVertexUniform(0, &block.vertex, sizeof block.vertex);
            pass->pushFragmentUniform(0, &block, sizeof block);
            pass->pushFragmentUniform(1, lightTables[0].records.data(), sizeof lightTables[0].records);
            pass->pushFragmentUniform(2, shadowTable.data(), sizeof shadowTable);
            pass->bindTexture(0, mesh.baseTexture ? *mesh.baseTexture : *white, *linearRepeat);
            pass->bindTexture(1, *white, *linearRepeat);
            pass->bindTexture(2, mesh.maskTexture ? *mesh.maskTexture : *white, *linearClamp);
            pass->bindTexture(3, *white, *linearClamp);
            pass->bindTexture(4, *white, *linearClamp);
            pass->bindTexture(5, *white, *linearRepeat);
            pass->bindVertexBuffer(*mesh.vertexBuffer);
            pass->bindIndexBuffer(*mesh.indexBuffer);
            pass->drawIndexed(mesh.indexCount);
        }
        // The record goes in before the count is raised, so the first shadowCount entries of the
        // table are complete.
        std::copy(view->record.begin(), view->record.end(),
                  shadowTable.begin() + static_cast<ptrdiff_t>(shadowCount) * kRecordFloats);
        ++shadowCount;
    }
    pass->end();
}

// Records the passes in the order they depend on each other: shadows first, then the reflection
// and censor textures, then the main pass that reads them. It fails only if the depth target or
// the main pass cannot be made; trouble with shadows, reflection or censor views does not stop the
// frame.
bool RendererImpl::renderScene(gpu::CommandBuffer& commands, gpu::Texture& target, int width, int height,
                               const simd_float4x4& viewProjection) {
    if (!ensureTarget(depthTarget, width, height, gpu::TextureFormat::depth32f)) return false;
    shadowPass(commands);

    // The mirror: the nearest visible mirror surface is reflected.
    mirrorFound = mirrorChosen = false;
    chosenInstance = chosenMesh = -1;
    float best = 1e30f;
    bool stored = false;
    const simd_float3 eye3{eye.x, eye.y, eye.z};
    for (size_t i = 0; i < instances.size(); ++i) {
        const RenderInstance& instance = instances[i];
        if (instance.model < 0 || static_cast<size_t>(instance.model) >= models.size()) continue;
        const GpuModel& model = models[static_cast<size_t>(instance.model)];
        for (size_t m = 0; m < model.meshes.size(); ++m) {
            const MeshBuild& b = model.meshes[m].build;
            if (!b.mirror) continue;
            // Set for any mirror, even one off the screen or with an unusable normal; mirrorChosen
            // is the stricter of the two.
            mirrorFound = true;
            // Turned as a direction, without the translation. A scaled transform changes its
            // length, so it is normalised below, and one that shrinks to nothing is skipped.
            simd_float3 normal = m4::vector(instance.transform, b.normal);
            const float length = m4::length(normal);
            if (length < 1e-6f) continue;
            normal = m4::scale(normal, 1 / length);
            const simd_float3 centre = m4::point(instance.transform, b.centre);
            // Points the normal at the side the eye is on. The plane built from it, the shift off
            // the wall and the cut in the reflection all count on this.
            if (m4::dot(m4::sub(eye3, centre), normal) < 0) normal = m4::scale(normal, -1);
            // The first usable mirror supplies centre and normal even if no mirror is chosen in
            // the end; a chosen one overwrites them.
            if (!stored) {
                stored = true;
                mirrorCentre = centre;
                mirrorNormal = normal;
                if (!mirrorSizeLogged.exchange(true)) {
                    const simd_float3 e = m4::sub(b.box.max, b.box.min);
                    const simd_float4x4& t = instance.transform;
                    simd_float3 size{};
                    const float extents[3] = {e.x, e.y, e.z};
                    // Adding the absolute matrix entries times the extents gives the world box of
                    // the turned mesh. A 2 x 0.1 x 1 mirror turned 90 degrees about z is logged as
                    // 0.1 x 2 x 1.
                    for (int c = 0; c < 3; ++c) {
                        size.x += std::fabs(m4::at(t, 0, c)) * extents[c];
                        size.y += std::fabs(m4::at(t, 1, c)) * extents[c];
                        size.z += std::fabs(m4::at(t, 2, c)) * extents[c];
                    }
                    std::fprintf(stderr, "quolvet: mirror size world %.2f x %.2f x %.2f at (%.2f, %.2f, %.2f)\n", size.x,
                                 size.y, size.z, centre.x, centre.y, centre.z);
                }
            }
            const simd_float4 clip = m4::apply(viewProjection, vec4(centre, 1));
            // Only the centre is tested, so 1.3 leaves room for a mirror whose middle is just past
            // the edge while part of it still shows. With w = 10, x may reach 13 either way.
            if (clip.w <= 0 || std::fabs(clip.x) > 1.3f * clip.w || std::fabs(clip.y) > 1.3f * clip.w) continue;
            const simd_float3 d = m4::sub(centre, eye3);
            const float distance = m4::dot(d, d);
            // A strict comparison: of two mirrors equally far away, the first in the list stays
            // chosen.
            if (distance < best) {
                best = distance;
                mirrorChosen = true;
                chosenInstance = static_cast<int>(i);
                chosenMesh = static_cast<int>(m);
                mirrorCentre = centre;
                mirrorNormal = normal;
                // The plane's value at a point is its distance along the normal from the mirror:
                // positive on the eye's side, zero on the surface.
                mirrorPlaneValue = vec4(normal, -m4::dot(normal, centre));
            }
        }
    }

    // Set before any scene drawing, since drawSceneMeshes hands the size to the shader and bounds
    // pixels with it.
    targetWidth = width;
    targetHeight = height;
    if (mirrorChosen && ensureTarget(reflectionColour, width, height, gpu::TextureFormat::rgba8) &&
        ensureTarget(reflectionDepth, width, height, gpu::TextureFormat::depth32f)) {
        const simd_float3& n = mirrorNormal;
        const float nc = m4::dot(n, mirrorCentre);
        simd_float4x4 R;
        const float nv[3] = {n.x, n.y, n.z};
        // Builds the mirroring p - 2(n.p - n.c)n as a matrix. For a mirror at x = 3 facing along
        // x, the first row is -1, 0, 0, 6, so x = 5 goes to -5 + 6 = 1, just as far behind the
        // surface.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                m4::at(R, row, column) = (row == column ? 1.0f : 0.0f) - 2 * nv[row] * nv[column];
            m4::at(R, row, 3) = 2 * nc * nv[row];
        }
        const simd_float4 reflectedEye = m4::apply(R, {eye.x, eye.y, eye.z, 1});
        gpu::ColourTarget colour{reflectionColour, {clearColour.x, clearColour.y, clearColour.z, clearColour.w}};
        gpu::DepthTarget depth{reflectionDepth, 1};
        // The main pass reads the reflection only where it draws the chosen mirror, each
        // pixel at its own place; so only those pixels are drawn, and of the scene only what
        // they can show in front of the mirror (behind its plane the shader drops anyway).
        PassWindow window;
        window.cut = true;
        window.plane = mirrorPlaneValue;
        PixelRect pixels{0, 0, width, height};
        if (!wholeReflection) {
            const RenderInstance& instance = instances[static_cast<size_t>(chosenInstance)];
            const MeshBox& box = models[static_cast<size_t>(instance.model)].meshes[static_cast<size_t>(chosenMesh)].build.box;
            // Placed as drawSceneMeshes places the chosen mirror, so that the rectangle matches
            // the pixels that will read the reflection.
            simd_float4x4 placed = instance.transform;
            placed.columns[3].x += 0.05f * n.x;
            placed.columns[3].y += 0.05f * n.y;
            placed.columns[3].z += 0.05f * n.z;
            // If the mirror reaches behind the eye its pixels cannot be bounded, and the whole
            // target is kept.
            if (const std::optional<PixelRect> covered = pixelsCovered(m4::multiply(viewProjection, placed), box, width, height))
                pixels = *covered;
        }
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        // The reverse of the step in pixelsCovered, for culling in clip space. With w = 800 and h
        // = 600, x0 = 200 gives 400 / 800 - 1 = -0.5 and y0 = 150 gives 1 - 300 / 600 = 0.5. Row
        // y0 is the upper edge, so it sets top.
        window.left = 2 * static_cast<float>(pixels.x0) / w - 1;
        window.right = 2 * static_cast<float>(pixels.x1) / w - 1;
        window.top = 1 - 2 * static_cast<float>(pixels.y0) / h;
        window.bottom = 1 - 2 * static_cast<float>(pixels.y1) / h;
        // The pass is begun even when no pixels are needed, because the clear alone gives the
        // texture this frame's background.
        if (gpu::RenderPass* pass = commands.beginRenderPass(colour, &depth)) {
            if (!pixels.empty()) {
                pass->setScissor(pixels.x0, pixels.y0, pixels.x1 - pixels.x0, pixels.y1 - pixels.y0);
                // R stands on the right, so points are mirrored in the world first and then seen
                // by the normal camera. Each reflected pixel therefore lies where the mirror shows
                // it. The eye is mirrored too, for lighting and distances.
                drawSceneMeshes(*pass, m4::multiply(viewProjection, R), reflectedEye, true, *white, window);
            }
            pass->end();
        } else {
            std::fprintf(stderr, "quolvet: reflection pass failed: %s\n", device->lastError().c_str());
        }
    }

    bool censored = false;
    // The views were laid out for the drawable's size before the target was acquired, so they are
    // used only if the two sizes agree.
    if (!censorViews.views.empty() && censorVertexCount > 0 && censorViews.width == width &&
        censorViews.height == height && ensureTarget(censorAtlas, kCensorAtlasWidth, kCensorCell, gpu::TextureFormat::rgba8) &&
        ensureTarget(censorDepth, kCensorAtlasWidth, kCensorCell, gpu::TextureFormat::depth32f)) {
        gpu::ColourTarget colour{censorAtlas, {clearColour.x, clearColour.y, clearColour.z, clearColour.w}};
        gpu::DepthTarget depth{censorDepth, 1};
        if (gpu::RenderPass* pass = commands.beginRenderPass(colour, &depth)) {
            // The atlas is the target for these draws. The frame's size is put back after the
            // pass; otherwise the main pass would give its shaders, and its pixel bounds, the
            // atlas size.
            targetWidth = kCensorAtlasWidth;
            targetHeight = kCensorCell;
            // All views share one pass and one clear; the viewport confines each to its own square
            // cell.
            for (const CensorView& view : censorViews.views) {
                pass->setViewport({static_cast<float>(kCensorCell * view.cell), 0, kCensorCell, kCensorCell, 0, 1});
                drawSceneMeshes(*pass, view.matrix, eye, false, *white);
            }
            pass->end();
            censored = true;
            targetWidth = width;
            targetHeight = height;
        }
    }

    gpu::ColourTarget colour{&target, {clearColour.x, clearColour.y, clearColour.z, clearColour.w}};
    gpu::DepthTarget depth{depthTarget, 1};
    gpu::RenderPass* pass = commands.beginRenderPass(colour, &depth);
    if (!pass) return false;
    const bool overlayDrawn = overlayVisible && overlayTexture && overlayQuad && overlayRect[2] > 1 && overlayRect[3] > 1;
    // The mask shares the scene's depth target and is drawn ahead of the scene; drawn later, it
    // could not hold back any of the scene's pixels. The overlay itself follows at the end.
    if (overlayDrawn && overlayMask && uiDepthMask)
        drawUi(*pass, *overlayMask, overlayMaskVertexCount, *overlayTexture, overlayOneToOne ? *nearestClamp : *linearClamp,
               width, height, uiDepthMask);
    // Set here because drawSceneMeshes relies on the viewport it finds, and without an overlay
    // mask nothing has set one in this pass.
    pass->setViewport({0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1});
    drawSceneMeshes(*pass, viewProjection, eye, false, mirrorChosen && reflectionColour ? *reflectionColour : *white, {},
                    nearFirst, shadowPixels);
    // Placed after the scene, so it covers the censored spots, and before the particles and
    // overlay, which stay untouched on top. Nearest sampling keeps the atlas pixels as hard
    // squares.
    if (censored && censorAtlas && nearestClamp && censorQuad)
        drawUi(*pass, *censorQuad, censorVertexCount, *censorAtlas, *nearestClamp, width, height);
    if (!particleBatches.empty() && particleBuffer) {
        pass->setViewport({0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1});
        // All batches share one vertex buffer, each drawing its own range from first. A batch
        // whose combination of blend and depth has no pipeline is skipped without ending the
        // others.
        for (const ParticleBatch& batch : particleBatches) {
            gpu::Pipeline* pipeline =
                particle[static_cast<size_t>(batch.pipeline.blend)][static_cast<size_t>(batch.pipeline.depth)];
            if (!pipeline || batch.count == 0) continue;
            pass->bindPipeline(*pipeline);
            pass->pushVertexUniform(0, &viewProjection, sizeof viewProjection);
            pass->bindTexture(0, batch.texture ? *batch.texture : *white, *linearClamp);
            pass->bindVertexBuffer(*particleBuffer);
            pass->draw(batch.count, batch.first);
        }
    }
    // Last in the pass, so nothing is drawn over it. At one-to-one scale nearest sampling keeps
    // its pixels exact; otherwise linear sampling smooths the scaling.
    if (overlayDrawn)
        drawUi(*pass, *overlayQuad, overlayVertexCount, *overlayTexture, overlayOneToOne ? *nearestClamp : *linearClamp,
               width, height);
    pass->end();
    return true;
}

// Vertex data is brought up to date before a command buffer is acquired, and the passes then use
// it. If no command buffer is available the frame is given up.
bool Renderer::drawLotFrame(const simd_float4x4& viewProjection) {
    RendererImpl& r = *impl_;
    r.uploadDirtyMeshes();
    r.buildEffectVertices(r.view, viewProjection);
    int width = 0, height = 0;
    r.device->drawableSize(width, height);
    r.prepareCensorViews(viewProjection, std::max(width, 0), std::max(height, 0));
    std::unique_ptr<gpu::CommandBuffer> commands = r.device->acquireCommandBuffer();
    if (!commands) return false;
    bool drawn = true;
    // Having no swapchain texture is not an error: nothing is recorded and drawn stays true.
    if (gpu::Texture* target = commands->acquireSwapchainTexture())
        drawn = r.renderScene(*commands, *target, target->width, target->height, viewProjection);
    // submit stands first so that it is called even when the scene failed, and an acquired command
    // buffer is not left unsubmitted.
    return commands->submit() && drawn;
}

}  // namespace qvt
