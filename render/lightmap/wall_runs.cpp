/*
 * Lights the walls by grouping wall charts into segments, chaining segments into straight runs,
 * and working on coarse light samples, two halves by six rows per segment, in byte units. Samples
 * start at the ambient, take direct light along the run and light from the floor grids, and then
 * exchange light within segments, along runs and between storeys. The finished samples are
 * gathered into bordered blocks, optionally faded at corners, and interpolated into the chart
 * images. The steps must keep this order, since the later ones read what the earlier ones left in
 * the shared segments and runs.
 */
#include "render/lightmap/wall_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "render/lightmap/light_map_numbers.h"

namespace qvt {
namespace {

using lightmap_numbers::byteOf;
using lightmap_numbers::floorToInt;

struct Vec2 {
    float x = 0, y = 0;
};
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float length(Vec2 a) { return std::sqrt(dot(a, a)); }
Vec2 normalized(Vec2 a) {
    const float l = length(a);
    return l > 0 ? a * (1 / l) : Vec2{};
}
// The face normal of a segment running along d.
Vec2 faceNormal(Vec2 d) { return {d.y, -d.x}; }

using Rgb = std::array<int32_t, 3>;

// One face of a wall piece, directed from a to b so that its face normal points the way the
// chart's normal does. Charts with the same level and end points share one segment.
struct Segment {
    Vec2 a, b;
    int32_t level = 0;
    uint16_t room = 0;
    float bottom = 0;
    int run = -1;
    int position = 0;
    // Segments of the next storeys on the same line, -1 where there is none or a floor lies
    // between.
    int above = -1, below = -1;
    int32_t samples[2][6][3]{};  // half, row (0 the top), channel
    // Rows 1 to 6 of columns 1 and 2 repeat the own samples; the outer rows and columns hold the
    // neighbours', so drawChart can interpolate over the edges without following links.
    int32_t block[8][4][3]{};    // row, column, channel
};

// A straight chain of segments of one level and room, ordered along direction. The code that maps
// positions to halves takes its segments as equally long.
struct Run {
    std::vector<int> segments;
    Vec2 direction;
    bool diagonal = false;
    // Set when a light is in front of the run or of one linked below it; picks the floor
    // contribution and decides which corners fade.
    bool lit = false;
    int32_t level = 0;
    uint16_t room = 0;
    // Runs that meet this one at an inner corner, -1 for none. The two are set separately: nextRun
    // takes the first match, previousRun keeps the first run that claimed it.
    int previousRun = -1, nextRun = -1;
};

// A point in eighths of a tile, to the nearest.
int32_t eighths(float v) { return floorToInt(std::nearbyint(v * 8)); }
// Halves away from zero, saturated.
int32_t roundedTile(float v) { return floorToInt(std::round(v)); }

using SegmentKey = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>;
using PointKey = std::tuple<int32_t, int32_t, int32_t>;

Rgb bytesOf(const simd_float3& c) { return {byteOf(c.x), byteOf(c.y), byteOf(c.z)}; }

// Holds the caller's layout, lights, settings and grids by reference, so they must outlive it.
class WallLight {
public:
    WallLight(const LotLightMapLayout& layout, const std::vector<DiffusionLight>& lights,
              const LightGridSettings& settings, const std::vector<LevelLightGrid>& grids)
        : layout_(layout), lights_(lights), settings_(settings), grids_(grids) {
        straight_ = lightQ12(settings.wallThreshold);
        diagonal_ = lightQ12(settings.wallThreshold * 1.4f);
    }

