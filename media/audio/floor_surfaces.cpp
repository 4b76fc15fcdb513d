/*
 * Works out once, at construction, which surface each floor pattern has and which tiles hold
 * water, then answers position queries from those two tables and the lot's floor quarters.
 * floorQuarter is the bounds-checked base of the other floor queries and isWater that of
 * waterNear, so both may be asked about tiles off the lot. Radius queries visit a square of whole
 * tiles sized by radiusTiles and keep those within the circle.
 */
#include "media/audio/floor_surfaces.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <system_error>

#include "media/audio/sound_library.h"
#include "res/number_text.h"
#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {
namespace fs = std::filesystem;
namespace {

constexpr uint32_t kOutfitPropertiesType = 0xEBCF3E27;

// The file is read as a running state: a floorPattern line names the current pattern, and a later
// surfacetype line applies to it. Names are lower-cased so the constructor's lookup ignores case,
// and a repeated surfacetype overwrites the earlier one.
std::map<std::string, std::string> readPatternText(const fs::path& path) {
    std::map<std::string, std::string> out;
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (error) throw fs::filesystem_error("status", path, error);
    if (!exists) return out;
    const std::string text = readTextFile(path);
    std::string current;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        std::vector<ConfigToken> tokens;
        try {
            tokens = tokenizeConfig(line);
        } catch (const std::exception&) {
            continue;  // a line the tokenizer refuses names no pattern
        }
        if (tokens.size() < 2 || tokens[0].kind != ConfigToken::Kind::Text || tokens[1].kind != ConfigToken::Kind::Text)
            continue;
        if (tokens[0].text == "floorPattern") {
            current = toLower(tokens[1].text);
        } else if (toLower(tokens[0].text) == "surfacetype" && !current.empty()) {
            out[current] = tokens[1].text;
        }
    }
    return out;
}

// Eight hex digits at most fit 32 bits, so std::stoul on such a name cannot throw and the cast
// after it loses nothing.
bool isHexName(const std::string& name) {
    return !name.empty() && name.size() <= 8 &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

FloorSurfaces::FloorSurfaces(const Lot& lot, const ResourceIndex& index, const fs::path& dataFolder) : lot_(lot) {
    const std::map<std::string, std::string> byName = readPatternText(dataFolder / "Catalog" / "Scripts" / "floorPatterns.txt");

    std::map<uint32_t, std::string> byGuid;
    for (const ResourceRef& ref : index.entriesOfType(kFloorXmlType)) {
        try {
            const std::vector<uint8_t> bytes = index.readEntry(ref);
            const PropertySet set = readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            const auto guid = set.find("guid");
            const auto surface = set.find("surfacetype");
            if (guid == set.end() || surface == set.end() || surface->second.empty()) continue;
            byGuid[parseStoulU32(guid->second)] = surface->second;
        } catch (const std::exception& error) {
            reportOnce("floor sounds", std::to_string(ref.entry->instance), error.what());
        }
    }

    for (const auto& [pattern, name] : lot_.floorPatternNames) {
        // The text file wins over the floor resources. A name it lacks is taken as a hex guid when
        // it can be one: "1A2B" looks up guid 6699.
        if (const auto it = byName.find(toLower(name)); it != byName.end()) {
            surfaceByPattern_[pattern] = it->second;
        } else if (isHexName(name)) {
            if (const auto g = byGuid.find(static_cast<uint32_t>(std::stoul(name, nullptr, 16))); g != byGuid.end())
                surfaceByPattern_[pattern] = g->second;
        }
    }

    const uint64_t width = lot_.width, height = lot_.height;
    water_.assign(width * height, 0);
    for (const LotPool& pool : lot_.pools) {
        if (!std::isfinite(pool.x) || !std::isfinite(pool.y)) continue;
        // Only the part of a pool inside the lot is visited, whatever size it claims.
        const double x0 = std::max(0.0, std::floor(static_cast<double>(pool.x)));
        const double y0 = std::max(0.0, std::floor(static_cast<double>(pool.y)));
        // The rectangle is cut to the lot: a pool at x -2.5 with sizeX 4 spans tiles -3 to 0, so
        // x0 is 0, x1 is 1 and only column 0 is marked.
        const double x1 = std::min(static_cast<double>(width), std::floor(static_cast<double>(pool.x)) + pool.sizeX);
        const double y1 = std::min(static_cast<double>(height), std::floor(static_cast<double>(pool.y)) + pool.sizeY);
        for (auto x = static_cast<uint64_t>(x0); static_cast<double>(x) < x1; ++x)
            for (auto y = static_cast<uint64_t>(y0); static_cast<double>(y) < y1; ++y) water_[y * width + x] = 1;
    }
    // Besides the pools, a tile counts as water when the water stands more than 0.01 above the
    // level 0 ground at one or more of its corners.
    for (uint32_t y = 0; y < lot_.height; ++y) {
        for (uint32_t x = 0; x < lot_.width; ++x) {
            uint8_t& tile = water_[uint64_t{y} * width + x];
            if (tile) continue;
            const int cx = static_cast<int>(x), cy = static_cast<int>(y);
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                if (lot_.waterLevel(cx + dx, cy + dy) > lot_.elevation(0, cx + dx, cy + dy) + 0.01f) {
                    tile = 1;
                    break;
                }
            }
        }
    }
    waterTiles_ = static_cast<uint64_t>(std::count(water_.begin(), water_.end(), uint8_t{1}));
}

