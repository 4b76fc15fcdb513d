/*
 * Works out which rectangles of the lot an object covers. The model's footprint data or bounds are
 * read once per definition into a process-wide cache, in the model's own frame; each query then
 * picks the masks for the object's tile, turns them into rectangles, and rotates and moves them by
 * the placement of the object or its multi-tile lead. Snapping to the grid of eighths of a tile
 * comes last, since that grid belongs to the lot. Persons and objects without usable model data
 * get a plain square instead. The ceiling test uses the same model lookup with a cache of its own.
 */
#include "vm/footprint.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

#include "res/object_definition.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/model_source.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

using DefinitionKey = std::pair<uint32_t, uint16_t>;

// Process-wide, as the model data they come from: every VM of the run shares them.
std::map<DefinitionKey, std::shared_ptr<const ModelFootprints>>& footprintCache() {
    // A null value is a valid entry: it records a definition whose model could not be read, so
    // that it is not tried again.
    static std::map<DefinitionKey, std::shared_ptr<const ModelFootprints>> cache;
    return cache;
}

std::map<DefinitionKey, bool>& ceilingCache() {
    static std::map<DefinitionKey, bool> cache;
    return cache;
}

// OBJD field words by their byte offset in the resource.
uint16_t objdByte(const Object& object, size_t offset) {
    // Word 0 lies at byte 68, so offset 198 is word 65 and 218 is word 75. Offsets before the
    // words read as 0.
    return offset < 68 ? 0 : object.definitionWord((offset - 68) / 2);
}

// The model name the definition selects, through the library so that definitions of
// installed package groups are found too; "" when the table or entry is missing.
std::string modelNameOf(VM& vm, const Object& object) {
    const StringTable* table = vm.library.stringTable(object.group, 0x85);
    const size_t entry = object.definitionWord(objd_word::ModelName);
    if (!table || entry >= table->countForLanguage(1)) return {};
    return table->get(entry, 1);
}

// The object whose position and facing place the footprint, and its quarter turn.
struct Placement {
    // Points to an object owned elsewhere, so a Placement must not outlive it. c and s are the
    // cosine and sine of the turn, each -1, 0 or 1.
    const Object* reference;
    int c;
    int s;
};

// All tiles of a multi-tile object turn around their lead. A lead that is not found or has a
// negative coordinate is passed over, and the object then stands for itself.
Placement placementOf(const VM& vm, const Object& object) {
    const Object* reference = &object;
    const int16_t lead = object.data[data::MultiTileLead];
    if (lead != 0 && lead != object.id) {
        const Object* candidate = vm.objectById(lead);
        if (candidate && candidate->x >= 0 && candidate->y >= 0) reference = candidate;
    }
    // 90 - q * 90 degrees: only four orientations.
    static constexpr int kCos[4] = {0, 1, 0, -1};
    static constexpr int kSin[4] = {1, 0, -1, 0};
    // Facing counts eighths of a turn; the shift drops the odd step. Facing 2 gives quarter 1, so
    // c = 1 and s = 0 and nothing turns; facing 0 gives c = 0 and s = 1, which sends (u, v) to
    // (-v, u).
    const int quarter = (reference->data[data::Facing] >> 1) & 3;
    return {reference, kCos[quarter], kSin[quarter]};
}

FootprintRect rotate(const FootprintRect& r, const Placement& p) {
    const float c = static_cast<float>(p.c);
    const float s = static_cast<float>(p.s);
    // Starts inside out so that the first corner replaces every edge. All four corners are needed
    // because a turn can make an old maximum the new minimum.
    FootprintRect out{1e30f, 1e30f, -1e30f, -1e30f};
    for (const auto& [u, v] : {std::pair{r.minX, r.minY}, {r.maxX, r.minY}, {r.minX, r.maxY}, {r.maxX, r.maxY}}) {
        const float x = u * c - v * s + p.reference->x;
        const float y = u * s + v * c + p.reference->y;
        out.minX = std::min(out.minX, x);
        out.minY = std::min(out.minY, y);
        out.maxX = std::max(out.maxX, x);
        out.maxY = std::max(out.maxY, y);
    }
    return out;
}

// The object's tile within the model's frame, the key under which its mask is stored. An object
// that is its own reference gets (0, 0).
std::pair<int, int> tileOffsetOf(const Object& object, const Placement& p) {
    const Object& reference = *p.reference;
    if (&reference != &object && object.definition && reference.definition &&
        objdWordCount(*object.definition) >= 10 && objdWordCount(*reference.definition) >= 10) {
        const uint16_t own = object.definitionWord(objd_word::SubIndex);
        const uint16_t lead = reference.definitionWord(objd_word::SubIndex);
        // The high byte counts along x and the low byte against y: own 0x0100 with lead 0x0000
        // gives (1, 0), own 0x0001 gives (0, -1).
        return {(own >> 8) - (lead >> 8), (lead & 0xFF) - (own & 0xFF)};
    }
    const float dx = object.x - reference.x;
    const float dy = object.y - reference.y;
    const float c = static_cast<float>(p.c);
    const float s = static_cast<float>(p.s);
    // The inverse of the turn in rotate, bringing the distance on the lot back into the model's
    // frame; it must change together with rotate.
    return {static_cast<int>(std::lroundf(dx * c + dy * s)), static_cast<int>(std::lroundf(dy * c - dx * s))};
}

