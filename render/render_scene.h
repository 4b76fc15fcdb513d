// RenderScene: what the renderer is handed to draw, kept by integer index: the models, the
// instances that place them, and the per-frame inputs (shadows, censor boxes, eye, view,
// the UI overlay). The GPU layer is not built yet: nothing is drawn, no image is written,
// and the counts read back are what was handed over (no effects, lights or mirrors).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "media/image.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

class ResourceIndex;

// One Tavi's shadow for a frame.
struct ShadowEntry {
    int instance = -1;      // the body's renderer instance
    simd_float3 position;   // of the body
    float heading = 0;
    int level = 1;          // whose floor lies closest below the body
    bool outdoors = true;
    simd_float4 direction{0, 0, -1, 0};
    simd_float4 colour{0.55f, 0.55f, 0.62f, 0};
    friend bool operator==(const ShadowEntry&, const ShadowEntry&) = default;
};

// A box drawn over a body: its two corners, w 0.
struct CensorBox {
    simd_float4 min;
    simd_float4 max;
    friend bool operator==(const CensorBox&, const CensorBox&) = default;
};

struct RenderModel {
    std::shared_ptr<const ObjectModel> model;
    bool animated = false;
};

struct RenderInstance {
    int model = -1;
    simd_float4x4 transform;
};

struct MirrorBounds {
    simd_float3 position;
    simd_float3 normal;
};

class RenderScene {
public:
    static constexpr size_t kMaxShadows = 16;

    // False while frames cannot be drawn: screenshots are not taken.
    bool canDraw() const { return false; }

    // The new model's index; negative when it cannot be drawn.
    int addModel(const ObjectModel& model, const ResourceIndex& index, bool animated);
    // The new instance's index, placing the model (which may be negative: nothing shown).
    int addInstance(int model, const simd_float4x4& transform);
    // Out-of-range indices are ignored.
    void setInstanceModel(int instance, int model);
    void setInstanceTransform(int instance, const simd_float4x4& transform);
    void replaceModel(int model, const ObjectModel& replacement);
    // A dynamic model's meshes for the next frame: the posed copy, part for part.
    void updateModelMeshes(int model, const ObjectModel& posed) { replaceModel(model, posed); }

    void setLotBottom(float elevation) { lotBottom_ = elevation; }
    // Keeps the first kMaxShadows entries.
    void setShadows(std::vector<ShadowEntry> shadows);
    void setCensorBoxes(std::vector<CensorBox> boxes) { censorBoxes_ = std::move(boxes); }
    void setCameraPosition(const simd_float4& eye) { eye_ = eye; }
    void setViewMatrix(const simd_float4x4& view) { view_ = view; }
    void setOverlayImage(RgbaImage image, int x, int y, int width, int height);

    const std::vector<RenderModel>& models() const { return models_; }
    const std::vector<RenderInstance>& instances() const { return instances_; }
    float lotBottom() const { return lotBottom_; }
    const std::vector<ShadowEntry>& shadows() const { return shadows_; }
    const std::vector<CensorBox>& censorBoxes() const { return censorBoxes_; }
    const simd_float4& cameraPosition() const { return eye_; }
    const simd_float4x4& viewMatrix() const { return view_; }
    const RgbaImage* overlayImage() const { return overlay_ ? &*overlay_ : nullptr; }
    // x, y, width, height of the overlay in window pixels.
    const std::array<int, 4>& overlayRect() const { return overlayRect_; }

    size_t shadowCount() const { return shadows_.size(); }
    size_t censorCount() const { return censorBoxes_.size(); }
    size_t effectDrawCount() const { return 0; }
    int objectLightCount() const { return 0; }
    int taviLightCount() const { return 0; }
    size_t lightSets() const { return 0; }
    // Renders a frame with the view-projection into a PNG file; false when none was
    // written (always, while frames cannot be drawn).
    bool saveScreenshot(const std::filesystem::path& path, const simd_float4x4& viewProjection);
    // The mirror the last frame drew; none without frames.
    std::optional<MirrorBounds> mirrorBounds() const { return std::nullopt; }

private:
    std::vector<RenderModel> models_;
    std::vector<RenderInstance> instances_;
    float lotBottom_ = 0;
    std::vector<ShadowEntry> shadows_;
    std::vector<CensorBox> censorBoxes_;
    simd_float4 eye_{0, 0, 0, 1};
    simd_float4x4 view_;
    std::optional<RgbaImage> overlay_;
    std::array<int, 4> overlayRect_{};
};

}  // namespace qvt

namespace qvt {

// Presents one frame of the scene with the view-projection: the playing movie's frame
// instead while a movie plays. True on both paths; without frames nothing is shown.
bool presentFrame(RenderScene& renderer, const simd_float4x4& viewProjection);

}  // namespace qvt
