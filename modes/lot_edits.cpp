/*
 * Refuses template placement: the result keeps ok at its default false, echoes the lot id and
 * ignores the paths.
 */
#include "modes/lot_edits.h"

namespace qvt::hood {

EditResult placeLotFromTemplate(const std::filesystem::path&, uint32_t lotId, const std::filesystem::path&,
                                const std::filesystem::path&) {
    EditResult result;
    result.lotId = lotId;
    result.message = "lot templates are not built";
    return result;
}

}  // namespace qvt::hood
