/*
 * Orders the meshes of a pass, chooses a pipeline slot for each and turns what the lot shader
 * would test while drawing into constants fixed beforehand. lotShaderVariant packs the facts of a
 * draw into one 64-bit key, and lotVariantDefinitions unpacks that key into shader source, so the
 * two must agree on each bit position. Nothing here keeps state, so results depend on the
 * arguments alone.
 */
#include "render/scene_draw.h"

#include <algorithm>

#include "render/light_sets.h"
#include "render/mesh_build.h"

namespace qvt {

void sortDrawEntries(std::vector<DrawEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
        if (a.blended != b.blended) return !a.blended;
        // The run is compared before the distance, so an opaque mesh of run 1 at distance 900
        // still goes before one of run 2 at distance 4.
        if (!a.blended) return a.run != b.run ? a.run < b.run : a.distance < b.distance;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.alphaOrder < b.alphaOrder;
    });
}

LotPipelineSlot lotPipelineSlot(int blendType, bool noCull, bool reflection, bool depthWrite) {
    // No culling wins over the reflection, which otherwise culls the other face because mirroring
    // reverses the winding of triangles.
    const int cull = noCull ? 2 : reflection ? 1 : 0;
    // Types outside 1 to 5 fall to the opaque row with depthWrite 0, so (7, false, true, true)
    // gives {0, 1, 0}.
    if (blendType >= 1 && blendType <= 5) return {blendType, cull, depthWrite ? 1 : 0};
    return {0, cull, 0};
}

namespace {

// Every flag the lot fragment shader tests.
constexpr uint32_t kShaderFlags = mesh_flag::lighting | mesh_flag::alphaTest | mesh_flag::gridMask |
                                  mesh_flag::maskAlpha | mesh_flag::vertexAlpha | mesh_flag::lotSurface |
                                  mesh_flag::water | mesh_flag::explicitMask | mesh_flag::chosenMirror |
                                  mesh_flag::shadowPass;
constexpr uint64_t kReflectionPass = uint64_t{1} << 32;
constexpr uint64_t kHighlight = uint64_t{1} << 33;
// The mesh flags fill the low 32 bits. Each count takes five bits, since 16 itself must fit, which
// makes the shifts step by 5 and leaves bit 49 for the lamps.
constexpr int kShadowShift = 34, kLightShift = 39, kDirectionalShift = 44;
constexpr uint64_t kPlainLamps = uint64_t{1} << 49;

// Without the clamp a negative or large count would spill into the neighbouring fields.
uint64_t count(int n) { return static_cast<uint64_t>(std::clamp(n, 0, 16)); }
int countAt(uint64_t variant, int shift) { return static_cast<int>(variant >> shift & 31); }

}  // namespace

uint64_t lotShaderVariant(const LotDrawFacts& facts) {
    const uint32_t flags = facts.flags & kShaderFlags;
    const bool lit = (flags & mesh_flag::lighting) != 0;
    // The table is read by lit meshes off the lot's surfaces and by water's glints.
    const bool readsTable = lit && ((flags & mesh_flag::lotSurface) == 0 || (flags & mesh_flag::water) != 0);
    const uint64_t lights = readsTable ? count(facts.lights) : 0;
    // Capped by the light count, so 3 lights with 5 directional ones give 3 and 3, which leaves no
    // lamps and clears the plain bit below.
    const uint64_t directional = readsTable ? std::min(count(facts.directional), lights) : 0;
    const bool plain = facts.plainLamps && lights > directional && (flags & mesh_flag::lotSurface) == 0;
    return flags | (facts.reflection ? kReflectionPass : 0) | (facts.specular ? kHighlight : 0) |
           (lit ? count(facts.shadows) : 0) << kShadowShift | lights << kLightShift | directional << kDirectionalShift |
           (plain ? kPlainLamps : 0);
}

std::string lotVariantDefinitions(uint64_t variant) {
    const auto yes = [&](uint64_t bit) { return (variant & bit) ? "true" : "false"; };
    return "#define LOT_VARIANT 1\nconst int kFixedFlags = " + std::to_string(kShaderFlags) +
           ";\nconst int kFixedValues = " + std::to_string(static_cast<uint32_t>(variant) & kShaderFlags) +
           ";\nconst bool kFixedPass = true;\nconst bool kReflectionPass = " + yes(kReflectionPass) +
           ";\nconst bool kSpecular = " + yes(kHighlight) +
           ";\nconst int kShadowRecords = " + std::to_string(countAt(variant, kShadowShift)) +
           ";\nconst int kLightRecords = " + std::to_string(countAt(variant, kLightShift)) +
           ";\nconst int kDirectionalLights = " + std::to_string(countAt(variant, kDirectionalShift)) +
           ";\nconst bool kPlainLamps = " + yes(kPlainLamps) + ";\n";
}


int leadingDirectionalLights(const float* records, int used) {
    int count = 0;
    // The count ends at the first record whose fourth float is 0.5 or more, so directional lights
    // must come first in the table.
    while (count < used && count < static_cast<int>(kLightRecords) &&
           records[static_cast<size_t>(count) * kRecordFloats + 3] < 0.5f)
        ++count;
    return count;
}

float lightMapBlendWeight(float weight, bool secondMapExists) {
    return secondMapExists ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

}  // namespace qvt
