/*
 * Looks things up inside one group of a package, and traces a stored mesh overlay back to the
 * catalogue family it came from. The trace runs from the 3IDR to its first key, from there to the
 * CRES of that instance, then to the linked shapes and the materials of their parts. Those
 * material names are turned into TXMT instances and compared with the keys of the catalogue's mesh
 * overlays.
 */
#include "scene/character_reading.h"

#include <algorithm>
#include <exception>

#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/rcol.h"
#include "scene/shape.h"

namespace qvt::morv {

// Entries are tried in package order, so among duplicates the earliest is read.
std::optional<std::vector<uint8_t>> groupResource(const CharacterReadContext& context, uint32_t type,
                                                  uint32_t instance) {
    for (const DbpfEntry& entry : context.package.entries()) {
        if (entry.type == type && entry.group == context.group && entry.instance == instance)
            return context.package.read(entry);
    }
    return std::nullopt;
}

std::string lowerTextOr(const PropertySet& set, std::string_view key) {
    const auto it = set.find(std::string(key));
    return it == set.end() ? std::string() : toLower(it->second);
}

std::string meshOverlayFamily(const CharacterReadContext& context, uint32_t instance) {
    const std::optional<std::vector<uint8_t>> list = groupResource(context, type::IDR3, instance);
    if (!list) return {};
    const std::vector<ResourceKey> keys = read3idr(*list);
    if (keys.empty()) return {};
    const ResourceKey& first = keys.front();

    std::vector<uint32_t> materials;
    try {
        for (const DbpfEntry& entry : context.package.entries()) {
            // The CRES must lie in the context's group, whatever group the 3IDR key names, but
            // both halves of the instance have to agree. For the shapes below the group is not
            // compared at all.
            if (entry.type != type::CRES || entry.group != context.group || entry.instance != first.instance ||
                entry.instanceHigh != first.instanceHigh)
                continue;
            const std::vector<uint8_t> bytes = context.package.read(entry);
            const Rcol node = parseRcol(bytes);
            for (const ResourceKey& link : node.links) {
                if (link.type != type::SHPE) continue;
                for (const DbpfEntry& shapeEntry : context.package.entries()) {
                    if (shapeEntry.type != type::SHPE || shapeEntry.instance != link.instance ||
                        shapeEntry.instanceHigh != link.instanceHigh)
                        continue;
                    const std::vector<uint8_t> shapeBytes = context.package.read(shapeEntry);
                    const Rcol rcol = parseRcol(shapeBytes);
                    const RcolBlock* block = rcol.findBlock("cShape");
                    if (!block) continue;
                    for (const ShapePart& part : parseShapeBlock(block->body).parts)
                        materials.push_back(nameInstanceId(part.material + "_txmt"));
                }
            }
            // Only the first matching CRES is followed; a second of the same instance adds no
            // materials.
            break;
        }
    } catch (const std::exception& e) {
        reportOnce("mesh overlay materials", std::to_string(context.group), e.what());
        return {};
    }
    // With no materials, an overlay without a single hit would count 0 of 0 and pass for a match.
    if (materials.empty()) return {};
    for (const BodyPart& part : context.catalog.list(part_list::MeshOverlays)) {
        const auto count = std::count_if(part.keys.begin(), part.keys.end(), [&](const ResourceKey& key) {
            return key.type == type::TXMT && std::find(materials.begin(), materials.end(), key.instance) != materials.end();
        });
        // Extra keys do no harm: shape materials A and B match an overlay with TXMT keys A, B and
        // C, since two keys hit.
        if (static_cast<size_t>(count) == materials.size()) return partFamily(part);
    }
    return {};
}

}  // namespace qvt::morv