    // Returns one RGB image per chart in chart order, or an empty list when draw is false.
    // perChartLight may be null; when given it gets an entry per chart, and charts without a
    // segment keep zero.
    std::vector<std::vector<uint8_t>> run(std::vector<simd_float3>* perChartLight, bool draw = true) {
        buildWallRuns();
        for (Run& r : runs_) {
            // Ambient must be in place before the lights, because a light raises rows 1 to 4 only
            // where it is brighter than what is there.
            const Rgb ambient = bytesOf(r.room != 0 ? settings_.insideWallAmbient : settings_.outsideWallAmbient);
            for (const int s : r.segments)
                for (auto& half : segments_[static_cast<size_t>(s)].samples)
                    for (auto& row : half)
                        for (int c = 0; c < 3; ++c) row[c] = ambient[static_cast<size_t>(c)];
            r.lit = false;
        }
        std::set<int> spread;
        for (const DiffusionLight& light : lights_) {
            for (size_t r = 0; r < runs_.size(); ++r) {
                if (!lightRun(static_cast<int>(r), light)) continue;
                markLitUpwards(static_cast<int>(r));
                spread.insert(static_cast<int>(r));
            }
        }
        // Has to follow all lights, as the share of floor light depends on lit.
        floorToWall(spread);
        for (const int r : spread) {
            for (int32_t pass = 0; pass < settings_.propagationSteps; ++pass) {
                // Each traversal needs fresh marks. The downward calls skip the starting run's own
                // exchange, which the upward ones have just done.
                std::vector<char> visited(runs_.size(), 0);
                bool changed = spreadInside(r, true, true, visited);
                visited.assign(runs_.size(), 0);
                changed |= spreadInside(r, false, false, visited);
                visited.assign(runs_.size(), 0);
                changed |= spreadAcross(r, true, true, visited);
                visited.assign(runs_.size(), 0);
                changed |= spreadAcross(r, false, false, visited);
                if (!changed) break;
            }
        }
        // Blocks copy the neighbours' samples, so all spreading must be over. Fading then changes
        // blocks alone and leaves the samples behind perChartLight as they were.
        for (const Run& r : runs_)
            for (size_t p = 0; p < r.segments.size(); ++p) gatherBlock(r, p);
        if (settings_.fadeRunEnds) fadeRunEnds();

        std::vector<std::vector<uint8_t>> images;
        if (draw) {
            images.reserve(layout_.charts.size());
            for (size_t c = 0; c < layout_.charts.size(); ++c) images.push_back(drawChart(c));
        }
        if (perChartLight) {
            perChartLight->assign(layout_.charts.size(), simd_float3{});
            for (size_t c = 0; c < layout_.charts.size(); ++c) {
                const int s = chartSegment_[c];
                if (s < 0) continue;
                const Segment& segment = segments_[static_cast<size_t>(s)];
                // The second half's fourth row from the top stands for the whole chart; outdoors
                // the ambient is taken off so that the added light remains.
                const int32_t* v = segment.samples[1][3];
                simd_float3 colour{static_cast<float>(v[0]) / 255, static_cast<float>(v[1]) / 255,
                                   static_cast<float>(v[2]) / 255};
                if (runs_[static_cast<size_t>(segment.run)].room == 0) {
                    colour.x -= settings_.outsideWallAmbient.x;
                    colour.y -= settings_.outsideWallAmbient.y;
                    colour.z -= settings_.outsideWallAmbient.z;
                }
                (*perChartLight)[c] = colour;
            }
        }
        return images;
    }

private:
    const LotLightMapLayout& layout_;
    const std::vector<DiffusionLight>& lights_;
    const LightGridSettings& settings_;
    const std::vector<LevelLightGrid>& grids_;
    int32_t straight_ = 0, diagonal_ = 0;
    std::vector<int> chartSegment_;
    std::vector<Segment> segments_;
    std::vector<Run> runs_;
    // Direction is part of the key: the two faces of a wall swap their ends and so stay separate
    // segments.
    std::map<SegmentKey, int> segmentByKey_;
    // starts_ files a segment under its first point, ends_ under both, so that ends_ finds
    // whatever touches a corner.
    std::multimap<PointKey, int> starts_, ends_;

    // Rounding to eighths of a tile lets end points with small float differences match: 2.99 and
    // 3.01 both give 24.
    static SegmentKey keyOf(int32_t level, Vec2 a, Vec2 b) {
        return {level, eighths(a.x), eighths(a.y), eighths(b.x), eighths(b.y)};
    }
    static PointKey pointKey(Vec2 p, int32_t level) { return {eighths(p.x), eighths(p.y), level}; }
    Vec2 directionOf(const Segment& s) const { return normalized(s.b - s.a); }

