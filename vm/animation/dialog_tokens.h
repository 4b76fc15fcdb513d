// Dialog text tokens: the "$" tokens of the game's dialog strings (names, money, times,
// days and texts of other tables, taken from the running frame) and the formatting they use.
// The expansion also notes which object or Tavi a text named, for the dialog's icon.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvt::vm {

struct Context;

inline constexpr uint32_t kUiTextGroup = 0x7F96C284;
inline constexpr uint32_t kBehaviorTextGroup = 0x7FE59FD0;

// What the last expansion on this thread named: an object and a Tavi (0 for none).
struct TextReference {
    uint16_t object = 0;
    uint16_t tavi = 0;
};
TextReference& textReference();

// The text with every token that has a value replaced (case is ignored in the search);
// numbers and times in the UI language, or in the one given.
std::string expandDialogTokens(Context& context, std::string_view text);
std::string expandDialogTokens(Context& context, std::string_view text, uint8_t language);

// The digits of |value| in groups of three, with the language's separator, "-" in front of
// a negative value.
std::string formatGroupedNumber(int64_t value, uint8_t language);
// The time of day in the language's form, hours taken modulo 24 and minutes modulo 60.
std::string formatClockTime(int hours, int minutes, uint8_t language);
// Day n (1 Sunday to 7 Saturday) by the UI's text table, else the built-in name; empty
// past 7.
std::string dayName(int n);
// The names of the days set in bits 0 (Monday) to 6 (Sunday), joined by ", ".
std::string dayList(int flags);
// Entry n (1-based) of STR# (group, instance) in the UI language, through the program's
// text tables; empty for group 0, no table or n < 1.
std::string stringEntry(uint32_t group, uint32_t instance, int n);

}  // namespace qvt::vm