// Footprints are keyed by name, so number 3 looks for "3"; null when there is none.
const TileMasks* namedFootprint(const ModelFootprints& model, int number) {
    const auto it = model.footprints.find(std::to_string(number));
    return it == model.footprints.end() ? nullptr : &it->second;
}

}  // namespace

// The source has 16 rows of two bytes. Mask row r joins source rows 2r and 2r + 1, and a cell is
// set when any of its 2 by 2 bits is, so the reduction never loses covered ground.
CellMask reduceFootprintBitmap(std::span<const uint8_t, 32> bitmap) {
    auto halve = [](uint8_t a, uint8_t b) {
        const unsigned bits = a | b;
        unsigned out = 0;
        for (unsigned j = 0; j < 4; ++j) {
            // Each pair of bits becomes one: 0x01 and 0x08 join to binary 1001, whose two low
            // pairs are both non-zero, giving 0x3.
            if (bits >> (2 * j) & 3) out |= 1u << j;
        }
        return out;
    };
    CellMask mask{};
    for (size_t r = 0; r < 8; ++r) {
        const unsigned low = halve(bitmap[4 * r], bitmap[4 * r + 2]);
        const unsigned high = halve(bitmap[4 * r + 1], bitmap[4 * r + 3]);
        mask[r] = static_cast<uint8_t>(low | high << 4);
    }
    return mask;
}

std::optional<std::pair<int, int>> parseTileOffsetName(std::string_view name) {
    // "(%d,%d)": whitespace may precede each number; what follows the second is not read.
    size_t at = 0;
    auto number = [&](int& out) {
        while (at < name.size() && std::isspace(static_cast<unsigned char>(name[at]))) ++at;
        // from_chars refuses a plus sign, so it is skipped here, but only before a digit: "+-3"
        // still fails.
        if (at + 1 < name.size() && name[at] == '+' && std::isdigit(static_cast<unsigned char>(name[at + 1]))) ++at;
        const auto [end, error] = std::from_chars(name.data() + at, name.data() + name.size(), out);
        if (error != std::errc()) return false;
        at = static_cast<size_t>(end - name.data());
        return true;
    };
    int x = 0;
    int y = 0;
    if (name.empty() || name[0] != '(') return std::nullopt;
    at = 1;
    // The comma must follow the first number directly, so "(1 ,2)" is refused.
    if (!number(x) || at >= name.size() || name[at] != ',') return std::nullopt;
    ++at;
    if (!number(y)) return std::nullopt;
    return std::pair{x, y};
}

ModelFootprints readFootprintList(const DataListExtension& list) {
    ModelFootprints model;
    for (const DataListItem& item : list.items) {
        if (item.kind != DataListItem::array) continue;
        // The entry is made even if no child proves usable. Such a footprint has no tiles, and an
        // object using it covers nothing instead of falling back to the plain square. Arrays of
        // the same name are merged.
        TileMasks& masks = model.footprints[item.name];
        for (const DataListItem& child : item.children) {
            // The span below has a fixed length of 32, so other sizes must be dropped first.
            if (child.kind != DataListItem::binary || child.bytes.size() != 32) continue;
            const std::optional<std::pair<int, int>> offset = parseTileOffsetName(child.name);
            if (!offset) continue;
            masks[*offset] = reduceFootprintBitmap(std::span<const uint8_t, 32>(child.bytes.data(), 32));
        }
    }
    return model;
}

std::vector<FootprintRect> maskRects(const CellMask& mask, int tx, int ty) {
    std::vector<FootprintRect> rects;
    for (int r = 0; r < 8; ++r) {
        const unsigned row = mask[static_cast<size_t>(r)];
        for (int j = 0; j < 8;) {
            if (!(row >> j & 1)) {
                ++j;
                continue;
            }
            int k = j;
            while (k < 8 && (row >> k & 1)) ++k;
            // Tile centres lie on whole numbers, hence the half tile. The 0.01 inset keeps
            // rectangles of adjoining cells from overlapping. Cells 2 and 3 of row 0 at offset (0,
            // 0) give x from -0.24 to -0.01 and y from -0.49 to -0.385.
            rects.push_back({j / 8.0f + tx - 0.5f + 0.01f, r / 8.0f + ty - 0.5f + 0.01f, k / 8.0f + tx - 0.5f - 0.01f,
                             (r + 1) / 8.0f + ty - 0.5f - 0.01f});
            j = k;
        }
    }
    return rects;
}

