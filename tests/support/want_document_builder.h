// Want documents for tests, seeds and benchmarks: want trees, the want tuning document and
// want definitions in the XML forms the want library reads, and the package resources that
// carry them. Texts are escaped, so a fixture says exactly the values it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::test {

// Key -> value, written in this order.
using WantProperties = std::vector<std::pair<std::string, std::string>>;

// One "ads" element: its kind and weight, "bool" children set to true, a "range".
struct WantAds {
    std::string kind;
    int weight = 0;
    bool superZero = false;
    std::vector<std::string> flags;
    std::optional<std::pair<int, int>> range;  // min, max
    std::optional<int> index;                  // the range's "index"
};

struct WantNodeDoc {
    WantProperties properties;
    std::vector<WantAds> ads;
    std::vector<WantNodeDoc> children;
};

struct WantTreeDoc {
    std::optional<int> version = 5;
    WantProperties properties;  // "id", "folder"
    std::optional<WantNodeDoc> root;
};

struct WantTuningDoc {
    struct Age {
        std::string name;
        std::vector<std::pair<std::string, int>> levels;  // level name, score
    };
    struct Category {
        int id = 0;
        std::string name;
        int primaryIcon = 0;
        int secondaryIcon = 0;
    };
    std::vector<Age> ages;
    std::vector<Category> categories;
    std::vector<std::pair<int, std::string>> skills;
    std::vector<std::pair<int, std::string>> careers;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> lifetimeGoals;
};

std::string wantTreeXml(const WantTreeDoc& tree);
std::string wantTuningXml(const WantTuningDoc& tuning);
// A want definition: a property set in XML form.
std::vector<uint8_t> wantDefinitionBytes(const WantProperties& properties);

// The resources of a wants package: each definition and tree under its own instance
// (1, 2, ...), the tuning under its fixed key.
struct WantsData {
    std::vector<WantProperties> definitions;
    std::vector<WantTreeDoc> trees;
    std::optional<WantTuningDoc> tuning;
};
std::vector<PackageResource> wantsResources(const WantsData& data);

}  // namespace qvt::test
