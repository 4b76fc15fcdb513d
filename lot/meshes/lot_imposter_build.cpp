/*
 * Reduces a whole lot to three simple meshes, walls, roofs and ground, with small textures that
 * stand for its materials. The full lot scene is built first, its parts are sorted into kinds by
 * name, and each part is reduced to one colour. Terrain, paint, water and floors are then drawn
 * from above into one TopView and roofs into another, while walls take their colours from cells of
 * a shared Palette. The pictures are read out after the last part is drawn, since both views and
 * the palette gather their content part by part. A second function turns the finished model and
 * its textures into scene resources.
 */
#include "lot/meshes/lot_imposter_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "lot/house/lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/mean_colour.h"
#include "res/resource_index.h"
#include "res/resource_key.h"

namespace qvt {
namespace {

using Colour = std::array<uint8_t, 3>;

constexpr const char* kWallsMaterial = "qvt_imposter_walls";
constexpr const char* kRoofsMaterial = "qvt_imposter_roofs";
constexpr const char* kGroundMaterial = "qvt_imposter_ground";
constexpr uint32_t kLotTextureGroup = 0xFFFFFFFF;
// The aim for the longer side, not a hard limit: at least one texel a tile is kept, so a frame of
// 300 tiles gets 300 texels.
constexpr int kMaxGroundSide = 256;   // texels
constexpr int kRoofTexels = 2;        // a tile of the 64 the roof texture spans
constexpr float kRoofSpan = 64;       // tiles
constexpr int kPaletteCell = 4;       // texels a side: filtering stays within a colour
constexpr int kPaletteColumns = 8;
// Has to fit the palette's square picture, which has as many rows as columns: 8 * 8 cells.
constexpr size_t kPaletteColours = 64;
constexpr int32_t kRoadStrip = 10;    // tiles: a neighborhood cell

// Drawn when the index has no texture for them.
constexpr simd_float3 kGroundColour{0.36f, 0.48f, 0.27f};
constexpr simd_float3 kFloorColour{0.62f, 0.52f, 0.40f};
constexpr simd_float3 kWallColour{0.86f, 0.82f, 0.74f};
constexpr simd_float3 kRoofColour{0.55f, 0.27f, 0.22f};
constexpr simd_float3 kWaterColour{0.30f, 0.50f, 0.68f};
constexpr float kWaterAlpha = 0.7f;
// The lot's own ground lies over the neighborhood's, which shows a little through it; its
// rim, darker, outlines the lot.
constexpr float kLotGroundOpacity = 0.8f;
constexpr float kOutlineShade = 0.7f;
constexpr float kOutlineOpacity = 0.9f;
constexpr uint8_t kGroundLight = 150;  // of 255: the ground's light map, as the neighborhood's lights its terrain

enum class Kind { ground, paint, water, floor, roof, wall };

// Whatever matches no prefix counts as wall. That includes names starting with "floorthickness:",
// as the colon is part of the "floor:" test.
Kind kindOf(const ObjectModel::Part& part) {
    const std::string& name = part.partName;
    if (name.starts_with("terrain:")) return part.maskIndex >= 0 ? Kind::paint : Kind::ground;
    if (name.starts_with("water:")) return Kind::water;
    if (name.starts_with("floor:")) return Kind::floor;
    if (name.starts_with("roof:")) return Kind::roof;
    return Kind::wall;
}

simd_float3 fallbackOf(Kind kind) {
    switch (kind) {
        case Kind::ground:
        case Kind::paint: return kGroundColour;
        case Kind::water: return kWaterColour;
        case Kind::floor: return kFloorColour;
        case Kind::roof: return kRoofColour;
        case Kind::wall: break;
    }
    return kWallColour;
}

// Components are clamped before scaling, so values outside 0 to 1 cannot wrap around in a byte.
Colour toBytes(const simd_float3& c) {
    const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.x), byte(c.y), byte(c.z)};
}

// Part colours: the mean of each material's base texture, read once a texture.
class Colours {
public:
    // Both arguments are held by reference and have to outlive this object.
    Colours(const ObjectModel& model, const ResourceIndex& resources) : model_(model), resources_(resources) {}

