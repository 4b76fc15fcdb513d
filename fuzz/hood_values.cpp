// The neighborhood's small readers: the first byte picks one, the rest is its input. 0 and
// odd: a lot package's SIMI record through the lot values; else NeighborhoodCamera.txt text
// through its reader. Only the readers' errors may escape.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "modes/hood/hood_camera.h"
#include "modes/hood/hood_ui.h"
#include "res/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> body(data + 1, size - 1);
    try {
        if (data[0] % 2 == 0) {
            (void)qvt::readLotSimValues(body);
        } else {
            (void)qvt::parseCameraConstrain({reinterpret_cast<const char*>(body.data()), body.size()});
        }
    } catch (const qvt::FormatError&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