    void buildWallRuns() {
        std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>> lines;
        for (const LightMapWallLine& l : layout_.wallLines) {
            lines.insert({l.level, l.x0, l.y0, l.x1, l.y1});
            lines.insert({l.level, l.x1, l.y1, l.x0, l.y0});
        }
        chartSegment_.assign(layout_.charts.size(), -1);
        for (size_t c = 0; c < layout_.charts.size(); ++c) {
            const LightMapChart& chart = layout_.charts[c];
            Vec2 a{chart.x0, chart.y0}, b{chart.x1, chart.y1};
            // A chart whose end points coincide takes its segment from origin, direction and
            // width, and skips the wall line check; any other chart must lie on a wall line of its
            // level or gets no segment.
            if (std::fabs(a.x - b.x) <= 0.01f && std::fabs(a.y - b.y) <= 0.01f) {
                a = {chart.originX, chart.originY};
                b = a + Vec2{chart.directionX, chart.directionY} * chart.width;
            } else if (!lines.count({chart.level, roundedTile(a.x), roundedTile(a.y), roundedTile(b.x), roundedTile(b.y)})) {
                continue;
            }
            const Vec2 d = normalized(b - a);
            // Orients the segment so its face normal agrees with the chart's: for d = (1, 0) and a
            // chart normal of (0, 1) the sum is -1, the ends swap, and the face normal of (-1, 0)
            // is (0, 1).
            if (d.y * chart.normalX - d.x * chart.normalY < 0) std::swap(a, b);
            const SegmentKey key = keyOf(chart.level, a, b);
            auto [it, added] = segmentByKey_.try_emplace(key, static_cast<int>(segments_.size()));
            if (added) {
                Segment s;
                s.a = a;
                s.b = b;
                s.level = chart.level;
                // Outdoor rooms all become 0, which lets their segments join into one run and
                // selects the outdoor ambient.
                s.room = layout_.isOutsideRoom(chart.level, chart.room) ? 0 : chart.room;
                s.bottom = chart.bottom;
                segments_.push_back(s);
                starts_.insert({pointKey(a, s.level), it->second});
                ends_.insert({pointKey(a, s.level), it->second});
                ends_.insert({pointKey(b, s.level), it->second});
            }
            Segment& s = segments_[static_cast<size_t>(it->second)];
            s.bottom = std::min(s.bottom, chart.bottom);
            chartSegment_[c] = it->second;
        }

        const size_t n = segments_.size();
        std::vector<int> successor(n, -1), predecessor(n, -1);
        for (size_t i = 0; i < n; ++i) {
            const Segment& s = segments_[i];
            const Vec2 d = directionOf(s);
            // A wall at the far end that leaves towards the face side makes an inner corner, and
            // the run stops there even if a parallel segment follows. With d = (1, 0) the face
            // side is -y, so a wall going from b to lower y gives a positive value.
            bool turns = false;
            const auto [first, last] = ends_.equal_range(pointKey(s.b, s.level));
            for (auto it = first; it != last && !turns; ++it) {
                const Segment& t = segments_[static_cast<size_t>(it->second)];
                const bool atA = std::fabs(t.a.x - s.b.x) <= 0.01f && std::fabs(t.a.y - s.b.y) <= 0.01f;
                const Vec2 o = atA ? t.b : t.a;
                turns = d.y * (o.x - s.b.x) - d.x * (o.y - s.b.y) > 0.01f;
            }
            if (turns) continue;
            const auto [from, to] = starts_.equal_range(pointKey(s.b, s.level));
            for (auto it = from; it != to; ++it) {
                const int j = it->second;
                if (static_cast<size_t>(j) == i) continue;
                const Segment& t = segments_[static_cast<size_t>(j)];
                // Taking only segments that have no predecessor keeps the chains free of branches
                // and merges.
                if (t.room != s.room || dot(d, directionOf(t)) <= 0.999f || predecessor[static_cast<size_t>(j)] >= 0)
                    continue;
                successor[i] = j;
                predecessor[static_cast<size_t>(j)] = static_cast<int>(i);
                break;
            }
        }

        // A run from the segment along its successors, up to one that has a run.
        const auto startRun = [&](size_t first) {
            Run r;
            const int index = static_cast<int>(runs_.size());
            for (int s = static_cast<int>(first); s >= 0 && segments_[static_cast<size_t>(s)].run < 0;
                 s = successor[static_cast<size_t>(s)]) {
                segments_[static_cast<size_t>(s)].run = index;
                segments_[static_cast<size_t>(s)].position = static_cast<int>(r.segments.size());
                r.segments.push_back(s);
            }
            const Segment& head = segments_[first];
            r.direction = directionOf(head);
            r.diagonal = std::fabs(r.direction.x) > 0.1f && std::fabs(r.direction.y) > 0.1f;
            r.level = head.level;
            r.room = head.room;
            runs_.push_back(std::move(r));
        };
        // Chain heads go first so a run begins at its true start; the second loop picks up
        // segments left over in closed chains, where each has a predecessor.
        for (size_t i = 0; i < n; ++i)
            if (segments_[i].run < 0 && predecessor[i] < 0) startRun(i);
        for (size_t i = 0; i < n; ++i)
            if (segments_[i].run < 0) startRun(i);

        std::multimap<PointKey, int> runStarts;
        for (size_t r = 0; r < runs_.size(); ++r) {
            const Segment& head = segments_[static_cast<size_t>(runs_[r].segments.front())];
            runStarts.insert({pointKey(head.a, head.level), static_cast<int>(r)});
        }
        // Looks for a run of the same room that starts where this one ends and heads along its
        // face normal: after direction (1, 0) that is one running (0, -1).
        for (size_t j = 0; j < runs_.size(); ++j) {
            Run& run = runs_[j];
            const Segment& tail = segments_[static_cast<size_t>(run.segments.back())];
            const Vec2 normal = faceNormal(run.direction);
            const auto [from, to] = runStarts.equal_range(pointKey(tail.b, tail.level));
            for (auto it = from; it != to; ++it) {
                Run& other = runs_[static_cast<size_t>(it->second)];
                if (static_cast<size_t>(it->second) == j || other.room != run.room ||
                    dot(other.direction, normal) <= 0.99f)
                    continue;
                run.nextRun = it->second;
                if (other.previousRun < 0) other.previousRun = static_cast<int>(j);
                break;
            }
        }

        // Storeys connect where the same wall line exists on the next level and no floor lies a
        // quarter tile in front of the segment's middle. A link upwards asks for the floor of the
        // level above, one downwards for the segment's own.
        for (Segment& s : segments_) {
            const Vec2 d = directionOf(s);
            const Vec2 p = (s.a + s.b) * 0.5f + faceNormal(d) * 0.25f;
            if (const auto up = segmentByKey_.find(keyOf(s.level + 1, s.a, s.b));
                up != segmentByKey_.end() && !layout_.hasFloorOrGround(s.level + 1, p.x, p.y))
                s.above = up->second;
            if (const auto down = segmentByKey_.find(keyOf(s.level - 1, s.a, s.b));
                down != segmentByKey_.end() && !layout_.hasFloorOrGround(s.level, p.x, p.y))
                s.below = down->second;
        }
    }

    Segment& segmentOf(const Run& r, size_t position) { return segments_[static_cast<size_t>(r.segments[position])]; }