FootprintRect snapToCells(const FootprintRect& rect) {
    const double margin = 0.01f;
    const double sliver = 0.02f;
    auto snapAxis = [&](float minValue, float maxValue, float& outMin, float& outMax) {
        const double lo = minValue;
        const double hi = maxValue;
        // Each edge goes to the nearest eighth plus the margin, but only inwards: a low edge of
        // 0.20 moves to 0.26, while 0.30 stays because 0.26 would widen the rectangle.
        double snappedLo = std::max(lo, std::floor(lo * 8 + 0.5) / 8 + margin);
        double snappedHi = std::min(hi, std::ceil(hi * 8 - 0.5) / 8 - margin);
        // The inward moves can leave almost nothing or cross over: 0.20 to 0.30 becomes 0.26 to
        // 0.24, and is then widened to 0.26 to 0.365. A rectangle that had no width to begin with
        // is not widened.
        if (hi > lo && snappedHi - snappedLo < 0.0625) snappedHi = snappedLo + 0.125 - sliver;
        outMin = static_cast<float>(snappedLo);
        outMax = static_cast<float>(snappedHi);
    };
    FootprintRect out;
    snapAxis(rect.minX, rect.maxX, out.minX, out.maxX);
    snapAxis(rect.minY, rect.maxY, out.minY, out.maxY);
    return out;
}

FootprintRect simpleFootprint(const Object& object, std::optional<std::pair<float, float>> point) {
    float side = 1.0f;
    float insets[4] = {0, 0, 0, 0};
    if (object.person) {
        side = 0.2f;
        const auto word = static_cast<uint16_t>(object.person->data[73]);
        // Four bits per side, in sixteenths of a tile. They are negative for a person, so they
        // widen the box where an object's insets shrink it.
        for (int k = 0; k < 4; ++k) insets[k] = -static_cast<float>(word >> (4 * k) & 0xF) / 16.0f;
    } else {
        // The size is in sixteenths of a tile; 0 keeps the full tile.
        if (const uint16_t size = objdByte(object, 198)) side = size / 16.0f;
        if (const uint16_t word = objdByte(object, 218)) {
            for (int k = 0; k < 4; ++k) insets[k] = static_cast<float>(word >> (4 * k) & 0xF) / 16.0f;
        }
    }
    const float h = side / 2;
    // The remainder of a negative number is negative in C++, so 8 is added before the second one;
    // clearing the low bit leaves 0, 2, 4 or 6.
    const int e = ((object.data[data::Facing] % 8) + 8) % 8 & ~1;
    // Shifts which inset belongs to which side as the object turns. Facing 0 gives g = 4, so inset
    // 0 cuts the low x side; facing 2 gives g = 3, and inset 0 cuts the high y side.
    const int g = (8 - e) / 2;
    const auto [x, y] = point.value_or(std::pair{object.x, object.y});
    return {x - h + insets[g % 4], y - h + insets[(g + 3) % 4], x + h - insets[(g + 2) % 4],
            y + h - insets[(g + 1) % 4]};
}

FootprintRect personBox(const Object* object, float x, float y) {
    if (object && object->person) return snapToCells(simpleFootprint(*object, std::pair{x, y}));
    return snapToCells({x - 0.1f, y - 0.1f, x + 0.1f, y + 0.1f});
}

// Pointers that modelFootprints returned earlier dangle after this.
void resetFootprintCachesForTesting() {
    footprintCache().clear();
    ceilingCache().clear();
}

// --- The VM's entry points -----------------------------------------------------------

const ModelFootprints* VM::modelFootprints(const Object& object) {
    // The result stays owned by the cache and is shared by all objects of the definition. Null
    // means that reading failed; a model without a name or data gives an empty, non-null record.
    const DefinitionKey key{object.group, object.instance};
    auto& cache = footprintCache();
    if (const auto hit = cache.find(key); hit != cache.end()) return hit->second.get();
    std::shared_ptr<const ModelFootprints> result;
    try {
        auto model = std::make_shared<ModelFootprints>();
        bool found = false;
        const std::string name = modelNameOf(*this, object);
        if (!name.empty()) {
            if (const std::optional<ModelBlocks> blocks = modelSource.blocks(name)) {
                for (const DataListExtension& list : blocks->dataLists) {
                    // Only the first list of this name counts, and finding it rules out the bounds
                    // even if it holds no footprints.
                    if (list.name != "footprint") continue;
                    *model = readFootprintList(list);
                    found = true;
                    break;
                }
            }
            if (!found) {
                if (const std::optional<std::vector<ModelMesh>> meshes = modelSource.meshes(name)) {
                    for (const ModelMesh& mesh : *meshes) {
                        if (mesh.excluded) continue;
                        for (const simd_float3& v : mesh.positions) {
                            // The bounds start inverted, so a model with no vertices to count
                            // keeps hasBounds false.
                            model->minX = std::min(model->minX, v.x);
                            model->minY = std::min(model->minY, v.y);
                            model->maxX = std::max(model->maxX, v.x);
                            model->maxY = std::max(model->maxY, v.y);
                        }
                    }
                }
            }
        }
        // Handed over only once complete, so an exception on the way leaves null and not a
        // half-read model.
        result = std::move(model);
    } catch (const std::exception& e) {
        reportOnce("footprint", std::to_string(object.group) + ":" + std::to_string(object.instance), e.what());
    }
    return cache.emplace(key, std::move(result)).first->second.get();
}