    simd_float3 of(const ObjectModel::Part& part, Kind kind) {
        const auto material = model_.materials.find(part.materialName);
        const std::string texture = material == model_.materials.end() ? std::string()
                                                                        : material->second.property("stdMatBaseTextureName");
        if (texture.empty()) return fallbackOf(kind);
        // The entry is made before the texture is read, so a failed read is remembered as an empty
        // one and not tried again for the next part.
        auto [known, added] = means_.try_emplace(texture);
        if (added) {
            try {
                known->second = meanTextureColour(resources_, texture);
            } catch (const std::exception&) {
                known->second.reset();  // a texture that cannot be read is drawn as missing
            }
        }
        // The fallback is chosen here and not stored, because parts of different kinds may share a
        // texture that cannot be read.
        return known->second.value_or(fallbackOf(kind));
    }

private:
    const ObjectModel& model_;
    const ResourceIndex& resources_;
    std::map<std::string, std::optional<simd_float3>> means_;
};

// How a mesh covers a top view: opaquely (at `opacity`) where it is the highest, or laid
// over what lies at most `reach` below it by the alpha `blend` gives at a point of the lot.
struct Cover {
    float opacity = 1;
    // Not owned: the function has to live until draw returns. When it is set, opacity is not used.
    const std::function<float(float, float)>* blend = nullptr;
    float reach = 0;
};

// A top view: texel (c, r) shows the lot at place(c, r), and texel(x, y) is where a point
// of the lot falls; clear until something covers it.
class TopView {
public:
    // The two functions have to be inverses of each other: texel places the vertices, and place
    // leads back from a texel to the point at which a blend is evaluated.
    TopView(int width, int height, std::function<simd_float2(float, float)> place, std::function<simd_float2(float, float)> texel)
        : width_(width), height_(height), place_(std::move(place)), texel_(std::move(texel)),
          colour_(static_cast<size_t>(width) * static_cast<size_t>(height), simd_float3{0, 0, 0}),
          alpha_(colour_.size(), 0.0f), top_(colour_.size(), -std::numeric_limits<float>::infinity()) {}

    // Sets the colour and leaves alpha at 0, so the texels stay clear. The colour shows once a
    // blend or the outline raises their alpha.
    void fill(const simd_float3& colour) { std::fill(colour_.begin(), colour_.end(), colour); }

    // Every triangle of the mesh but those seen edge on (a wall's faces).
    void draw(const MeshData& mesh, const simd_float3& colour, const Cover& cover) {
        const size_t n = mesh.positions.size();
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            // A triangle with an index beyond the vertices is dropped; the rest of the mesh is
            // still drawn.
            if (a < n && b < n && c < n) triangle(mesh.positions[a], mesh.positions[b], mesh.positions[c], colour, cover);
        }
    }

    // Darkens the texels of the rectangle's rim (texels thick) that nothing opaque covers.
    void outline(const std::array<int, 4>& rect, int texels, float shade, float opacity) {
        for (int r = std::max(rect[1], 0); r < std::min(rect[3], height_); ++r)
            for (int c = std::max(rect[0], 0); c < std::min(rect[2], width_); ++c) {
                // The distance to the nearest side decides: with a rim of 3 texels, distances 0, 1
                // and 2 are darkened and 3 is left alone.
                if (std::min({c - rect[0], r - rect[1], rect[2] - 1 - c, rect[3] - 1 - r}) >= texels) continue;
                const size_t at = static_cast<size_t>(r) * static_cast<size_t>(width_) + static_cast<size_t>(c);
                if (alpha_[at] >= 1) continue;
                colour_[at] = {colour_[at].x * shade, colour_[at].y * shade, colour_[at].z * shade};
                alpha_[at] = std::max(alpha_[at], opacity);
            }
    }

    // Premultiplied by its alpha, as the ground's material blends.
    RgbaImage image() const {
        RgbaImage out{width_, height_, {}};
        out.pixels.reserve(colour_.size() * 4);
        for (size_t i = 0; i < colour_.size(); ++i) {
            // A red of 0.36 at alpha 0.8 is stored as 73 with alpha 204: the colour is scaled
            // before it is rounded to a byte.
            const float a = std::clamp(alpha_[i], 0.0f, 1.0f);
            const Colour b = toBytes({colour_[i].x * a, colour_[i].y * a, colour_[i].z * a});
            out.pixels.insert(out.pixels.end(), {b[0], b[1], b[2], static_cast<uint8_t>(std::lround(a * 255))});
        }
        return out;
    }

