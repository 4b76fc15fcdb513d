/*
 * Replaces $ tokens in a dialog text with names, numbers, times and string table entries read from
 * the running frame, its stack object and the VM. expandDialogTokens makes one pass over the text
 * for each row of kTokens, reads up to two numeric arguments after a match and calls the row's
 * function. An empty optional from that function leaves the token as written in that pass, while
 * an empty string removes it. Some tokens also note the id they named in the per-thread
 * textReference. The formatting and string helpers at the end serve the token functions and work
 * without a frame.
 */
#include "vm/animation/dialog_tokens.h"

#include <array>
#include <climits>
#include <cstdio>
#include <optional>

#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/animation/dialog.h"
#include "vm/animation/dialog_tables.h"
#include "vm/string_table_lookup.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint16_t kDayNames = 153;
constexpr uint16_t kJobTitles = 0x93;

// The defaults decide what a missing argument means: first = -1 is no valid local, so the token
// stays unexpanded unless it has a fallback, while second = 0 reads local 0. "$jobtitle:3" thus
// takes the entry from local 3 and the object id from local 0.
struct TokenMatch {
    size_t position = 0;
    size_t length = 0;
    int first = -1;
    int second = 0;
};

// What the tokens read: the frame, its VM and the language of the numbers.
struct Expansion {
    Context& context;
    // Used for grouped numbers and clock times only; string tables and day names go by
    // uiLanguageCode().
    uint8_t language;

    VM& vm() { return context.vm; }
    std::optional<int16_t> local(int n) const {
        const std::vector<int16_t>& locals = context.frame.locals;
        // Arguments come from the text, so an index can be -1 or as large as INT_MAX; both end
        // here as an empty value.
        if (n < 0 || static_cast<size_t>(n) >= locals.size()) return std::nullopt;
        return locals[static_cast<size_t>(n)];
    }
    int16_t stackObject() const { return context.frame.stackObject; }
};

using Value = std::optional<std::string>;