// An empty answer means that the object covers nothing on its tile; missing data gives the plain
// square instead.
std::vector<FootprintRect> VM::objectFootprintRects(const Object& object) {
    if (object.person || (object.data[data::Flags] & 0x0080) || !object.definition) return {simpleFootprint(object)};
    const ModelFootprints* model = modelFootprints(object);
    if (!model) return {simpleFootprint(object)};
    const int16_t number = object.data[9];
    const Placement placement = placementOf(*this, object);
    if (model->footprints.empty()) {
        if (number != 0 || !model->hasBounds()) return {simpleFootprint(object)};
        const auto [tx, ty] = tileOffsetOf(object, placement);
        // The bounds span the whole model, so each object takes only the part within its own tile:
        // bounds of -0.5 to 1.5 in x at offset (1, 0) leave 0.5 to 1.5.
        const FootprintRect clip{std::max(model->minX, tx - 0.5f), std::max(model->minY, ty - 0.5f),
                                 std::min(model->maxX, tx + 0.5f), std::min(model->maxY, ty + 0.5f)};
        if (!(clip.maxX > clip.minX && clip.maxY > clip.minY)) return {};
        return {rotate(clip, placement)};
    }
    // Number 0 takes the first footprint in the order of the names as strings, where "10" comes
    // before "2".
    const TileMasks* masks = number != 0 ? namedFootprint(*model, number) : &model->footprints.begin()->second;
    if (!masks) return {simpleFootprint(object)};
    const std::pair<int, int> offset = tileOffsetOf(object, placement);
    const auto mask = masks->find(offset);
    if (mask == masks->end()) return {};
    std::vector<FootprintRect> rects = maskRects(mask->second, offset.first, offset.second);
    for (FootprintRect& rect : rects) rect = rotate(rect, placement);
    return rects;
}

std::vector<FootprintRect> VM::objectFootprint(const Object& object) {
    std::vector<FootprintRect> rects = objectFootprintRects(object);
    for (FootprintRect& rect : rects) rect = snapToCells(rect);
    return rects;
}

// Covers every tile of the named footprint, not just the object's own, and does not snap. Number 0
// is looked up as the name "0" here, and nullopt takes the place of the plain square.
std::optional<std::vector<FootprintRect>> VM::objectFootprintShape(const Object& object, int footprintNumber) {
    if (object.person || !object.definition) return std::nullopt;
    const ModelFootprints* model = modelFootprints(object);
    if (!model) return std::nullopt;
    const TileMasks* masks = namedFootprint(*model, footprintNumber);
    if (!masks) return std::nullopt;
    const Placement placement = placementOf(*this, object);
    std::vector<FootprintRect> rects;
    for (const auto& [offset, mask] : *masks) {
        for (const FootprintRect& rect : maskRects(mask, offset.first, offset.second)) {
            rects.push_back(rotate(rect, placement));
        }
    }
    return rects;
}

// A model conforms when one of its transform nodes is named "post_trans". The answer is cached per
// definition, and a failed read is kept as false.
bool VM::conformsToCeiling(const Object& object) {
    if (object.person || !object.definition) return false;
    const DefinitionKey key{object.group, object.instance};
    auto& cache = ceilingCache();
    if (const auto hit = cache.find(key); hit != cache.end()) return hit->second;
    bool conforms = false;
    try {
        if (const std::string name = modelNameOf(*this, object); !name.empty()) {
            if (const std::optional<ModelBlocks> blocks = modelSource.blocks(name)) {
                for (const TransformNode& node : blocks->transformNodes) conforms = conforms || node.name == "post_trans";
            }
        }
    } catch (const std::exception& e) {
        reportOnce("conformsToCeiling", object.name(), e.what());
    }
    cache.emplace(key, conforms);
    return conforms;
}

}  // namespace qvt::vm