private:
    void triangle(const simd_float3& a, const simd_float3& b, const simd_float3& c, const simd_float3& colour,
                  const Cover& cover) {
        const simd_float2 ta = texel_(a.x, a.y), tb = texel_(b.x, b.y), tc = texel_(c.x, c.y);
        // Twice the signed area in texels. Dividing the weights by it makes them positive inside
        // for either winding, so faces pointing down are drawn as well. The negated comparison
        // also rejects NaN.
        const float area = (tb.x - ta.x) * (tc.y - ta.y) - (tc.x - ta.x) * (tb.y - ta.y);
        if (!(std::fabs(area) > 1e-6f)) return;
        // The triangle's bounding box, cut to the picture, so the loops below stay within the
        // buffers even when the mesh reaches past its edge.
        const int c0 = std::max(0, static_cast<int>(std::floor(std::min({ta.x, tb.x, tc.x}))));
        const int c1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({ta.x, tb.x, tc.x}))));
        const int r0 = std::max(0, static_cast<int>(std::floor(std::min({ta.y, tb.y, tc.y}))));
        const int r1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({ta.y, tb.y, tc.y}))));
        for (int r = r0; r <= r1; ++r) {
            for (int col = c0; col <= c1; ++col) {
                // Coverage is tested at the middle of the texel.
                const float px = static_cast<float>(col) + 0.5f, py = static_cast<float>(r) + 0.5f;
                const float wa = ((tb.x - px) * (tc.y - py) - (tc.x - px) * (tb.y - py)) / area;
                const float wb = ((tc.x - px) * (ta.y - py) - (ta.x - px) * (tc.y - py)) / area;
                const float wc = 1 - wa - wb;
                // A little slack, so that rounding leaves no gap along an edge shared by two
                // triangles; a texel on such an edge may be drawn by both.
                constexpr float kEdge = -1e-4f;
                if (wa < kEdge || wb < kEdge || wc < kEdge) continue;
                const float z = wa * a.z + wb * b.z + wc * c.z;
                const size_t at = static_cast<size_t>(r) * static_cast<size_t>(width_) + static_cast<size_t>(col);
                if (cover.blend) {
                    // Where nothing has been drawn yet the top is minus infinity, so the blend
                    // applies there too.
                    if (z < top_[at] - cover.reach) continue;
                    const simd_float2 p = place_(px, py);
                    const float alpha = std::clamp((*cover.blend)(p.x, p.y), 0.0f, 1.0f);
                    simd_float3& under = colour_[at];
                    under = {under.x + (colour.x - under.x) * alpha, under.y + (colour.y - under.y) * alpha,
                             under.z + (colour.z - under.z) * alpha};
                    // Alpha builds up towards 1 without passing it: water at 0.7 over ground at
                    // 0.8 gives 0.8 + 0.2 * 0.7 = 0.94.
                    alpha_[at] += (1 - alpha_[at]) * alpha;
                    top_[at] = std::max(top_[at], z);
                } else if (z >= top_[at] - 1e-3f) {
                    colour_[at] = colour;
                    alpha_[at] = cover.opacity;
                    top_[at] = z;
                }
            }
        }
    }

    int width_, height_;
    std::function<simd_float2(float, float)> place_;
    std::function<simd_float2(float, float)> texel_;
    // Has to stay declared before the next two: members are initialised in the order of
    // declaration, and both of those take their size from this one.
    std::vector<simd_float3> colour_;
    std::vector<float> alpha_;
    // The height of the highest surface drawn at each texel so far.
    std::vector<float> top_;
};

