/*
 * Reads the water settings from INI text over a set of defaults. The depth curve goes through
 * numbersOf() and is taken in pairs, while the single numbers are filled through a table of key
 * names and field pointers.
 */
#include "scene/water_parameters.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "res/ini_file.h"

namespace qvt {
namespace {

constexpr std::string_view kSection = "WaterRenderParameters";

std::vector<float> numbersOf(const std::string& text) {
    std::vector<float> numbers;
    const char* at = text.c_str();
    while (*at) {
        // Separators are skipped singly and carry no structure, so "(0, 0), (4, 255)" reads as 0,
        // 0, 4, 255.
        if (*at == ',' || *at == '(' || *at == ')' || *at == ' ' || *at == '\t' || *at == ';') {
            ++at;
            continue;
        }
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so an old value
        // would end the list early.
        errno = 0;
        const float value = std::strtof(at, &end);
        // Text that is no number leaves end at the start, and stopping there also keeps the loop
        // from spinning. Numbers already read are kept: "1, 2, x, 3" gives 1 and 2.
        if (end == at || errno == ERANGE) break;
        numbers.push_back(value);
        at = end;
    }
    return numbers;
}

}  // namespace

WaterRenderParameters readWaterRenderParameters(std::string_view text) {
    WaterRenderParameters p;
    const hood::IniFile ini(text);
    if (const auto curve = ini.value(kSection, "AlphaVsDepthCurve")) {
        const std::vector<float> numbers = numbersOf(*curve);
        if (numbers.size() >= 2) {
            p.alphaVsDepth.clear();
            for (size_t i = 0; i + 1 < numbers.size(); i += 2) p.alphaVsDepth.emplace_back(numbers[i], numbers[i + 1]);
        }
    }
    const std::pair<std::string_view, float*> keys[] = {
        {"ShallowPaintDepthMin", &p.shallowPaintDepthMin}, {"ShallowPaintDepthMax", &p.shallowPaintDepthMax},
        {"DeepPaintDepthMin", &p.deepPaintDepthMin},       {"DeepPaintDepthMax", &p.deepPaintDepthMax},
        {"BeachPaintStartDepth", &p.beachPaintStartDepth}, {"BeachPaintPeakDepth", &p.beachPaintPeakDepth},
        {"BeachPaintEndDepth", &p.beachPaintEndDepth},     {"MaxBeachWidth", &p.maxBeachWidth},
        {"BeachIntensityFactor", &p.beachIntensityFactor},
    };
    for (const auto& [key, field] : keys) ini.readFloat(kSection, key, *field);
    return p;
}

}  // namespace qvt
