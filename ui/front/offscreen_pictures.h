// Pictures drawn offscreen by the scene's own renderer, between frames: square thumbnails
// of models framed by their bounds (the neighborhood's decoration bin, 94 pixels) and
// head-and-shoulders shots of Tavis (128 pixels), far from the scene at (-5000, -5000, 0)
// so that nothing of it shows, on a transparent clear colour.
//
// The renderer gives out models and instances and takes none back, so a scene keeps one
// OffscreenPictures beside its renderer: a thumbnail's instance is one per model index,
// collapsed to a point after each picture and reused by the next; a head shot reuses one
// model index and one instance. Repeated pictures do not grow the renderer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "media/image.h"
#include "render/renderer.h"
#include "scene/body_parts.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

class ResourceIndex;
class TaviBody;

inline constexpr simd_float3 kFarPoint{-5000, -5000, 0};

struct OffscreenPictures {
    std::map<int, int> thumbnailInstances;  // model index -> its instance
    int headModel = -1;
    int headInstance = -1;
    std::map<std::string, int> partsModels;  // a parts thumbnail's name -> its model
    // The head shots' light set, made with the first shot: none while not made, and none
    // after it when the rig has no light.
    bool headLightsMade = false;
    std::optional<LightSet> headLights;
};

// The identity with the diagonal's three scale elements 0: a point at the origin.
simd_float4x4 collapsedTransform();

// The thumbnail camera: the box's sphere (half its diagonal, at least 0.5) around its
// centre moved to the far point, seen along (-0.6, -0.6, -0.5) through 30 degrees with 5
// per cent to spare.
RenderCamera thumbnailCamera(const ModelBounds& bounds);
// The model (already the renderer's) drawn at the far point into a size by size image;
// empty for a size of 0. Nothing of the scene's state changes.
RgbaImage renderModelThumbnail(Renderer& renderer, OffscreenPictures& pictures, int model, const ModelBounds& bounds,
                               int size);

struct ThumbnailPart {
    std::string model;
    simd_float3 offset{};
};
// Several models put together: the unskinned parts of each, moved by its offset, as one
// model named after the first part with "_thumbnail" (added once per name). A part that
// does not load is reported once ("parts thumbnail", its name) and left out; none when
// nothing loads.
std::optional<RgbaImage> renderPartsThumbnail(Renderer& renderer, OffscreenPictures& pictures,
                                              const ResourceIndex& index, const std::vector<ThumbnailPart>& parts,
                                              int size);

}  // namespace qvt
