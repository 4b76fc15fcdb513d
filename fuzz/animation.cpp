// parseAnimation over arbitrary bytes. Whatever it accepts must write and read back the
// same (compared as written bytes, so that NaN values read back as themselves), and every
// curve must sample without fault at and around its keys.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/animation.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::Animation animation;
    try {
        animation = qvt::parseAnimation({data, size});
    } catch (const qvt::FormatError&) {
        return 0;
    }
    const std::vector<uint8_t> written = qvt::writeAnimation(animation);
    expect(qvt::writeAnimation(qvt::parseAnimation(written)) == written);
    for (const qvt::AnimationChannel& channel : animation.channels) {
        expect(animation.channel(channel.name) != nullptr);
        for (const qvt::Curve& curve : channel.curves) {
            for (const qvt::CurveKey& key : curve.keys) {
                for (const float t : {key.time - 1, key.time, key.time + 0.5f, animation.length}) curve.valueAt(t);
            }
            curve.valueAt(NAN);
        }
    }
    return 0;
}