// The mask's intensity at a point of the lot, its texels centred on their grid points.
float maskAt(const MaskImage& mask, float x, float y) {
    if (mask.width == 0 || mask.height == 0 || mask.texels.size() < uint64_t{mask.width} * mask.height) return 0;
    // A texel size of zero or less is taken as one tile, which avoids a division by zero.
    const float s = mask.texelSize > 0 ? mask.texelSize : 1.0f;
    const auto cell = [](float v, uint32_t n) {
        return static_cast<uint32_t>(std::clamp<long>(std::lround(v), 0, static_cast<long>(n) - 1));
    };
    const uint32_t i = cell((x - mask.originX) / s, mask.width), j = cell((y - mask.originY) / s, mask.height);
    return static_cast<float>(mask.texels[static_cast<size_t>(j) * mask.width + i]) / 255.0f;
}

// Faces turned from the light are a little darker, so that the walls read as a house.
float shadeOf(const simd_float3& normal) {
    // The direction (0.6, 0.8) has length 1, so a unit normal gives 0.68 to 1: facing the light 1,
    // facing up 0.84, facing (0, -1) about 0.71. The clamp matters for normals that are not of
    // unit length.
    return std::clamp(0.84f + 0.16f * (0.6f * normal.x + 0.8f * normal.y), 0.6f, 1.0f);
}

// Colours as cells of a small texture, the first kPaletteColours of them; the nearest of
// those for any further one.
class Palette {
public:
    // Colours are appended and not moved or removed, so coordinates handed out earlier stay valid
    // until image is called.
    simd_float2 uvOf(const Colour& colour) {
        size_t index = 0;
        if (const auto it = std::find(colours_.begin(), colours_.end(), colour); it != colours_.end()) {
            index = static_cast<size_t>(it - colours_.begin());
        } else if (colours_.size() < kPaletteColours) {
            index = colours_.size();
            colours_.push_back(colour);
        } else {
            // The palette is full: the smallest sum of the three channel differences wins, the
            // earlier colour on a tie.
            int best = std::numeric_limits<int>::max();
            for (size_t i = 0; i < colours_.size(); ++i) {
                int d = 0;
                for (int k = 0; k < 3; ++k) d += std::abs(int{colours_[i][k]} - int{colour[k]});
                if (d < best) best = d, index = i;
            }
        }
        // The middle of the cell, as a fraction of the picture's side. Index 9 lies in column 1,
        // row 1, so both coordinates are (4 + 2) / 32 = 0.1875.
        const float side = kPaletteColumns * kPaletteCell;
        return {(static_cast<float>(index % kPaletteColumns) * kPaletteCell + kPaletteCell / 2.0f) / side,
                (static_cast<float>(index / kPaletteColumns) * kPaletteCell + kPaletteCell / 2.0f) / side};
    }

    RgbaImage image() const {
        constexpr int side = kPaletteColumns * kPaletteCell;
        // Starts as opaque white, so the loops below need to write just the three colour channels;
        // unused cells stay white.
        RgbaImage out{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 255)};
        for (size_t i = 0; i < colours_.size(); ++i) {
            const int x0 = static_cast<int>(i % kPaletteColumns) * kPaletteCell, y0 = static_cast<int>(i / kPaletteColumns) * kPaletteCell;
            for (int y = y0; y < y0 + kPaletteCell; ++y)
                for (int x = x0; x < x0 + kPaletteCell; ++x) {
                    uint8_t* p = &out.pixels[(static_cast<size_t>(y) * side + static_cast<size_t>(x)) * 4];
                    p[0] = colours_[i][0], p[1] = colours_[i][1], p[2] = colours_[i][2];
                }
        }
        return out;
    }

private:
    std::vector<Colour> colours_;
};

MaterialDefinition imposterMaterial(const std::string& name, const char* type) {
    MaterialDefinition m;
    m.version = 8;
    m.resourceName = name + "_txmt";
    m.type = type;
    m.properties = {{"page", "0"}};
    return m;
}

// Adds the mesh's vertices and its valid triangles. The mesh's own texture coordinates are
// dropped: uvOf supplies new ones from the normal, and a vertex without a normal is taken to face
// up.
void append(MeshData& into, const MeshData& mesh, const std::function<simd_float2(const simd_float3&)>& uvOf) {
    // Has to be read before the vertices are added, as it is what moves the mesh's indices to
    // their new place.
    const auto base = static_cast<uint32_t>(into.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const simd_float3 n = v < mesh.normals.size() ? mesh.normals[v] : simd_float3{0, 0, 1};
        into.positions.push_back(mesh.positions[v]);
        into.normals.push_back(n);
        into.uvs.push_back(uvOf(n));
    }
    const size_t n = mesh.positions.size();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < n && b < n && c < n) into.indices.insert(into.indices.end(), {base + a, base + b, base + c});
    }
}