    // Goes upwards from a lit run over storey links. lightRun never accepts a run above the
    // light's level, so such runs get their flag here. A run can be queued several times; seen
    // lets it through once.
    void markLitUpwards(int r) {
        std::vector<int> todo{r};
        std::vector<char> seen(runs_.size(), 0);
        while (!todo.empty()) {
            const int current = todo.back();
            todo.pop_back();
            if (seen[static_cast<size_t>(current)]) continue;
            seen[static_cast<size_t>(current)] = 1;
            runs_[static_cast<size_t>(current)].lit = true;
            for (const int s : runs_[static_cast<size_t>(current)].segments)
                if (const int above = segments_[static_cast<size_t>(s)].above; above >= 0)
                    todo.push_back(segments_[static_cast<size_t>(above)].run);
        }
    }

    // Adds one light to one run and returns whether the light counts for it: same room, level not
    // below the run's, no floor between, and in front of the face. True doesn't mean that a sample
    // was raised.
    bool lightRun(int runIndex, const DiffusionLight& light) {
        Run& run = runs_[static_cast<size_t>(runIndex)];
        if (light.level < run.level || light.room != run.room) return false;
        const Vec2 p{(light.minX + light.maxX) * 0.5f, (light.minY + light.maxY) * 0.5f};
        float strength = light.wallIntensityScale;
        for (int32_t l = light.level; l > run.level; --l) {
            // Each open storey costs one interfloorFalloff: a light on level 2 reaches level 0
            // only if levels 2 and 1 have no floor at its centre, with its strength times (1 -
            // interfloorFalloff) squared.
            if (layout_.hasFloorOrGround(l, p.x, p.y)) return false;
            strength *= 1 - light.interfloorFalloff;
        }
        const Segment& first = segmentOf(run, 0);
        const Vec2 s0 = first.a, d = run.direction;
        const int count = static_cast<int>(run.segments.size());
        // Length in tiles, with one tile or one tile diagonal per segment: three diagonal segments
        // give about 4.24.
        const float w = static_cast<float>(count) * (run.diagonal ? 1.4142135f : 1.0f);
        const Vec2 rel = p - s0;
        const float t = dot(rel, d) / w;
        const float side = dot(rel, faceNormal(d));
        const float sign = side > 0 ? 1.0f : side < 0 ? -1.0f : 0.0f;
        float distance;
        Vec2 nearest;
        int half;
        if (t < 0) {
            distance = length(rel) * sign;
            nearest = s0;
            half = 0;
        } else if (t >= 1) {
            nearest = s0 + d * w;
            distance = length(p - nearest) * sign;
            half = 2 * count - 1;
        } else {
            distance = side;
            nearest = s0 + d * (t * w);
            // Nearest half of a segment: with three segments, t = 0.5 gives 3, the second half of
            // the middle one.
            half = std::clamp(floorToInt(2 * static_cast<float>(count) * t), 0, 2 * count - 1);
        }
        // Written as a negation so NaN is rejected too, along with a light on the wall line or
        // behind it.
        if (!(distance > 0)) return false;

        float intensity = 1, g = 0;
        if (light.isDirectional && distance > 0.0001f) {
            // Cosine between the light's aim and the way to the nearest point. Straight ahead, c =
            // 1, intensity is 0.5 and the distance counts half; straight behind, c = -1, it is 2
            // and the distance counts double.
            const float c = dot({std::cos(light.directionAngle), std::sin(light.directionAngle)}, nearest - p) / distance;
            const float r = std::clamp(light.directionalFalloff, 0.0f, 1.0f);
            intensity = (6 - 2 * c) / (6 + 2 * c);
            // With full directionalFalloff the strength is kept straight ahead and drops to 0
            // straight behind; with none it stays as it was.
            strength *= (c + 1) / 2 * r + (1 - r);
            g = std::max(c, 0.0f);
        }
        float step = settings_.wallThreshold * light.falloff;
        // One attenuation per half tile and at least one: a step of 0.25 at distance 2 with
        // intensity 1 gives e = 4 and a fade of 0.8^4, about 0.41.
        const float e = std::max(2 * intensity * distance, 1.0f);
        const float fade = std::pow(1 / (1 + step), e);
        const simd_float3 colour{light.colour.x * strength * fade, light.colour.y * strength * fade,
                                 light.colour.z * strength * fade};
        // A light aimed at the wall loses less along the run the further off it is: with g = 1, e
        // = 4 and a step of 0.25 the step becomes 0.125, while at e = 1 it doubles.
        if (light.isDirectional) step += g * (2 * step / e - step);
        spreadAlongRun(run, colour, std::max(step, 0.0f), half, false);
        spreadAlongRun(run, colour, std::max(step, 0.0f), half, true);
        return true;
    }

