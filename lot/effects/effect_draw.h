// fx::EffectDraw: one quad or shape of a running effect for one frame, as the effects
// runtime yields it (EffectSystem::collectDraws) and the renderer draws it among its
// particles. The standard library's types alone, so that the renderer needs nothing else
// of the effects.
#pragma once

#include <array>
#include <cstdint>

namespace qvt::fx {

struct EffectDraw {
    std::array<float, 3> position = {};  // the centre, in the world
    float size = 0;                      // width; a shape's scale
    float height = 0;
    float rotation = 0;  // radians: about the view axis, or about z for a shape
    std::array<float, 3> color = {1, 1, 1};
    float alpha = 1;
    // The texture, or a shape named "..._shpe"; the text outlives the frame. Null: none.
    const char* shape = nullptr;
    std::array<float, 4> uv = {0, 0, 1, 1};  // umin, vmin, umax, vmax
    uint8_t drawType = 0;    // the particle pipeline's blend and depth test
    uint8_t drawOption = 0;  // 1 flat, 2 along `direction`, 6 upright, else facing the camera
    float drawParam = 0;
    std::array<float, 3> direction = {};
    uint8_t flag = 0;
    float value = 0;
    int order = 0;  // the draw's number within one collection
    int group = 0;  // the emitter or decal the draw belongs to: its draws stay together
    std::array<float, 3> groupCentre = {};  // where the group is sorted by depth
    int layer = 0;
};

}  // namespace qvt::fx
