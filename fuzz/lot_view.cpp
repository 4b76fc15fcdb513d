// The lot view's readers of text and of a lot. The first byte picks: 0 an animation event's
// text and an effect name (the rest of the input as both); else the rest as a lot package,
// whose house the colliders, the view state and the level cut then answer for points the
// selector's bits spread over the lot. The parse's own errors, and the readers', are the
// only exceptions expected.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lot/house/read_lot.h"
#include "lot/view/lot_colliders.h"
#include "lot/view/lot_effects.h"
#include "lot/view/lot_view_state.h"
#include "platform/file_access.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

void text(const std::string& input) {
    for (const char* key : {"effectName", "boneName", "op", ""}) {
        const std::string value = qvt::eventValue(input, key);
        expect(value.size() <= input.size());
    }
    try {
        const qvt::EffectName parsed = qvt::parseEffectName(input);
        expect(parsed.name.size() <= input.size());
        expect(parsed.name.find('#') == std::string::npos && parsed.name.find('~') == std::string::npos);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
}

void lot(const qvt::Lot& house, uint8_t spread) {
    const qvt::LotColliders colliders(&house);
    qvt::LotViewState state;
    state.reset(house);
    expect(state.splitAbove.size() == static_cast<size_t>(std::max(house.levelCount, 0)));
    const float w = static_cast<float>(house.width), h = static_cast<float>(house.height);
    const float points[][3] = {{0, 0, 0},          {w / 2, h / 2, 1.5f},      {w, h, 40},
                               {-3, w + 9, -5},    {NAN, 1, 2},               {INFINITY, -INFINITY, NAN},
                               {w * 0.3f, h * 0.7f, static_cast<float>(spread) / 8}};
    for (const auto& p : points) {
        const int level = colliders.levelAt({p[0], p[1], p[2]});
        float height = 0;
        (void)colliders.floorHeightAt(level, p[0], p[1], height);
        if (level < INT32_MAX) (void)colliders.floorHeightAt(level + 1, p[0], p[1], height);
        qvt::fx::Float3 point{}, normal{};
        (void)colliders.hitWall({p[0], p[1], p[2]}, {p[0] + 1, p[1] - 0.5f, p[2]}, 0.1f, point, normal);
        const auto top = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{house.firstLevel} + house.levelCount - 1, INT32_MIN, INT32_MAX));
        for (const int32_t l : {house.firstLevel, top, INT32_MAX, INT32_MIN, level})
            (void)house.isShownAtLevel(l, p[0], p[1], p[2], spread & 1 && l > INT32_MIN ? l - 1 : INT32_MIN);
        (void)state.viewOptions({p[0], p[1]}, state.visibleLevel(level));
        (void)state.upperLevel(level);
    }
    (void)house.initialViewLevel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] == 0) {
        text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
    static const auto files = std::make_shared<qvt::MemoryFiles>();
    files->put("lot.package", std::vector<uint8_t>(data + 1, data + size));
    std::optional<qvt::Lot> house;
    try {
        qvt::DbpfPackage package("lot.package", files);
        house = qvt::readLot(package);
    } catch (const qvt::FormatError&) {
        return 0;
    } catch (const qvt::DbpfError&) {
        return 0;
    } catch (const qvt::QfsError&) {
        return 0;
    }
    lot(*house, data[0]);
    return 0;
}