// The lot's tiles without its road strip, x0, y0, x1, y1, in a frame of width by height
// tiles: a side k of the lot's own sides (0 low x, 1 high y, 2 high x, 3 low y) is the
// edge (k + orientation) of the site.
std::array<int32_t, 4> groundTiles(int32_t width, int32_t height, const LotImposterSite& site) {
    std::array<int32_t, 4> tiles{0, 0, width, height};
    for (int edge = 0; edge < 4; ++edge) {
        if (!(site.roadEdges & (1u << edge))) continue;
        // Solves edge = k + orientation for k. The mask also wraps negative differences: edge 1
        // with orientation 3 gives -2, which becomes side 2, high x.
        switch ((edge - site.orientation) & 3) {
            case 0: tiles[0] += kRoadStrip; break;
            case 1: tiles[3] -= kRoadStrip; break;
            case 2: tiles[2] -= kRoadStrip; break;
            default: tiles[1] += kRoadStrip; break;
        }
    }
    return tiles;
}

// The ground over those tiles, a vertex a neighborhood cell's corner (its terrain's own
// spacing, so that the two meet without cracks) at the heights of the package's ground
// shifted by the offset.
MeshData groundMesh(const Lot& lot, const std::array<int32_t, 4>& tiles, simd_float2 offset, simd_float2 frame) {
    MeshData ground;
    ground.name = "ground";
    const auto [x0, y0, x1, y1] = tiles;
    // Nothing to cover: the mesh comes back without triangles. The steps below rely on low being
    // less than high.
    if (x1 <= x0 || y1 <= y0) return ground;
    const auto steps = [](int32_t low, int32_t high) {
        std::vector<int32_t> at;
        for (int32_t v = low; v < high; v += kRoadStrip) at.push_back(v);
        // The high end is added on its own, so the last step may be shorter: 0 to 25 gives 0, 10,
        // 20, 25.
        at.push_back(high);
        return at;
    };
    const std::vector<int32_t> xs = steps(x0, x1), ys = steps(y0, y1);
    const auto columns = static_cast<uint32_t>(xs.size());
    const auto height = [&](float x, float y) {
        // Vertices are in the frame's coordinates and the lot's heights in the package's, hence
        // the offset is taken off.
        const float px = x - offset.x, py = y - offset.y;
        const bool inside = px >= 0 && py >= 0 && px <= static_cast<float>(lot.width) && py <= static_cast<float>(lot.height);
        return inside ? lot.heightAt(0, px, py) : 0.0f;  // beyond a smaller package, the lot's base
    };
    for (const int32_t y : ys)
        for (const int32_t x : xs) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Texture coordinates run over the whole frame, not just these tiles, because the
            // ground picture covers the frame with its road strips.
            ground.addVertex({fx, fy, height(fx, fy)}, {0, 0, 1}, fx / frame.x, fy / frame.y);
        }
    for (uint32_t r = 0; r + 1 < ys.size(); ++r)
        for (uint32_t c = 0; c + 1 < columns; ++c) {
            const uint32_t v = r * columns + c;
            ground.addTriangle(v, v + 1, v + columns + 1);
            ground.addTriangle(v, v + columns + 1, v + columns);
        }
    return ground;
}

// Takes the mesh by value, so the scene's part stays as it was. Normals need no change under a
// shift.
MeshData shifted(MeshData mesh, simd_float2 offset) {
    if (offset.x != 0 || offset.y != 0)
        for (simd_float3& p : mesh.positions) p = {p.x + offset.x, p.y + offset.y, p.z};
    return mesh;
}

}  // namespace

