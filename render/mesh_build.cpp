/*
 * Turns an object model's parts into the CPU-side meshes a renderer draws, one for each part that
 * has usable geometry and a material that is drawn. buildMeshes filters the parts through
 * partDrawable, translates the material into flags, colours and ordering, adds the mask, then
 * copies the vertices and measures their box. The order inside it counts: the mirror, mask and
 * lot-surface steps change or read flags that the material step sets first. drawnBounds measures a
 * whole model without building meshes. Nothing is kept between calls except what reportOnce
 * remembers.
 */
#include "render/mesh_build.h"

#include <algorithm>
#include <cmath>

#include "res/warn_once.h"
#include "scene/render_material.h"

namespace qvt {
namespace {

// After the opaque (0), alpha-tested (1) and blended (2) meshes of a layer.
constexpr int kWaterDrawClass = 3;

// Material kinds outside 4 to 6 give no flag, so buildMeshes can combine the result into any
// material's flags and test for water afterwards.
uint32_t waterFlag(int kind) {
    switch (kind) {
        case 4: return mesh_flag::animatedWater;
        case 5: return mesh_flag::terrainWater;
        case 6: return mesh_flag::poolWater;
        default: return 0;
    }
}

void widen(MeshBox& box, const simd_float3& p) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

// Null when the model lists no such material; both callers then still count the part as drawn. The
// pointer leads into model.materials and holds only while that map keeps the entry.
const MaterialDefinition* materialOf(const ObjectModel& model, const ObjectModel::Part& part) {
    const auto found = model.materials.find(part.materialName);
    return found == model.materials.end() ? nullptr : &found->second;
}

// Makes one vertex per position, so the part's indices stay valid. Attribute arrays may be
// shorter: each vertex beyond their end gets an upward normal, zero texture coordinates or, for
// the integer, all bits set.
std::vector<LotVertex> verticesOf(const MeshData& mesh) {
    std::vector<LotVertex> vertices(mesh.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        LotVertex& v = vertices[i];
        const simd_float3& p = mesh.positions[i];
        const simd_float3 n = i < mesh.normals.size() ? mesh.normals[i] : simd_float3{0, 0, 1};
        const simd_float2 t = i < mesh.uvs.size() ? mesh.uvs[i] : simd_float2{};
        const simd_float2 t2 = i < mesh.uvs2.size() ? mesh.uvs2[i] : simd_float2{};
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {t2.x, t2.y},
             i < mesh.ints.size() ? static_cast<uint32_t>(mesh.ints[i]) : 0xFFFFFFFFu};
    }
    return vertices;
}

// Adds the part's mask as a white image with the texels in its alpha. With no mask index, or a
// size that disagrees with the texel count, it returns before touching the mesh, so neither mask
// flag is set and buildMeshes can tell from the flags whether a mask exists.
void applyMask(const ObjectModel& model, const ObjectModel::Part& part, MeshBuild& mesh) {
    if (part.maskIndex < 0 || static_cast<size_t>(part.maskIndex) >= model.masks.size()) return;
    const MaskImage& m = model.masks[static_cast<size_t>(part.maskIndex)];
    if (m.width == 0 || m.height == 0 || m.texels.size() != static_cast<size_t>(m.width) * m.height) return;
    mesh.mask.width = static_cast<int32_t>(m.width);
    mesh.mask.height = static_cast<int32_t>(m.height);
    mesh.mask.pixels.resize(m.texels.size() * 4);
    for (size_t i = 0; i < m.texels.size(); ++i) {
        uint8_t* px = &mesh.mask.pixels[i * 4];
        px[0] = px[1] = px[2] = 255;
        px[3] = m.texels[i];
    }
    if (m.explicitProjection) {
        mesh.maskRows[0] = {m.rows[0][0], m.rows[0][1], m.rows[0][2], m.rows[0][3]};
        mesh.maskRows[1] = {m.rows[1][0], m.rows[1][1], m.rows[1][2], m.rows[1][3]};
        mesh.flags |= mesh_flag::explicitMask;
    } else {
        // Two scales, then two offsets, that take a position to 0..1 across the mask, with the
        // origin on the centre of the first texel. With width 4, texel size 1 and origin x 10, x =
        // 10 gives 2.5 + 0.125 - 2.5 = 0.125 and x = 13 gives 0.875, the centre of the last texel.
        const float w = static_cast<float>(m.width), h = static_cast<float>(m.height), s = m.texelSize;
        mesh.maskRows[0] = {1 / (s * w), 1 / (s * h), 0.5f / w - m.originX / (s * w), 0.5f / h - m.originY / (s * h)};
        mesh.flags |= mesh_flag::gridMask;
    }
}

}  // namespace

bool partDrawable(const ObjectModel& model, const ObjectModel::Part& part) {
    const MeshData& mesh = part.mesh;
    if (mesh.positions.empty() || mesh.indices.empty() || part.skip) return false;
    // The empty check above must come first, as max_element of no indices has nothing to
    // dereference. With 3 vertices the highest index allowed is 2.
    const auto highest = *std::max_element(mesh.indices.begin(), mesh.indices.end());
    if (highest >= mesh.positions.size()) {
        // The GPU would read past the vertices.
        reportOnce("render mesh", model.name + "/" + part.partName,
                   "index " + std::to_string(highest) + " beyond " + std::to_string(mesh.positions.size()) +
                       " vertices; the part is not drawn");
        return false;
    }
    return true;
}

