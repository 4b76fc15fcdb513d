/*
 * Finds properties by linear search, which keeps their stored order and lets duplicates stand;
 * reads and writes both reach the first match.
 */
#include "res/material_definition.h"

namespace qvt {

std::string MaterialDefinition::property(std::string_view name) const {
    for (const auto& [key, value] : properties) {
        if (key == name) return value;
    }
    // A property stored with an empty value gives the same result.
    return {};
}

void MaterialDefinition::setProperty(std::string_view name, std::string value) {
    for (auto& [key, existing] : properties) {
        if (key == name) {
            existing = std::move(value);
            return;
        }
    }
    properties.emplace_back(std::string(name), std::move(value));
}

}  // namespace qvt
