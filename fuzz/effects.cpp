// Reads arbitrary bytes as the effects resource, then runs what it read: up to 64 effects
// started by name (warm and cold, moved, varied, given icons, some stopped) over a floor and
// a wall, and 30 updates of 1/30 s with their draws, sounds and models collected. Only
// FormatError may leave the reader; the runtime throws nothing, holds what it may, and
// hands out draws that are whole.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lot/effects/effect_system.h"
#include "res/byte_reader.h"

namespace {

using namespace qvt::fx;

// A floor at height 0 on level 1, one at 3 on level 2, and a wall along x = 2.
class Room : public ColliderWorld {
public:
    int levelAt(const Float3& p) const override { return p[2] >= 3 ? 2 : 1; }
    bool floorHeightAt(int level, float, float, float& height) const override {
        height = level == 1 ? 0.0f : 3.0f;
        return level == 1 || level == 2;
    }
    bool hitWall(const Float3& from, const Float3& to, float radius, Float3& point, Float3& normal) const override {
        if (!(from[0] < 2 - radius && to[0] >= 2 - radius)) return false;
        point = {2 - radius, to[1], to[2]};
        normal = {-1, 0, 0};
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EffectLibrary library;
    try {
        library = readEffects({data, size});
    } catch (const qvt::FormatError&) {
        return 0;
    }
    std::vector<std::string> names;
    for (const auto& entry : library.names) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    if (names.size() > 64) names.resize(64);

    Room room;
    EffectSystem system(library, 1);
    system.setColliderWorld(&room);
    std::vector<EffectId> ids;
    for (size_t i = 0; i < names.size(); ++i) {
        EffectTransform at;
        at.position = {static_cast<float>(i % 4), static_cast<float>(i / 4 % 4), 1};
        ids.push_back(system.start(names[i], at, i % 2 == 0));
    }
    std::vector<EffectDraw> draws;
    std::vector<EffectSoundCue> sounds;
    std::vector<EffectModelDraw> models;
    for (int frame = 0; frame < 30; ++frame) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const EffectId id = ids[i];
            if (frame == 5) system.setVariant(id, static_cast<int>(i % 5) - 1);
            if (frame == 10) system.setIcon(id, "icon", static_cast<int>(i % 3) - 1);
            if (frame == 12 && i % 3 == 0) system.hideIcon(id);
            if (frame == 15) {
                EffectTransform moved;
                moved.position = {static_cast<float>(i % 4) + 0.5f, 0, 1 + static_cast<float>(i % 3)};
                moved.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
                system.setTransform(id, moved);
            }
            if (frame == 20 && i % 4 == 1) system.stop(id, i % 8 == 1);
        }
        system.update(1.0f / 30);
        draws.clear();
        sounds.clear();
        models.clear();
        system.collectDraws(draws);
        system.collectSounds(sounds);
        system.collectModels(models);
        if (system.budget().nodes > kNodeLimit || system.budget().components > kComponentLimit ||
            system.budget().particles > kParticleLimit)
            __builtin_trap();
        for (size_t i = 0; i < draws.size(); ++i) {
            const EffectDraw& d = draws[i];
            if (d.order != static_cast<int>(i) || !(d.alpha > 0.001f && d.alpha <= 1) || !(d.size > 0) || !d.shape)
                __builtin_trap();
            for (const float c : d.color)
                if (!(c >= 0 && c <= 1)) __builtin_trap();
        }
    }
    return 0;
}
