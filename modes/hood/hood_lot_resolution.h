// "--hood" with "--hood-lot": the lot package the lot scene opens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qvt {

// The package of the lot of that id in the neighborhood (hood::neighborhoodFolder of the
// data folder and the text), made from its lot template when the lot has none. Throws
// std::runtime_error "--hood-lot: neighborhood <name> has no lot <id>", "--hood-lot: lot
// <id> has no lot file: <refusal>" and "--hood-lot: lot <id> has no lot file", and the
// neighborhood loader's errors.
std::filesystem::path resolveHoodLot(const std::filesystem::path& dataFolder, const std::string& hood, uint32_t lotId);

}  // namespace qvt