// ":" and decimal digits, saturated; a ":" alone keeps the default.
size_t readArgument(std::string_view text, size_t at, int& value) {
    // Returns the position after what it consumed, or `at` unchanged without a colon, so calls can
    // be chained. In "$money:4 each" it reads 4 and stops at the blank; in "$me: hello" the colon
    // is consumed and the value keeps its default.
    if (at >= text.size() || text[at] != ':') return at;
    ++at;
    const size_t digits = at;
    int64_t n = 0;
    // Clamping at every digit keeps n within INT_MAX, so the next n * 10 cannot overflow 64 bits
    // however long the digit run is.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) n = std::min<int64_t>(n * 10 + (text[at] - '0'), INT_MAX);
    if (at > digits) value = static_cast<int>(n);
    return at;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // Changes ASCII letters only and keeps the byte count, so offsets found in the lowered copy
    // are valid in the original, even with UTF-8 text.
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// The object of that id, or the lead of its group, by its dialog name; none without one.
Value objectName(VM& vm, int id) {
    const Object* object = vm.objectById(id);
    if (!object) return std::nullopt;
    // A lead of 0 or the object's own id means there is nothing to follow. If the lead's id finds
    // no object, the tile's own name is used.
    const int16_t lead = object->data[data::MultiTileLead];
    if (lead != 0 && lead != object->id) {
        if (const Object* leader = vm.objectById(lead)) object = leader;
    }
    return dialogObjectName(vm, *object);
}

Value fullName(VM& vm, int16_t neighborId) {
    const NeighborRecord* record = neighborRecord(vm, neighborId);
    // Only a missing record gives no value. With a record, an empty first or last name is dropped
    // along with the blank between them.
    if (!record) return std::nullopt;
    const std::string first = neighborName(vm, neighborId);
    if (first.empty()) return record->lastName;
    if (record->lastName.empty()) return first;
    return first + " " + record->lastName;
}

Value grouped(const Expansion& e, int64_t value) { return formatGroupedNumber(value, e.language); }

using TokenFunction = Value (*)(Expansion&, const TokenMatch&);
// The functions are plain pointers, so the lambdas cannot capture; all they need arrives through
// Expansion and TokenMatch. The text must be lower case because it is searched for in a lowered
// copy.
struct Token {
    std::string_view text;
    TokenFunction value;
};

// Longer tokens stand before the shorter ones they begin with.
const std::array<Token, 26> kTokens = {{
    {"$familyassets",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> family = e.local(m.first);
         // The family is checked first because familyFunds returns a bare number, which could not
         // tell an unknown family from its funds.
         if (!family || !familyFacts(e.vm(), *family)) return std::nullopt;
         return grouped(e, familyFunds(e.vm(), *family));
     }},
    {"$family",
     [](Expansion& e, const TokenMatch&) -> Value {
         const std::optional<FamilyFacts> family = familyOfNeighbor(e.vm(), e.stackObject());
         return family ? Value(family->name) : std::nullopt;
     }},
    {"$lastname",
     [](Expansion& e, const TokenMatch&) -> Value {
         const NeighborRecord* record = neighborRecord(e.vm(), e.stackObject());
         return record ? Value(record->lastName) : std::nullopt;
     }},
    {"$neighborlocal",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> id = e.local(m.first);
         if (!id || !neighborRecord(e.vm(), *id)) return std::nullopt;
         return neighborName(e.vm(), *id);
     }},
    {"$neighbor",
     [](Expansion& e, const TokenMatch&) -> Value {
         // neighborName returns an empty string for an unknown neighbour, so the record is tested
         // first to keep the token in that case.
         if (!neighborRecord(e.vm(), e.stackObject())) return std::nullopt;
         textReference().tavi = static_cast<uint16_t>(e.stackObject());
         return neighborName(e.vm(), e.stackObject());
     }},
    {"$me",
     [](Expansion& e, const TokenMatch&) -> Value {
         const Object* me = e.vm().objectById(e.context.thread.objectId);
         return me ? Value(dialogObjectName(e.vm(), *me)) : std::nullopt;
     }},
    {"$object",
     [](Expansion& e, const TokenMatch&) -> Value {
         Value name = objectName(e.vm(), e.stackObject());
         if (name) textReference().object = static_cast<uint16_t>(e.stackObject());
         return name;
     }},
    {"$local",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> value = e.local(m.first);
         return value ? grouped(e, *value) : std::nullopt;
     }},
    {"$money",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> a = e.local(m.first);
         // The guard keeps first + 1 from overflowing when the argument was saturated to INT_MAX.
         const std::optional<int16_t> b = m.first < INT_MAX ? e.local(m.first + 1) : std::nullopt;
         if (!a || !b) return std::nullopt;
         // The second local is a multiplier, and 0 means none: 250 and 100 give 25000, 250 and 0
         // give 250. The product is taken in 64 bits.
         return grouped(e, *b != 0 ? int64_t{*a} * *b : *a);
     }},
    {"$cash",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> low = e.local(m.first);
         const std::optional<int16_t> high = m.first < INT_MAX ? e.local(m.first + 1) : std::nullopt;
         if (!low || !high) return std::nullopt;
         // The amount is split in base 10000 over two 16-bit locals, low part first: 1250 followed
         // by 3 gives 31250.
         return grouped(e, int64_t{*high} * 10000 + *low);
     }},
    {"$timelocal",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> hour = e.local(m.first);
         // An hour outside 0 to 23 leaves the token in place; formatClockTime would wrap it to
         // another hour instead.
         if (!hour || *hour < 0 || *hour > 23) return std::nullopt;
         return formatClockTime(*hour, 0, e.language);
     }},
    {"$attrib",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const Object* stack = e.vm().objectById(e.stackObject());
         if (!stack || m.first < 0 || static_cast<size_t>(m.first) >= stack->attributes.size()) return std::nullopt;
         return grouped(e, stack->attributes[static_cast<size_t>(m.first)]);
     }},
    {"$nameattrib",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const Object* stack = e.vm().objectById(e.stackObject());
         if (!stack || m.first < 0 || static_cast<size_t>(m.first) >= stack->attributes.size()) return std::nullopt;
         // The attribute's value is itself an object id, which is then named like the stack object
         // in $object.
         return objectName(e.vm(), stack->attributes[static_cast<size_t>(m.first)]);
     }},
    {"$namelocal",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> id = e.local(m.first);
         return id ? objectName(e.vm(), *id) : std::nullopt;
     }},
    {"$fullnamelocal",
     [](Expansion& e, const TokenMatch& m) -> Value {
         // Falls back to the stack object both when the local does not exist and when its value is
         // no known neighbour.
         if (const std::optional<int16_t> id = e.local(m.first)) {
             if (Value name = fullName(e.vm(), *id)) return name;
         }
         return fullName(e.vm(), e.stackObject());
     }},
    {"$fullname",
     [](Expansion& e, const TokenMatch&) -> Value {
         Value name = fullName(e.vm(), e.stackObject());
         if (name) textReference().tavi = static_cast<uint16_t>(e.stackObject());
         return name;
     }},
    {"$lotnamelocal",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> id = e.local(m.first);
         if (!id) return std::nullopt;
         const std::optional<FamilyFacts> family = familyOfNeighbor(e.vm(), *id);
         return family ? lotName(e.vm(), family->lotId) : std::nullopt;
     }},
    {"$cataloglocal",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> id = e.local(m.first);
         return id ? objectName(e.vm(), *id) : std::nullopt;
     }},
    {"$daylocal",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> day = e.local(m.first);
         // The local counts days from 0 and dayName from 1, so 0 gives the first day, Domingo in
         // the built-in list.
         return day ? Value(dayName(*day + 1)) : std::nullopt;
     }},
    {"$dayflags",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> flags = e.local(m.first);
         return flags ? Value(dayList(static_cast<uint16_t>(*flags))) : std::nullopt;
     }},
    {"$jobtitle",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> entry = e.local(m.first);
         const std::optional<int16_t> id = e.local(m.second);
         if (!entry || !id) return std::nullopt;
         const Object* object = e.vm().objectById(*id);
         if (!object) return std::nullopt;
         const StringTable* table = e.vm().library.stringTable(object->group, kJobTitles);
         // The entry is used as a zero-based index, unlike the tokens that go through stringEntry,
         // which count from 1.
         if (!table || *entry < 0) return std::string();
         return table->get(static_cast<size_t>(*entry), uiLanguageCode());
     }},
    {"$privatestring",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> table = e.local(m.first);
         const std::optional<int16_t> n = e.local(m.second);
         if (!table || !n) return std::nullopt;
         const Object* stack = e.vm().objectById(e.stackObject());
         // Without a stack object the group is 0, for which stringEntry returns an empty text, so
         // the token disappears. The cast restores table ids above 32767, which a 16-bit local
         // holds as negatives: -1 becomes 65535.
         return stringEntry(stack ? stack->group : 0, static_cast<uint16_t>(*table), *n);
     }},
    {"$behaviorstring",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> table = e.local(m.first);
         const std::optional<int16_t> n = e.local(m.second);
         if (!table || !n) return std::nullopt;
         return stringEntry(kBehaviorTextGroup, static_cast<uint16_t>(*table), *n);
     }},
    {"$aspirationstring",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> table = e.local(m.first);
         const std::optional<int16_t> n = e.local(m.second);
         if (!table || !n) return std::nullopt;
         const std::shared_ptr<const StringTable> strings = lookupStringTable(static_cast<uint16_t>(*table), kUiTextGroup);
         // Entries count from 1 here too, so the test also keeps n - 1 from turning into a huge
         // index.
         if (!strings || *n < 1) return std::string();
         return strings->get(static_cast<size_t>(*n - 1), uiLanguageCode());
     }},
    {"$semiglobalstring",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> table = e.local(m.first);
         const std::optional<int16_t> n = e.local(m.second);
         if (!table || !n) return std::nullopt;
         const Object* stack = e.vm().objectById(e.stackObject());
         return stringEntry(stack ? stack->semiGlobalGroup : 0, static_cast<uint16_t>(*table), *n);
     }},
    {"$globalstring",
     [](Expansion& e, const TokenMatch& m) -> Value {
         const std::optional<int16_t> table = e.local(m.first);
         const std::optional<int16_t> n = e.local(m.second);
         if (!table || !n) return std::nullopt;
         return stringEntry(kGlobalGroup, static_cast<uint16_t>(*table), *n);
     }},
}};

}  // namespace