LotImposter buildLotImposterModel(const Lot& lot, const LotImposterSite& site, const ResourceIndex& resources,
                                  const BuildCatalog& catalog) {
    ObjectModel scene;
    buildLotScene(scene, lot, resources, catalog, LotViewOptions{}, nullptr, nullptr);
    Colours colours(scene, resources);

    LotImposter out;
    out.model.name = "imposter";
    out.model.warnings = scene.warnings;

    // The frame the neighborhood places the picture in, the lot proper in it, and where the
    // package's tiles stand.
    const auto side = [](uint32_t cells, uint32_t tiles) {
        // A site without a size in cells takes the lot's own tiles. The product is formed in 64
        // bits and capped at 65536 before it is narrowed.
        return static_cast<int32_t>(std::min<uint64_t>(cells != 0 ? uint64_t{cells} * kRoadStrip : tiles, 1u << 16));
    };
    const int32_t fw = side(site.cellsWide, lot.width), fh = side(site.cellsDeep, lot.height);
    std::array<int32_t, 4> tiles = groundTiles(fw, fh, site);
    if (tiles[2] <= tiles[0] || tiles[3] <= tiles[1]) tiles = {0, 0, fw, fh};  // a strip with no lot beside it
    const auto centred = [](int32_t frame, uint32_t tiles, int32_t low, int32_t high) {
        // A package as large as the frame stays where it is; any other is centred on the lot
        // proper. With a frame of 30, a strip at the low side and a package of 20 tiles, this
        // gives (10 + 30) / 2 - 10 = 10.
        return static_cast<uint32_t>(frame) == tiles ? 0.0f : static_cast<float>(low + high) / 2 - static_cast<float>(tiles) / 2;
    };
    const simd_float2 offset{centred(fw, lot.width, tiles[0], tiles[2]), centred(fh, lot.height, tiles[1], tiles[3])};

    // The ground seen from above, a few texels a tile.
    const int perTile = std::clamp(kMaxGroundSide / std::max({fw, fh, 1}), 1, 4);
    const int gw = std::max(1, fw * perTile), gh = std::max(1, fh * perTile);
    const auto tile = static_cast<float>(perTile);
    TopView ground(
        gw, gh, [tile, offset](float c, float r) { return simd_float2{c / tile - offset.x, r / tile - offset.y}; },
        [tile, offset](float x, float y) { return simd_float2{(x + offset.x) * tile, (y + offset.y) * tile}; });
    ground.fill(kGroundColour);
    // The roofs as the view maps them: u = x / 64, v = 1 - y / 64.
    constexpr int roofSide = static_cast<int>(kRoofSpan) * kRoofTexels;
    const float roofScale = roofSide / kRoofSpan;
    TopView roofTop(
        roofSide, roofSide,
        [roofScale, offset](float c, float r) {
            return simd_float2{c / roofScale - offset.x, kRoofSpan - r / roofScale - offset.y};
        },
        [roofScale, offset](float x, float y) {
            return simd_float2{(x + offset.x) * roofScale, (kRoofSpan - y - offset.y) * roofScale};
        });

    Palette palette;
    MeshData walls, roofs;
    walls.name = "walls";
    roofs.name = "roofs";
    bool roofFilled = false;
    // The order matters for the ground picture: paint and water blend over the ground already
    // there, which an opaque draw coming later would replace. Floors follow, and cover all of
    // these where they are highest.
    for (const Kind pass : {Kind::ground, Kind::paint, Kind::water, Kind::floor, Kind::roof, Kind::wall}) {
        for (const ObjectModel::Part& part : scene.parts) {
            const Kind kind = kindOf(part);
            if (kind != pass) continue;
            const simd_float3 colour = colours.of(part, kind);
            switch (kind) {
                case Kind::ground: ground.draw(part.mesh, colour, {kLotGroundOpacity}); break;
                case Kind::floor: ground.draw(part.mesh, colour, {}); break;
                case Kind::paint: {
                    if (part.maskIndex < 0 || static_cast<size_t>(part.maskIndex) >= scene.masks.size()) break;
                    const MaskImage& mask = scene.masks[static_cast<size_t>(part.maskIndex)];
                    const std::function<float(float, float)> alpha = [&mask](float x, float y) { return maskAt(mask, x, y); };
                    // The paint may lie up to 0.05 below the highest surface drawn so far and
                    // still show; without this reach, small height differences would leave holes
                    // in it.
                    ground.draw(part.mesh, colour, {1, &alpha, 0.05f});
                    break;
                }
                case Kind::water: {
                    const std::function<float(float, float)> alpha = [](float, float) { return kWaterAlpha; };
                    // With no reach, water shows only where it is at least as high as everything
                    // drawn before it, so ground rising above it hides it.
                    ground.draw(part.mesh, colour, {1, &alpha, 0});
                    break;
                }
                case Kind::roof:
                    if (!roofFilled) roofTop.fill(colour), roofFilled = true;
                    roofTop.draw(part.mesh, colour, {});
                    // The coordinates are left at zero, as the roofs are mapped by position. The
                    // shift is the same offset that roofTop applies itself, so picture and mesh
                    // agree.
                    append(roofs, shifted(part.mesh, offset), [](const simd_float3&) { return simd_float2{}; });
                    break;
                case Kind::wall:
                    // The shade goes into the colour itself, so one part can take several palette
                    // cells, one for each distinct shaded colour.
                    append(walls, shifted(part.mesh, offset), [&](const simd_float3& n) {
                        const float s = shadeOf(n);
                        return palette.uvOf(toBytes({colour.x * s, colour.y * s, colour.z * s}));
                    });
                    break;
            }
        }
    }

    // Works out at 3 texels for 4 a tile, 2 for 2 or 3, and 1 for 1, so the rim is at least one
    // texel wide.
    ground.outline({tiles[0] * perTile, tiles[1] * perTile, tiles[2] * perTile, tiles[3] * perTile}, perTile / 2 + 1,
                   kOutlineShade, kOutlineOpacity);
    MeshData groundPart = groundMesh(lot, tiles, offset, {static_cast<float>(std::max(fw, 1)), static_cast<float>(std::max(fh, 1))});
    const auto addPart = [&](MeshData mesh, const char* material, const char* type) {
        // A mesh without triangles adds neither a part nor a material; the textures below are
        // added regardless.
        if (mesh.indices.empty()) return;
        ObjectModel::Part part;
        // The name has to be read before the mesh is moved into the part.
        part.partName = part.subsetName = mesh.name;
        part.materialName = material;
        part.mesh = std::move(mesh);
        out.model.parts.push_back(std::move(part));
        out.model.materials[material] = imposterMaterial(material, type);
    };
    addPart(std::move(walls), kWallsMaterial, "ImposterWallMaterial");
    addPart(std::move(roofs), kRoofsMaterial, "ImposterRoofMaterial");
    addPart(std::move(groundPart), kGroundMaterial, "ImposterTerrainMaterial");

    RgbaImage groundImage = ground.image();
    // Where the neighborhood's own ground shows through, its light is its own.
    RgbaImage light{groundImage.width, groundImage.height, {}};
    light.pixels.reserve(groundImage.pixels.size());
    for (size_t i = 3; i < groundImage.pixels.size(); i += 4) {
        // Fades from 255 where the picture is clear to 150 where it is opaque: alpha 204 gives 255
        // - 105 * 204 / 255 = 171. The loop steps over the alpha bytes, so it has to run before
        // groundImage is moved into the textures.
        const auto level = static_cast<uint8_t>(255 - (255 - kGroundLight) * groundImage.pixels[i] / 255);
        light.pixels.insert(light.pixels.end(), {level, level, level, 255});
    }
    out.textures = {{"walls_0", palette.image()}, {"roofs", roofTop.image()}, {"terrain", std::move(groundImage)},
                    {"terrainLmap", std::move(light)}};
    return out;
}

std::vector<SceneResource> lotImposterResources(const LotImposter& imposter) {
    // Two lists in step: entry i of one belongs to entry i of the other, so every part has to add
    // to both.
    std::vector<MeshData> meshes;
    std::vector<std::string> materials;
    for (const ObjectModel::Part& part : imposter.model.parts) {
        meshes.push_back(part.mesh);
        materials.push_back(part.materialName);
    }
    const ResourceKey cres = sceneResourceKey(type::CRES, "imposter_cres", kLotTextureGroup);
    std::vector<SceneResource> out = modelResources("qvt_imposter", cres, meshes, materials);
    for (const auto& [name, material] : imposter.model.materials) out.push_back(materialResource(name, material));
    for (const auto& [name, image] : imposter.textures) out.push_back(textureResource(name, image, kLotTextureGroup));
    return out;
}

}  // namespace qvt
