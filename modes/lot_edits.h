// Edits of a neighborhood's lots, each run on the neighborhood's package in the user
// folder and answered with an EditResult. Lot templates are not built yet: a lot without
// a lot package cannot get one from its template.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvt::hood {

struct EditResult {
    bool ok = false;  // false until the edit succeeds
    std::string message;
    uint32_t lotId = 0;
    std::vector<std::string> notes;  // in the order produced
};

// Makes the missing package of a lot from the template of its size and records its path;
// refuses for now ("lot templates are not built").
EditResult placeLotFromTemplate(const std::filesystem::path& neighborhoodFolder, uint32_t lotId,
                                const std::filesystem::path& templatesFolder, const std::filesystem::path& gameFolder);

}  // namespace qvt::hood