    // Walks from the given half to one end of the run, dimming the light at each half. The forward
    // walk starts one half later, already dimmed once, so that the two calls in lightRun don't
    // both handle the nearest half.
    void spreadAlongRun(const Run& run, const simd_float3& colour, float step, int half, bool forward) {
        const int32_t factor = lightQ12(run.diagonal ? step * 1.4f : step);
        Rgb q = bytesOf(colour);
        const auto attenuate = [&] {
            for (int32_t& v : q) v = attenuateLight(v, factor);
        };
        const int halves = 2 * static_cast<int>(run.segments.size());
        int h = half;
        if (forward) {
            ++h;
            attenuate();
        }
        for (; forward ? h < halves : h >= 0; forward ? ++h : --h) {
            Segment& s = segmentOf(run, static_cast<size_t>(h / 2));
            auto& samples = s.samples[h % 2];
            bool changed = false;
            for (int row = 1; row <= 4; ++row)
                for (int c = 0; c < 3; ++c)
                    if (q[static_cast<size_t>(c)] > samples[row][c]) {
                        samples[row][c] = q[static_cast<size_t>(c)];
                        changed = true;
                    }
            // Where nothing gets brighter, the light already there is at least as strong, and the
            // walk ends instead of testing the rest.
            if (!changed) break;
            attenuate();
            for (int c = 0; c < 3; ++c) samples[0][c] = samples[5][c] = q[static_cast<size_t>(c)];
        }
    }

    // Light of the floor tile at a point, or zero for a level without a grid, a tile without floor
    // or an absent layer. Points off the grid use its nearest edge tile.
    simd_float3 floorLightAt(int32_t level, Vec2 p) const {
        const int64_t index = int64_t{level} - layout_.firstLevel;
        if (index < 0 || static_cast<uint64_t>(index) >= grids_.size()) return {};
        const LevelLightGrid& grid = grids_[static_cast<size_t>(index)];
        if (grid.width <= 0 || grid.height <= 0) return {};
        const int tx = std::clamp(floorToInt(p.x), 0, grid.width - 1);
        const int ty = std::clamp(floorToInt(p.y), 0, grid.height - 1);
        const size_t tile = static_cast<size_t>(ty) * static_cast<size_t>(grid.width) + static_cast<size_t>(tx);
        if (!grid.tileHasFloor[tile]) return {};
        const float fx = p.x - static_cast<float>(tx) - 0.5f, fy = p.y - static_cast<float>(ty) - 0.5f;
        const int kind = grid.tileDiagonal[tile];
        // A tile split by a diagonal has two layers, and the side on which the point lies picks
        // one.
        const int layer = (kind == 1 && fx + fy >= 0) || (kind == 2 && fx <= fy) ? 1 : 0;
        // Two cells per tile each way: p.x = 3.7 gives tx = 3, fx = 0.2 and cell column 7.
        const LightCell* cell = grid.cellAt(2 * tx + (fx >= 0 ? 1 : 0), 2 * ty + (fy >= 0 ? 1 : 0));
        const LightCellLayer& l = cell->layers[layer];
        if (!l.present) return {};
        simd_float3 c = l.colour;
        if (l.outside) {
            c.x -= grid.outsideFloorAmbient.x;
            c.y -= grid.outsideFloorAmbient.y;
            c.z -= grid.outsideFloorAmbient.z;
        }
        // The doubling cancels against the 0.5 in floorToWall, leaving k as the whole factor.
        return {2 * c.x, 2 * c.y, 2 * c.z};
    }

    void floorToWall(std::set<int>& spread) {
        for (size_t r = 0; r < runs_.size(); ++r) {
            const Run& run = runs_[r];
            const float k = run.lit ? settings_.brightWallFloorContribution : settings_.darkWallFloorContribution;
            if (k == 0) continue;
            const Segment& first = segmentOf(run, 0);
            const float count = static_cast<float>(run.segments.size());
            const Vec2 offset = faceNormal(run.direction) * 0.125f;
            bool changed = false;
            for (size_t j = 0; j < run.segments.size(); ++j) {
                Segment& s = segmentOf(run, j);
                // With an open storey below there is no floor at the foot of this wall.
                if (s.below >= 0) continue;
                for (int h = 0; h < 2; ++h) {
                    // Middle of the half, counted from the run's start: j = 1 and h = 0 end up
                    // 1.25 segments along, then an eighth of a tile out from the wall.
                    const float t = std::clamp((2 * static_cast<float>(j) + static_cast<float>(h) + 0.5f) / (2 * count), 0.0f, 1.0f);
                    const Vec2 p = first.a + (first.b - first.a) * (count * t) + offset;
                    const simd_float3 light = floorLightAt(run.level, p);
                    const Rgb c = bytesOf({light.x * k * 0.5f, light.y * k * 0.5f, light.z * k * 0.5f});
                    for (auto& row : s.samples[h])
                        for (int ch = 0; ch < 3; ++ch)
                            if (row[ch] < c[static_cast<size_t>(ch)]) {
                                row[ch] = c[static_cast<size_t>(ch)];
                                changed = true;
                            }
                }
            }
            if (changed) spread.insert(static_cast<int>(r));
        }
    }

    // Raises own to the attenuated other and tells whether it changed. A sample never falls here,
    // so repeated passes settle.
    bool raise(int32_t& own, int32_t other, int32_t factor) {
        const int32_t v = attenuateLight(other, factor);
        if (v <= own) return false;
        own = v;
        return true;
    }