// Returns 0 both for no floor and for a level, tile or quarter out of range, so callers can probe
// without checking first. The range tests must precede the casts to uint32_t, which would turn a
// negative coordinate into a huge one.
uint16_t FloorSurfaces::floorQuarter(int level, int64_t x, int64_t y, int quarter) const {
    if (lot_.floorQuarters.empty() || quarter < 0 || quarter > 3) return 0;
    if (level < lot_.firstLevel || level > lot_.firstLevel + lot_.levelCount - 1) return 0;
    if (x < 0 || y < 0 || x >= lot_.width || y >= lot_.height) return 0;
    return lot_.tileQuarters(level, static_cast<uint32_t>(x), static_cast<uint32_t>(y))[quarter];
}

std::string FloorSurfaces::surfaceAt(int level, float x, float y) const {
    // Written as a negated test so that NaN coordinates also get the default.
    if (!(x >= 0 && y >= 0 && x < static_cast<float>(lot_.width) && y < static_cast<float>(lot_.height)))
        return defaultSurface_;
    level = std::min(level, lot_.firstLevel + lot_.levelCount - 1);
    if (level < lot_.firstLevel) return defaultSurface_;
    const auto tx = static_cast<int64_t>(x), ty = static_cast<int64_t>(y);
    const float cx = (x - std::floor(x)) - 0.5f, cy = (y - std::floor(y)) - 0.5f;
    // The diagonals cut the tile into four quarters: 0 towards low x, 1 high y, 2 high x, 3 low y.
    // At (4.9, 7.4) the offsets from the centre are 0.4 and -0.1, so the quarter is 2.
    const int quarter = std::fabs(cx) > std::fabs(cy) ? (cx >= 0 ? 2 : 0) : (cy > 0 ? 1 : 3);
    for (;;) {
        uint16_t pattern = floorQuarter(level, tx, ty, quarter);
        if (pattern == 0)
            for (int q = 0; q < 4; ++q)
                if (const uint16_t p = floorQuarter(level, tx, ty, q)) pattern = p;
        // A floor whose pattern has no known surface gives an empty string and ends the search;
        // neither the level below nor the default is used.
        if (pattern != 0) {
            const auto it = surfaceByPattern_.find(pattern);
            return it == surfaceByPattern_.end() ? std::string() : it->second;
        }
        // The descent stops at level 0, so a point at ground level or above never takes its
        // surface from a level below 0.
        if (level < 1 || level - 1 < lot_.firstLevel) return defaultSurface_;
        --level;
    }
}

