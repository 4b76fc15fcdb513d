// Part textures: the base texture names of a face and of a face overlay, loading a texture
// by name, the 96 by 96 thumbnail of an overlay laid over the face's skin, and a part's
// base texture with its composite textures laid over it, as a body part's mesh asks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/image.h"
#include "scene/body_parts.h"

namespace qvt {
class ResourceIndex;
}

namespace qvt::morv {

inline constexpr int kThumbnailSide = 96;

// The base texture of material <code>face_s<tone>, lower-cased, when it ends with
// "-s<tone>"; else <code>face-s<tone>. Never throws (reports under "MORV face texture").
std::string faceTextureName(const ResourceIndex& index, std::string_view code, int tone);
// The base texture of the part's "materialkeyidx" material; else the part's name
// lower-cased with '_' as '-'. Never throws (reports under "MORV overlay texture").
std::string overlayTextureName(const ResourceIndex& index, const BodyPart& part);
// The top level of the TXTR <name>_txtr; none when absent, empty or broken (reported under
// "MORV texture").
std::optional<RgbaImage> loadMorvTexture(const ResourceIndex& index, std::string_view name);
// The overlay over the face, the square of the subtype cut out and scaled to 96 by 96 by
// nine samples a pixel; none when either texture cannot be loaded.
std::optional<RgbaImage> composeOverlayThumbnail(const ResourceIndex& index, std::string_view faceName,
                                                 std::string_view overlayName, uint32_t subtype);
// (x0, y0, size) in 1/512 of a texture, by the overlay's subtype.
struct CropSquare {
    float x0, y0, size;
};
CropSquare cropSquareOf(uint32_t subtype);

}  // namespace qvt::morv

namespace qvt {

// A mesh part's picture: the base image with each layer laid over it in order, alpha over,
// each layer scaled to the base's size by the nearest texel. Empty layers are passed over.
RgbaImage layTexturesOver(RgbaImage base, const std::vector<const RgbaImage*>& layers);
// The name of a composed texture: the base name and the layer names joined by "+".
std::string composedTextureName(std::string_view base, const std::vector<std::string>& layers);

}  // namespace qvt