    // Exchanges light among the samples of each segment, then recurses through the links in one
    // direction. Nothing crosses between segments here; that is spreadAcross's part. visited is
    // shared by the recursion, so a run is handled once although several segments may lead to it.
    bool spreadInside(int r, bool up, bool ownToo, std::vector<char>& visited) {
        visited[static_cast<size_t>(r)] = 1;
        // The eight neighbours in a circle, straight ones at even j and diagonal ones at odd j;
        // the choice of factor depends on that order.
        static constexpr int kHalfOffset[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        static constexpr int kRowOffset[8] = {0, -1, -1, -1, 0, 1, 1, 1};
        bool changed = false;
        const Run& run = runs_[static_cast<size_t>(r)];
        if (ownToo) {
            for (const int index : run.segments) {
                Segment& s = segments_[static_cast<size_t>(index)];
                for (int i = 0; i < 2; ++i) {
                    for (int j = 0; j < 8; ++j) {
                        const int other = i + kHalfOffset[j];
                        if (other < 0 || other > 1) continue;
                        const int32_t factor = (j & 1) ? diagonal_ : straight_;
                        for (int row = 0; row < 6; ++row) {
                            const int from = row + kRowOffset[j];
                            if (from < 0 || from > 5) continue;
                            for (int c = 0; c < 3; ++c) changed |= raise(s.samples[i][row][c], s.samples[other][from][c], factor);
                        }
                    }
                }
            }
        }
        for (const int index : run.segments) {
            const int link = up ? segments_[static_cast<size_t>(index)].above : segments_[static_cast<size_t>(index)].below;
            if (link < 0) continue;
            const int linkedRun = segments_[static_cast<size_t>(link)].run;
            if (visited[static_cast<size_t>(linkedRun)]) continue;
            changed |= spreadInside(linkedRun, up, true, visited);
        }
        return changed;
    }

    // Rows i of `into` from rows i - 1, i, i + 1 of `from`.
    bool pullHalf(int32_t (&into)[6][3], const int32_t (&from)[6][3]) {
        bool changed = false;
        for (int row = 0; row < 6; ++row) {
            for (int c = 0; c < 3; ++c) {
                if (row > 0) changed |= raise(into[row][c], from[row - 1][c], diagonal_);
                if (row < 5) changed |= raise(into[row][c], from[row + 1][c], diagonal_);
                changed |= raise(into[row][c], from[row][c], straight_);
            }
        }
        return changed;
    }

    // Moves light between neighbouring segments of the run and then over the storey links, where
    // it goes both ways whichever direction is walked. The links are followed in a second loop,
    // after the whole run has made its exchanges.
    bool spreadAcross(int r, bool up, bool alongToo, std::vector<char>& visited) {
        visited[static_cast<size_t>(r)] = 1;
        bool changed = false;
        const Run& run = runs_[static_cast<size_t>(r)];
        const size_t n = run.segments.size();
        // A run of one segment has neither p - 1 nor p + 1 to read.
        if (alongToo && n >= 2) {
            const auto exchange = [&](size_t p, bool previous, bool next) {
                Segment& s = segmentOf(run, p);
                if (previous) changed |= pullHalf(s.samples[0], segmentOf(run, p - 1).samples[1]);
                if (next) changed |= pullHalf(s.samples[1], segmentOf(run, p + 1).samples[0]);
            };
            exchange(0, false, true);
            exchange(n - 1, true, false);
            for (size_t p = 1; p + 1 < n; ++p) exchange(p, true, true);
        }
        for (const int index : run.segments) {
            Segment& s = segments_[static_cast<size_t>(index)];
            const int link = up ? s.above : s.below;
            if (link < 0) continue;
            Segment& o = segments_[static_cast<size_t>(link)];
            const int ownRow = up ? 0 : 5, otherRow = up ? 5 : 0;
            for (int h = 0; h < 2; ++h) {
                for (int c = 0; c < 3; ++c) {
                    changed |= raise(s.samples[h][ownRow][c], o.samples[h][otherRow][c], straight_);
                    changed |= raise(o.samples[h][otherRow][c], s.samples[h][ownRow][c], straight_);
                }
            }
        }
        for (const int index : run.segments) {
            const Segment& s = segments_[static_cast<size_t>(index)];
            const int link = up ? s.above : s.below;
            if (link < 0) continue;
            const int linkedRun = segments_[static_cast<size_t>(link)].run;
            if (visited[static_cast<size_t>(linkedRun)]) continue;
            changed |= spreadAcross(linkedRun, up, true, visited);
        }
        return changed;
    }

    // The segment before or after s in its run, or null.
    const Segment* neighbourInRun(const Segment* s, int offset) const {
        if (!s) return nullptr;
        const Run& run = runs_[static_cast<size_t>(s->run)];
        const int p = s->position + offset;
        if (p < 0 || static_cast<size_t>(p) >= run.segments.size()) return nullptr;
        return &segments_[static_cast<size_t>(run.segments[static_cast<size_t>(p)])];
    }
    // Null goes through, so a missing neighbour can be looked up further without a test.
    const Segment* linkOf(const Segment* s, bool up) const {
        if (!s) return nullptr;
        const int link = up ? s->above : s->below;
        return link >= 0 ? &segments_[static_cast<size_t>(link)] : nullptr;
    }

    void gatherBlock(const Run& run, size_t position) {
        Segment& s = segmentOf(run, position);
        const Segment* p = neighbourInRun(&s, -1);
        const Segment* n = neighbourInRun(&s, 1);
        const Segment* u = linkOf(&s, true);
        const Segment* l = linkOf(&s, false);
        // The diagonal neighbour is reached over the storey link if there is one, otherwise
        // through the neighbour in the run and its link.
        const Segment* uMinus = u ? neighbourInRun(u, -1) : linkOf(p, true);
        const Segment* uPlus = u ? neighbourInRun(u, 1) : linkOf(n, true);
        const Segment* lMinus = l ? neighbourInRun(l, -1) : linkOf(p, false);
        const Segment* lPlus = l ? neighbourInRun(l, 1) : linkOf(n, false);
        const auto copy = [](int32_t (&to)[3], const int32_t (&from)[3]) {
            for (int c = 0; c < 3; ++c) to[c] = from[c];
        };
        // Samples move down one row to leave room for the border. Where the run ends, the nearest
        // own half is repeated, which keeps the interpolation flat there.
        for (int row = 0; row < 6; ++row) {
            copy(s.block[row + 1][1], s.samples[0][row]);
            copy(s.block[row + 1][2], s.samples[1][row]);
            copy(s.block[row + 1][0], p ? p->samples[1][row] : s.samples[0][row]);
            copy(s.block[row + 1][3], n ? n->samples[0][row] : s.samples[1][row]);
        }
        // Reads rows 1 and 6 of the block, so the loop above must have filled them.
        for (int h = 0; h < 2; ++h) {
            if (u)
                copy(s.block[0][1 + h], u->samples[h][5]);
            else
                copy(s.block[0][1 + h], s.block[1][1 + h]);
            if (l)
                copy(s.block[7][1 + h], l->samples[h][0]);
            else
                copy(s.block[7][1 + h], s.block[6][1 + h]);
        }
        // The corners fall back in different orders: top left and bottom right try the storey link
        // before the neighbour in the run, top right and bottom left the other way round.
        copy(s.block[0][0], uMinus ? uMinus->samples[1][5] : u ? u->samples[0][5] : p ? p->samples[1][0] : s.samples[0][0]);
        copy(s.block[0][3], uPlus ? uPlus->samples[0][5] : n ? n->samples[0][0] : u ? u->samples[1][5] : s.samples[1][0]);
        copy(s.block[7][3], lPlus ? lPlus->samples[0][0] : l ? l->samples[1][0] : n ? n->samples[0][5] : s.samples[1][5]);
        copy(s.block[7][0], lMinus ? lMinus->samples[1][0] : p ? p->samples[1][5] : l ? l->samples[0][0] : s.samples[0][5]);
    }

    // Blends one block column towards the ambient by amount. Columns count four per segment, so
    // column 5 is column 1 of segment 1; a column outside the run is ignored.
    void fadeColumn(const Run& run, int column, float amount) {
        const int n = static_cast<int>(run.segments.size());
        if (column < 0 || column >= 4 * n) return;
        Segment& s = segmentOf(run, static_cast<size_t>(column / 4));
        const simd_float3 ambient = run.room != 0 ? settings_.insideWallAmbient : settings_.outsideWallAmbient;
        const Rgb a = bytesOf({ambient.x * amount, ambient.y * amount, ambient.z * amount});
        // m is (amount - 1) in units of 1/32768, so a cell becomes ambient * amount + cell * (1 -
        // amount). For 0.8 m is -6554, and a cell of 200 adds 41 to the scaled ambient, as the
        // shift rounds down.
        const int64_t m = static_cast<int64_t>(std::nearbyint((amount - 1) * 0.5f * 65536));
        for (auto& row : s.block) {
            int32_t(&cell)[3] = row[column % 4];
            for (int c = 0; c < 3; ++c)
                cell[c] = static_cast<int32_t>(std::clamp<int64_t>(a[static_cast<size_t>(c)] - ((m * cell[c]) >> 15), 0, 255));
        }
    }

    // Dims a lit run near an inner corner where it meets an unlit one, most strongly in the last
    // half; the unlit run is left as it is.
    void fadeRunEnds() {
        for (const Run& run : runs_) {
            if (!run.lit) continue;
            const int n = static_cast<int>(run.segments.size());
            if (run.previousRun >= 0 && !runs_[static_cast<size_t>(run.previousRun)].lit) {
                // Column 3 shows the next segment's first half and is left alone; column 4 is that
                // segment's copy of the half in column 2, so both fade alike and no seam appears.
                // With one segment, column 3 repeats column 2 and fades instead.
                fadeColumn(run, 0, 0.8f);
                fadeColumn(run, 1, 0.8f);
                fadeColumn(run, 2, 0.4f);
                fadeColumn(run, n == 1 ? 3 : 4, 0.4f);
            }
            if (run.nextRun >= 0 && !runs_[static_cast<size_t>(run.nextRun)].lit) {
                // The same mirrored: with three segments these are columns 11, 10, 9 and 7.
                fadeColumn(run, 4 * n - 1, 0.8f);
                fadeColumn(run, 4 * n - 2, 0.8f);
                fadeColumn(run, 4 * n - 3, 0.4f);
                fadeColumn(run, n == 1 ? 4 * n - 4 : 4 * n - 5, 0.4f);
            }
        }
    }

    std::vector<uint8_t> drawChart(size_t c) const {
        const LightMapChart& chart = layout_.charts[c];
        std::vector<uint8_t> image(static_cast<size_t>(chart.texelWidth) * chart.texelHeight * 3, 0);
        const int index = chartSegment_[c];
        if (index < 0) return image;
        const Segment& s = segments_[static_cast<size_t>(index)];
        const bool outdoor = runs_[static_cast<size_t>(s.run)].room == 0;
        // Outdoor images hold the light above the ambient, while indoor ones include the ambient.
        const simd_float3 amb = outdoor ? settings_.outsideWallAmbient : simd_float3{};
        const float len = length(s.b - s.a);
        const Vec2 along = normalized(s.b - s.a);
        const int32_t fade = lightQ12(settings_.wallThreshold * 0.4f);
        for (uint32_t j = 0; j < chart.texelHeight; ++j) {
            // Texels above the segment's bottom, which works out to 8 * (top - bottom) - j: a wall
            // 3 high gives 23 at j = 1 and 0 at j = 24.
            const float o = std::max((chart.top - (static_cast<float>(j) - 0.5f) / 8 - s.bottom) * 8 - 0.5f, 0.0f);
            float v = 0.5f;
            int64_t steps = 0;
            if (o <= 23) {
                // Maps that height to block rows: 0 gives 6.5, between the last sample row and the
                // lower border, and 23 gives 0.5, between the upper border and the first.
                v = 6.5f - 6 * o / 23;
            } else {
                // Higher up, the topmost value is used with one extra attenuation per texel beyond
                // 23; the cap bounds the number of steps.
                steps = std::lround(std::min(o - 23, 1e6f));
            }
            const int r0 = std::clamp(floorToInt(v), 0, 7), r1 = std::clamp(floorToInt(std::ceil(v)), 0, 7);
            const float wv = v - std::floor(v);
            for (uint32_t k = 0; k < chart.texelWidth; ++k) {
                const Vec2 at = Vec2{chart.originX, chart.originY} +
                                Vec2{chart.directionX, chart.directionY} * ((static_cast<float>(k) - 0.5f) / 8);
                // Measured along the segment, not the chart, since the two may run in opposite
                // directions.
                const float t = len > 0 ? dot(at - s.a, along) / len : 0.5f;
                // Block columns across the segment: t = 0.0625 gives 0.5, t = 0.5 gives 1.5 and t
                // = 0.9375 gives 2.5, each halfway between two columns.
                const float u = std::clamp((8 * t - 0.5f) * 2 / 7 + 0.5f, 0.5f, 2.5f);
                const int c0 = std::clamp(floorToInt(u), 0, 3), c1 = std::clamp(floorToInt(std::ceil(u)), 0, 3);
                const float wu = u - std::floor(u);
                const size_t texel = (static_cast<size_t>(j) * chart.texelWidth + k) * 3;
                const float ambient[3] = {amb.x, amb.y, amb.z};
                for (int ch = 0; ch < 3; ++ch) {
                    const float value = (static_cast<float>(s.block[r0][c0][ch]) * (1 - wu) * (1 - wv) +
                                         static_cast<float>(s.block[r0][c1][ch]) * wu * (1 - wv) +
                                         static_cast<float>(s.block[r1][c0][ch]) * (1 - wu) * wv +
                                         static_cast<float>(s.block[r1][c1][ch]) * wu * wv) /
                                        255;
                    int32_t byte = byteOf(settings_.wallTexelScale * (value - ambient[ch]));
                    for (int64_t i = 0; i < steps && byte > 0; ++i) byte = attenuateLight(byte, fade);
                    image[texel + static_cast<size_t>(ch)] = static_cast<uint8_t>(byte);
                }
            }
        }
        return image;
    }

};

}  // namespace

int32_t lightQ12(float x) {
    const float v = x > 0 ? x : 0.0f;  // NaN too: a factor is never divided by 0
    return static_cast<int32_t>(std::nearbyint(0.0625f / (v + 1) * 65536));
}

// Fixed point multiply with 12 fraction bits, rounded down: 200 with a factor of 3277 gives 160.
// The 64-bit product can't overflow.
int32_t attenuateLight(int32_t v, int32_t factor) {
    return static_cast<int32_t>(std::clamp<int64_t>((int64_t{v} * factor) >> 12, 0, 255));
}

std::vector<std::vector<uint8_t>> computeWallLight(const LotLightMapLayout& layout,
                                                   const std::vector<DiffusionLight>& lights,
                                                   const LightGridSettings& settings,
                                                   const std::vector<LevelLightGrid>& grids,
                                                   std::vector<simd_float3>* perChartLight) {
    WallLight wall(layout, lights, settings, grids);
    return wall.run(perChartLight);
}

// Runs the same calculation without drawing, so the result matches the light that computeWallLight
// hands out.
std::vector<simd_float3> computeWallChartLight(const LotLightMapLayout& layout, const std::vector<DiffusionLight>& lights,
                                               const LightGridSettings& settings,
                                               const std::vector<LevelLightGrid>& grids) {
    std::vector<simd_float3> light;
    WallLight wall(layout, lights, settings, grids);
    wall.run(&light, false);
    return light;
}

}  // namespace qvt
