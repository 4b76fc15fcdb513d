/*
 * Finds the texture names behind faces and overlays, loads those textures and blends pictures. A
 * name comes from a material's base texture where one can be read and otherwise from a naming
 * pattern, so the name functions still answer when a material is absent or broken.
 * composeOverlayThumbnail takes two such names, loads both images and samples one square of them
 * into a small opaque picture. layTexturesOver works on images already loaded, at the full size of
 * the base, and composedTextureName builds the matching name.
 */
#include "scene/part_textures.h"

#include <algorithm>
#include <exception>

#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/material_block.h"
#include "scene/part_models.h"
#include "scene/rcol.h"
#include "scene/texture.h"

namespace qvt::morv {
namespace {

// The "stdMatBaseTextureName" of a material resource; "" without the block or the value.
std::string baseTextureOf(const ResourceIndex& index, const ResourceRef& ref) {
    // The parsed blocks are views into these bytes, so the vector has to live until the material
    // has been read.
    const std::vector<uint8_t> bytes = index.readEntry(ref);
    const Rcol rcol = parseRcol(bytes);
    const RcolBlock* block = rcol.findBlock("cMaterialDefinition");
    if (!block) return "";
    return loadMaterialDefinition(block->body).property("stdMatBaseTextureName");
}

}  // namespace

// Code "AF" with tone 2 looks up "afface_s2_txmt" and falls back on "afface-s2". A base texture is
// accepted only if it ends in "-s2", so a material that points at another tone's texture does not
// decide the name.
std::string faceTextureName(const ResourceIndex& index, std::string_view code, int tone) {
    const std::string c = toLower(code);
    const std::string t = std::to_string(tone);
    const std::string built = c + "face-s" + t;
    const std::string material = c + "face_s" + t;
    try {
        if (const auto ref = index.findByName(material + "_txmt", type::TXMT)) {
            const std::string base = toLower(baseTextureOf(index, *ref));
            if (!base.empty() && base.ends_with("-s" + t)) return base;
        }
    } catch (const std::exception& e) {
        reportOnce("MORV face texture", material, e.what());
    }
    return built;
}

std::string overlayTextureName(const ResourceIndex& index, const BodyPart& part) {
    const std::string name = property_set::name(part.properties);
    if (const std::optional<ResourceKey> key = part.keyField("materialkeyidx")) {
        try {
            const std::optional<ResourceRef> ref = resolveKey(index, *key);
            // The key may resolve to something other than a material; the name fallback below then
            // applies.
            if (ref && ref->entry->type == type::TXMT) {
                std::string base = baseTextureOf(index, *ref);
                // Returned in the material's own case, while the fallback is lower-cased.
                if (!base.empty()) return base;
            }
        } catch (const std::exception& e) {
            reportOnce("MORV overlay texture", name, e.what());
        }
    }
    // "AF_Brow_Thin" becomes "af-brow-thin".
    std::string fallback = toLower(name);
    std::replace(fallback.begin(), fallback.end(), '_', '-');
    return fallback;
}

std::optional<RgbaImage> loadMorvTexture(const ResourceIndex& index, std::string_view name) {
    try {
        const auto ref = index.findByName(std::string(name) + "_txtr", type::TXTR);
        if (!ref) return std::nullopt;
        RgbaImage image = loadTextureImage(index.readEntry(*ref), &index);
        if (image.width == 0 || image.height == 0) return std::nullopt;
        return image;
    } catch (const std::exception& e) {
        reportOnce("MORV texture", name, e.what());
    }
    return std::nullopt;
}

// Subtype 3 covers x 0 to 68 and y 24 to 92 of 512, which is columns 0 to 136 of a texture 1024
// wide. Each square listed ends below 512, so sampling stays inside the texture.
CropSquare cropSquareOf(uint32_t subtype) {
    switch (subtype) {
        case 1: return {92, 90, 150};
        case 2: return {170, 270, 170};
        case 3: return {0, 24, 68};
        case 7: return {92, 112, 140};
        default: return {56, 56, 400};
    }
}

std::optional<RgbaImage> composeOverlayThumbnail(const ResourceIndex& index, std::string_view faceName,
                                                 std::string_view overlayName, uint32_t subtype) {
    const std::optional<RgbaImage> base = loadMorvTexture(index, faceName);
    const std::optional<RgbaImage> overlay = loadMorvTexture(index, overlayName);
    if (!base || !overlay || base->empty() || overlay->empty()) return std::nullopt;
    const CropSquare crop = cropSquareOf(subtype);
    // Filled with 255 so that alpha is already opaque; the loop below writes only the three colour
    // bytes.
    RgbaImage out{kThumbnailSide, kThumbnailSide, std::vector<uint8_t>(kThumbnailSide * kThumbnailSide * 4, 255)};
    // Nearest texel at a 0..1 position. Base and overlay may differ in size because each is
    // addressed by its own width and height; the min holds a coordinate of 1 to the last row or
    // column.
    const auto texel = [](const RgbaImage& image, float u, float v) {
        const int column = std::min(static_cast<int>(u * static_cast<float>(image.width)), image.width - 1);
        const int row = std::min(static_cast<int>(v * static_cast<float>(image.height)), image.height - 1);
        return &image.pixels[(static_cast<size_t>(row) * static_cast<size_t>(image.width) + static_cast<size_t>(column)) * 4];
    };
    // Centres of three equal strips of a pixel, the same spots that (k + 0.5) / 3 gives
    // vertically.
    constexpr float kOffsets[] = {1.0f / 6, 0.5f, 5.0f / 6};
    for (int i = 0; i < kThumbnailSide; ++i) {
        for (int j = 0; j < kThumbnailSide; ++j) {
            float sum[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                for (const float o : kOffsets) {
                    // Thumbnail pixel to square to texture. For the default square, i = 0 and k =
                    // 0 give (1/6 * 400 / 96 + 56) / 512, about 0.111, which is row 28 of a
                    // 256-high image.
                    float v = ((static_cast<float>(i) + (static_cast<float>(k) + 0.5f) / 3) * crop.size / 96 + crop.y0) / 512;
                    float u = ((static_cast<float>(j) + o) * crop.size / 96 + crop.x0) / 512;
                    v = std::max(v, 0.0f);
                    u = std::max(u, 0.0f);
                    const uint8_t* b = texel(*base, u, v);
                    const uint8_t* t = texel(*overlay, u, v);
                    // Each sample is blended before the nine are averaged, so an overlay texel
                    // counts by its own alpha. Averaging the overlay first would bleed the colour
                    // of transparent texels into its edges.
                    const float a = static_cast<float>(t[3]) / 255;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += static_cast<float>(b[c]) / 255 * (1 - a) + static_cast<float>(t[c]) / 255 * a;
                }
            }
            uint8_t* px = &out.pixels[(static_cast<size_t>(i) * kThumbnailSide + static_cast<size_t>(j)) * 4];
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::clamp(sum[c] / 9, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
    return out;
}

}  // namespace qvt::morv

namespace qvt {

// The result keeps the base's size, and each layer goes over the outcome of those before it, so
// the order of layers matters.
RgbaImage layTexturesOver(RgbaImage base, const std::vector<const RgbaImage*>& layers) {
    if (base.empty()) return base;
    const auto w = static_cast<size_t>(base.width), h = static_cast<size_t>(base.height);
    for (const RgbaImage* layer : layers) {
        if (!layer || layer->empty()) continue;
        const auto lw = static_cast<size_t>(layer->width), lh = static_cast<size_t>(layer->height);
        for (size_t y = 0; y < h; ++y) {
            // Integer scaling: a layer 2 rows high over a base of 4 gives rows 0, 0, 1, 1.
            const size_t ly = std::min(y * lh / h, lh - 1);
            for (size_t x = 0; x < w; ++x) {
                const size_t lx = std::min(x * lw / w, lw - 1);
                const uint8_t* src = &layer->pixels[(ly * lw + lx) * 4];
                uint8_t* dst = &base.pixels[(y * w + x) * 4];
                const unsigned a = src[3];
                // Adding 127 rounds to nearest instead of down. Source 200 at alpha 128 over 100
                // gives (25600 + 12700 + 127) / 255 = 150.
                for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + dst[c] * (255 - a) + 127) / 255);
                // The base's alpha fills what the layer leaves open, so an opaque base stays
                // opaque: alpha 128 over 255 gives 128 + 127.
                dst[3] = static_cast<uint8_t>(a + (dst[3] * (255 - a) + 127) / 255);
            }
        }
    }
    return base;
}

// "body" with layers "a" and "b" gives "body+a+b"; without layers the base name stands alone.
std::string composedTextureName(std::string_view base, const std::vector<std::string>& layers) {
    std::string name(base);
    for (const std::string& layer : layers) name += "+" + layer;
    return name;
}

}  // namespace qvt
