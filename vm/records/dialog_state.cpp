/*
 * Each answer is worked out afresh from the dialog's kind and current fields; only textField hands
 * out something the caller can modify.
 */
#include "vm/records/dialog_state.h"

#include <algorithm>
#include <string_view>

namespace qvt::vm {
namespace {

// Kinds of the dialogs whose accept button has a condition.
constexpr int kFillKind = 6, kClothingPurchaseKind = 7, kNameKind = 11, kAspirationKind = 12;
// The aspirations that go together: either alone does not count as a choice.
constexpr uint16_t kPairedAspirations = 0x0140;

bool blankOnly(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

bool Dialog::canAccept() const {
    switch (kind) {
        case kFillKind: return fillValue > fillParams[0];
        case kClothingPurchaseKind:
            // The product is taken in 64 bits so a large basket cannot overflow an int; three
            // items at 200 need funds of at least 600.
            return !purchases.empty() && int64_t{funds} >= static_cast<int64_t>(purchases.size()) * itemPrice;
        case kNameKind:
            // With no rows at all this is true.
            return std::none_of(names.begin(), names.end(), [](const DialogNameRow& row) { return blankOnly(row.name); });
        case kAspirationKind: {
            const auto chosen = static_cast<uint16_t>(chosenAspiration);
            // 0x0040 or 0x0100 alone fails, while 0x0140 or any other bit passes.
            return (chosen & ~kPairedAspirations) != 0 || chosen == kPairedAspirations;
        }
        default: return true;
    }
}

bool Dialog::hasEntriesOrType3() const {
    if (kind != 0) return kind == kNameKind && !names.empty();
    return type == 3;
}

std::string& Dialog::textField() {
    if (kind != kNameKind || names.empty()) return enteredText;
    // The early return keeps last at 0 or more, which clamp needs.
    const int last = static_cast<int>(names.size()) - 1;
    return names[static_cast<size_t>(std::clamp(focusedField, 0, last))].name;
}

}  // namespace qvt::vm