TextReference& textReference() {
    // One instance per thread. Expansion writes to it but does not clear it, so an id stays until
    // something overwrites it.
    thread_local TextReference reference;
    return reference;
}

std::string expandDialogTokens(Context& context, std::string_view text) {
    return expandDialogTokens(context, text, uiLanguageCode());
}

std::string expandDialogTokens(Context& context, std::string_view source, uint8_t language) {
    Expansion expansion{context, language};
    std::string text(source);
    // Table order matters beyond prefixes: each row scans the whole text again, so tokens inside a
    // text inserted by an earlier row are expanded by later rows.
    for (const Token& token : kTokens) {
        std::string lower = lowered(text);
        size_t from = 0;
        // The search runs on the lowered copy, which makes tokens case-insensitive, while
        // arguments and replacements use the original. Both strings must get the same edit, or hit
        // would point to the wrong place in text.
        for (size_t hit; (hit = lower.find(token.text, from)) != std::string::npos;) {
            TokenMatch match{hit};
            size_t end = readArgument(text, hit + token.text.size(), match.first);
            end = readArgument(text, end, match.second);
            match.length = end - hit;
            const Value value = token.value(expansion, match);
            if (!value) {
                // Moving one byte on is enough to get past this hit and keeps the loop from
                // finding it forever.
                from = hit + 1;
                continue;
            }
            text.replace(hit, match.length, *value);
            lower.replace(hit, match.length, lowered(*value));
            // On after the inserted text: a name holding its own token is not expanded again.
            from = hit + value->size();
        }
    }
    return text;
}

