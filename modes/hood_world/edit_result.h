// What every edit of a neighborhood answers: whether it was done, why not, and its notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvt::hood {

struct EditResult {
    bool ok = false;      // false until the edit is done
    std::string message;  // why it was not: the refusal or the error's text
    uint32_t lotId = 0;
    std::vector<std::string> notes;  // one sentence a step done, in order
    int32_t reason = 0;   // a refused decoration's site code
    int64_t amount = 0;   // the lot's price charged (move in) or refunded (move out)
    int32_t fundsBefore = 0;
    int32_t fundsAfter = 0;
};

// Runs the edit into result, an exception's text becoming its message (ok false).
template <typename Edit>
EditResult runEdit(EditResult result, Edit&& edit) {
    try {
        edit(result);
    } catch (const std::exception& error) {
        result.ok = false;
        result.message = error.what();
    }
    return result;
}

}  // namespace qvt::hood