int64_t FloorSurfaces::radiusTiles(float radius) const {
    if (!std::isfinite(radius)) return 0;
    const double limit = 2.0 * std::max(lot_.width, lot_.height);
    // Capping at twice the longer side bounds the loops: on a 64 by 40 lot a radius of 1000 gives
    // 128, while 3.2 gives 4. A radius of -1 or less gives -1, which leaves the loops empty.
    return static_cast<int64_t>(std::clamp(std::ceil(static_cast<double>(radius)), -1.0, limit));
}

bool FloorSurfaces::isWater(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < lot_.width && y < lot_.height && water_[static_cast<uint64_t>(y) * lot_.width + static_cast<uint64_t>(x)];
}

namespace {
// Whether a point is a tile coordinate a query can work with.
bool usablePoint(float x, float y) { return std::fabs(x) < 1e9f && std::fabs(y) < 1e9f; }
}  // namespace

bool FloorSurfaces::waterNear(float x, float y, float radius) const {
    if (waterTiles_ == 0 || !usablePoint(x, y)) return false;
    const int64_t r = radiusTiles(radius);
    const double r2 = std::isfinite(radius) ? static_cast<double>(radius) * radius : 0.0;
    const auto bx = static_cast<int64_t>(std::floor(x)), by = static_cast<int64_t>(std::floor(y));
    for (int64_t i = -r; i <= r; ++i)
        for (int64_t j = -r; j <= r; ++j)
            if (static_cast<double>(i * i + j * j) <= r2 && isWater(bx + j, by + i)) return true;
    return false;
}

float FloorSurfaces::openFraction(float x, float y, float radius) const {
    const int64_t r = radiusTiles(radius);
    if (lot_.floorQuarters.empty() || r < 0 || !usablePoint(x, y)) return 1.0f;
    const double r2 = std::isfinite(radius) ? static_cast<double>(radius) * radius : 0.0;
    const auto bx = static_cast<int64_t>(x), by = static_cast<int64_t>(y);
    uint64_t open = 0, total = 0;
    for (int64_t i = -r; i <= r; ++i) {
        for (int64_t j = -r; j <= r; ++j) {
            if (static_cast<double>(i * i + j * j) > r2) continue;
            const int64_t tx = bx + j, ty = by + i;
            // A tile off the lot adds one open unit, a tile on it four quarters. Radius 1 around a
            // corner tile, with it and its two neighbours fully floored, gives 2 open of 14, about
            // 0.14.
            if (tx < 0 || ty < 0 || tx >= lot_.width || ty >= lot_.height) {
                ++open;
                ++total;
                continue;
            }
            total += 4;
            for (int q = 0; q < 4; ++q)
                if (floorQuarter(0, tx, ty, q) == 0 && floorQuarter(1, tx, ty, q) == 0) ++open;
        }
    }
    return total == 0 ? 1.0f : static_cast<float>(open) / static_cast<float>(total);
}

bool FloorSurfaces::hasFloorAt(int level, float x, float y) const {
    if (!usablePoint(x, y)) return false;
    const auto tx = static_cast<int64_t>(x), ty = static_cast<int64_t>(y);
    for (int q = 0; q < 4; ++q)
        if (floorQuarter(level, tx, ty, q) != 0) return true;
    return false;
}

std::string FloorSurfaces::shoeTypeOf(const ResourceIndex& index, const std::vector<ResourceKey>& outfitParts,
                                      const SoundLibrary& library) {
    for (ResourceKey key : outfitParts) {
        // key is a copy, so the caller's keys keep their type; the rest of the key is looked up
        // under the property set type.
        key.type = kOutfitPropertiesType;
        try {
            const auto bytes = index.load(key);
            if (!bytes) continue;
            const PropertySet set = readPropertySet(*bytes);
            const auto shoe = set.find("shoe");
            if (shoe == set.end()) continue;
            // textToInt gives 0 for text that is no number, so such a part is passed over and the
            // next one tried.
            if (const int value = textToInt(shoe->second); value > 0) return library.shoeTypeName(value);
        } catch (const std::exception& error) {
            reportOnce("shoe sound", std::to_string(key.instance), error.what());
        }
    }
    return {};
}

}  // namespace qvt