std::string formatGroupedNumber(int64_t value, uint8_t language) {
    const char* separator = ",";
    switch (language) {
        // These bytes are a no-break space in UTF-8, which is why the separator is a string and
        // not a char.
        case 3: case 9: case 10: case 11: case 13: case 16: case 26: separator = "\xC2\xA0"; break;
        case 4: case 5: case 6: case 7: case 8: case 14: case 35: separator = "."; break;
        default: break;
    }
    // In 64 bits, so that the most negative value has a magnitude too.
    uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits left are a multiple of three. For 1234567 that
        // is before the 2 (six left) and the 5 (three left), giving 1,234,567; the i > 0 test
        // stops 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::string formatClockTime(int hours, int minutes, uint8_t language) {
    // The second modulo brings negatives into range, as % keeps the sign in C++: -1 becomes 23,
    // and 25 becomes 1. Minutes wrap on their own without changing the hour.
    const int h = (hours % 24 + 24) % 24;
    const int m = (minutes % 60 + 60) % 60;
    char text[32];
    switch (language) {
        // On the 12-hour clock both 0 and 12 show as 12, so hour 0 gives "12:00 am" and hour 12
        // gives "12:00 pm".
        case 1: case 42: std::snprintf(text, sizeof text, "%d:%02d %s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "am" : "pm"); break;
        case 2: case 3: case 4: case 5: case 16: case 29: std::snprintf(text, sizeof text, "%02d:%02d", h, m); break;
        case 8: case 36: case 39: case 40: std::snprintf(text, sizeof text, "%02d.%02d", h, m); break;
        case 11: case 26: case 28: std::snprintf(text, sizeof text, "%d.%02d", h, m); break;
        default: std::snprintf(text, sizeof text, "%d:%02d", h, m); break;
    }
    return text;
}

std::string dayName(int n) {
    static constexpr std::array<const char*, 7> kBuiltIn = {"Domingo",      "Segunda-feira", "Terça-feira", "Quarta-feira",
                                                            "Quinta-feira", "Sexta-feira",   "Sábado"};
    if (const std::shared_ptr<const StringTable> table = lookupStringTable(kDayNames, kUiTextGroup); table && n >= 1) {
        const uint8_t language = uiLanguageCode();
        // An entry is tried if either the current language or language 1 has that many; if its
        // text is empty, the built-in name is used.
        const size_t count = std::max(table->countForLanguage(language), table->countForLanguage(1));
        if (static_cast<size_t>(n) <= count) {
            std::string text = table->get(static_cast<size_t>(n - 1), language);
            if (!text.empty()) return text;
        }
    }
    // A number outside 1 to 7 that the table did not answer gives an empty string.
    return n >= 1 && n <= 7 ? kBuiltIn[static_cast<size_t>(n - 1)] : "";
}

std::string dayList(int flags) {
    std::string out;
    for (int bit = 0; bit < 7; ++bit) {
        if (!(flags & 1 << bit)) continue;
        if (!out.empty()) out += ", ";
        // Bit 0 is day 2 and bit 5 is day 7, while bit 6 wraps round to day 1, which therefore
        // comes last. Flags 0x41 give "Segunda-feira, Domingo" with the built-in names.
        out += dayName(bit == 6 ? 1 : bit + 2);
    }
    return out;
}

std::string stringEntry(uint32_t group, uint32_t instance, int n) {
    // Group 0 stands for no group, as passed by tokens without a stack object. Entry numbers start
    // at 1, so lower ones are turned away before n - 1 is cast to an unsigned index.
    if (group == 0 || n < 1) return {};
    const std::shared_ptr<const StringTable> table = lookupStringTable(instance, group);
    return table ? table->get(static_cast<size_t>(n - 1), uiLanguageCode()) : std::string();
}

}  // namespace qvt::vm