std::vector<MeshBuild> buildMeshes(const ObjectModel& model) {
    std::vector<MeshBuild> meshes;
    for (size_t index = 0; index < model.parts.size(); ++index) {
        const ObjectModel::Part& part = model.parts[index];
        if (!partDrawable(model, part)) continue;
        MeshBuild mesh;
        // Skipped parts leave no gap in the result, so a mesh's place in it can differ from its
        // part's; this index leads back to the part.
        mesh.part = static_cast<int>(index);
        // A part without a material definition is still built, with MeshBuild's own defaults for
        // everything set in this block.
        if (const MaterialDefinition* definition = materialOf(model, part)) {
            const RenderMaterial m = renderMaterialFrom(*definition);
            if (!m.drawn) continue;
            mesh.baseTexture = m.baseTexture;
            const float tint = m.kind == 1 ? 0.8f : 1.0f;
            // untexturedAlpha counts only without a base texture: a multiplier of 0.5 and an
            // untextured alpha of 0.5 give 0.25 without one, 0.5 with one.
            const float alpha = m.alphaMultiplier * (m.baseTexture.empty() ? m.untexturedAlpha : 1.0f);
            mesh.colour = {m.diffuse.x * tint, m.diffuse.y * tint, m.diffuse.z * tint, alpha};
            mesh.flags = (m.alphaTest ? mesh_flag::alphaTest : 0) | (m.lotSurface ? mesh_flag::lotSurface : 0) |
                         (m.lighting ? mesh_flag::lighting : 0) | (m.kind == 3 ? mesh_flag::vertexAlpha : 0) |
                         (m.hairPart ? mesh_flag::hair : 0) | waterFlag(m.kind);
            mesh.alphaRef = m.alphaRef;
            mesh.blended = m.blendMode != 0;
            mesh.blendType = m.blendMode;
            mesh.depthWrite = m.depthWrite;
            mesh.drawOrder = m.drawOrder;
            if (mesh.flags & mesh_flag::water) {
                // Water shows what lies under it by its alpha, so it blends, and after
                // everything else of its layer: a pool's deeper layers are drawn first.
                mesh.blended = true;
                // Keeps the type in step with blended, since type 0 stands for no blending.
                if (mesh.blendType == 0) mesh.blendType = 1;
                // The low three bits hold the draw class and the rest the layer, so only the class
                // is replaced: 17 (layer 16, class 1) becomes 19.
                mesh.drawOrder = m.drawOrder - (m.drawOrder & 7) + kWaterDrawClass;
            }
            mesh.alphaOrder = m.alphaOrder;
            mesh.noCull = m.cullMode == 2;
            // The fourth specular component is 0 unless both the power and the summed colour pass.
            // Power 20 with 0.2 in each channel (sum 0.6) gives 8; the same power with a sum of
            // 0.2 gives 0.
            const bool shiny = m.specularPower > 1 && m.specular.x + m.specular.y + m.specular.z > 0.3f;
            mesh.specular = {m.specular.x, m.specular.y, m.specular.z, shiny ? m.specularPower * 0.4f : 0.0f};
            mesh.emissive = {m.emissive.x, m.emissive.y, m.emissive.z, 0};
            if (m.mirror) {
                mesh.noCull = mesh.mirror = true;
                // Has to follow the assignment of the flags above, which would set lighting again.
                mesh.flags &= ~mesh_flag::lighting;
                double sum[3] = {0, 0, 0};
                for (const simd_float3& p : part.mesh.positions) sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
                // Never zero, because partDrawable has turned away parts without positions.
                const double count = static_cast<double>(part.mesh.positions.size());
                mesh.centre = {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                               static_cast<float>(sum[2] / count)};
                // The mirror's normal is the normalised sum of the vertex normals. If they are
                // absent or cancel out, the length is near zero and the mesh keeps its default
                // normal instead of dividing by it.
                simd_float3 n{};
                for (const simd_float3& v : part.mesh.normals) n = {n.x + v.x, n.y + v.y, n.z + v.z};
                const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                if (length > 1e-6f) mesh.normal = {n.x / length, n.y / length, n.z / length};
            }
            applyMask(model, part, mesh);
            // Reads the flags applyMask has just set, so a material asking for an alpha-only mask
            // has no effect on a part whose mask was missing or refused.
            if (m.maskAlphaOnly && (mesh.flags & (mesh_flag::gridMask | mesh_flag::explicitMask)))
                mesh.flags |= mesh_flag::maskAlpha;
            // An infinite or NaN scale leaves the default rows in place, keeping it out of the
            // texture coordinates.
            if (std::isfinite(m.textureScale)) {
                mesh.uvRows[0] = {m.textureScale, 0, 0, 0};
                mesh.uvRows[1] = {0, m.textureScale, 0, 0};
            }
            mesh.clampU = m.clampU;
            mesh.clampV = m.clampV;
        }
        // A lot surface stays lit only with a second texture coordinate for every vertex;
        // verticesOf would fill the absent ones with zeros, putting those vertices all at one
        // point.
        if ((mesh.flags & mesh_flag::lotSurface) && part.mesh.uvs2.size() != part.mesh.positions.size())
            mesh.flags &= ~mesh_flag::lighting;
        for (const simd_float3& p : part.mesh.positions) widen(mesh.box, p);
        mesh.vertices = verticesOf(part.mesh);
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

// The box around the positions of all parts whose material is drawn or undefined. Its test is
// looser than partDrawable's: skip and the index range are not looked at, so the box can reach
// beyond the meshes of buildMeshes. With no such part the result is a default MeshBox.
MeshBox drawnBounds(const ObjectModel& model) {
    MeshBox box;
    for (const ObjectModel::Part& part : model.parts) {
        if (part.mesh.positions.empty() || part.mesh.indices.empty()) continue;
        const MaterialDefinition* definition = materialOf(model, part);
        if (definition && !renderMaterialFrom(*definition).drawn) continue;
        for (const simd_float3& p : part.mesh.positions) widen(box, p);
    }
    return box;
}

}  // namespace qvt
