/*
 * Finds the text that an animation list holds at an index and turns that text into the name to
 * play. animationFromList picks the search by list number: by age in the global group, by age in a
 * pair of groups, or plainly in that pair. The entry it returns is raw text; personAnimationName
 * and taviToTaviAnimationName then parse its first item and choose between age forms by asking the
 * VM's animation cache which names it knows. Nothing is kept between calls, and a missing entry,
 * an empty name or a missing partner ends in a VMError.
 */
#include "vm/animation/animation_list.h"

#include <optional>
#include <vector>

#include "res/string_table.h"
#include "vm/primitives/animation_names.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint8_t kEnglish = 1;

// Gives a view into the caller's text, so that text must outlive the result. Text of blanks and
// tabs alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view cutAtAt(std::string_view text) { return text.substr(0, text.find('@')); }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

int16_t lifeStage(const Object& who) { return who.isPerson() ? who.person->data[person::LifeStage] : 0; }

enum class Age { Adult, Elder, Teen, Child, Toddler, Baby };

// Stage 0 is taken as adult before the other tests, or it would fall through to Baby. 17 gives
// Teen, 51 Elder and 3 to 15 Child, while 1 and negative stages end as Baby.
Age ageOf(const Object& who) {
    if (!who.isPerson()) return Age::Adult;
    const int16_t stage = lifeStage(who);
    if (stage == 0 || (stage >= 19 && stage <= 50)) return Age::Adult;
    if (stage > 50) return Age::Elder;
    if (stage >= 16) return Age::Teen;
    if (stage >= 3) return Age::Child;
    if (stage == 2) return Age::Toddler;
    return Age::Baby;
}

uint16_t ownList(Age age) {
    switch (age) {
        case Age::Adult: return kAdultAnimationList;
        case Age::Elder: return 0x8B;
        case Age::Teen: return 0x8A;
        case Age::Child: return 0x82;
        case Age::Toddler: return 0x89;
        case Age::Baby: return 0x91;
    }
    return kAdultAnimationList;
}

bool usesAdultForm(Age age) { return age == Age::Teen || age == Age::Elder; }

// What one list answers for an index: the entry, or why there is none.
struct Lookup {
    const StringTable* table = nullptr;
    std::optional<std::string> entry;
};

// A result without an entry has two meanings: no table means the list was not found, a table means
// the index is outside it. failLookup words its error by that difference. Group 0 finds nothing.
Lookup lookUp(CodeLibrary& library, uint32_t group, uint16_t instance, int index) {
    Lookup result;
    if (group == 0) return result;
    result.table = library.stringTable(group, instance);
    if (result.table && index >= 0 && static_cast<size_t>(index) < result.table->countForLanguage(kEnglish)) {
        result.entry = result.table->get(static_cast<size_t>(index), kEnglish);
    }
    return result;
}

[[noreturn]] void failLookup(const StringTable* table, uint16_t list, int index) {
    if (!table) throw VMError("no animation list " + hexString(list));
    throw VMError("animation " + std::to_string(index) + " out of range of list " + hexString(list) + " (" +
                  std::to_string(table->countForLanguage(kEnglish)) + ")");
}

// The code owner's group and its semi-global group, or the frame's pair when the running
// tree belongs to neither (nor to the global group).
std::vector<uint32_t> groupPair(Context& context) {
    CodeLibrary& library = context.vm.library;
    const Object* owner = context.vm.objectById(context.frame.codeOwner);
    // Without a code owner the thread's object gives the groups. Without that too both are 0,
    // which lookUp skips, unless the frame's group replaces them below.
    if (!owner) owner = context.vm.objectById(context.thread.objectId);
    uint32_t own = owner ? owner->group : 0;
    uint32_t semi = owner ? owner->semiGlobalGroup : 0;
    const uint32_t frame = context.frame.group;
    if (frame != 0 && frame != own && frame != semi && frame != kGlobalGroup) {
        own = frame;
        semi = library.semiGlobalGroup(frame);
    }
    return {own, semi};
}

// The first list of the pair with a non-empty entry, else the first with the entry at all.
Lookup lookUpPair(Context& context, const std::vector<uint32_t>& groups, uint16_t instance, int index) {
    // An empty string does not end the search but a "." does, so the second group can fill in an
    // empty entry of the first, not a dot. If neither has the index, the first table found goes
    // back for the error message.
    Lookup withEntry;
    Lookup withTable;
    for (uint32_t group : groups) {
        Lookup one = lookUp(context.vm.library, group, instance, index);
        if (one.entry && !one.entry->empty()) return one;
        if (one.entry && !withEntry.entry) withEntry = one;
        if (one.table && !withTable.table) withTable = one;
    }
    return withEntry.entry ? withEntry : withTable;
}

// List 0x80: the global lists by age.
std::string ageListEntry(Context& context, const Object& who, int index) {
    CodeLibrary& library = context.vm.library;
    const Age age = ageOf(who);
    // Teens and elders fall back on list 0x81. For the other ages this is their own list again, so
    // a child's blank or unknown entry comes back unchanged.
    const uint16_t adultForm = usesAdultForm(age) ? kAdultAnimationList : ownList(age);
    const Lookup own = lookUp(library, kGlobalGroup, ownList(age), index);
    if (own.entry) {
        if (age != Age::Adult && (isBlankAnimationEntry(*own.entry) ||
                                  !context.vm.animations.knows(parseAnimationSpec(firstAnimationItem(*own.entry)).name))) {
            if (Lookup adult = lookUp(library, kGlobalGroup, adultForm, index); adult.entry) return *adult.entry;
        }
        return *own.entry;
    }
    const Lookup adult = lookUp(library, kGlobalGroup, adultForm, index);
    if (adult.entry) return *adult.entry;
    // The adult list is the last resort for every age: a child's index past the end of 0x82 is
    // answered from 0x81.
    const Lookup global = lookUp(library, kGlobalGroup, kAdultAnimationList, index);
    if (global.entry) return *global.entry;
    // The message names list 0x80, which was asked for, while the count comes from the first table
    // found in this order.
    failLookup(global.table ? global.table : adult.table ? adult.table : own.table, kAgeAnimationList, index);
}

// List 0x81 for a person: its age's list of the group pair, else 0x81 of the pair.
std::string personListEntry(Context& context, const Object& who, int index) {
    const std::vector<uint32_t> groups = groupPair(context);
    const Age age = ageOf(who);
    const Lookup own = lookUpPair(context, groups, ownList(age), index);
    if (own.entry) {
        // The blank test comes first because personAnimationName throws on an empty name. That
        // call applies the age form, so a teen's "a-wave" passes when either "t-wave" or "a-wave"
        // is known.
        if (usesAdultForm(age) &&
            (isBlankAnimationEntry(*own.entry) ||
             !context.vm.animations.knows(personAnimationName(context.vm, who, *own.entry)))) {
            if (Lookup adult = lookUpPair(context, groups, kAdultAnimationList, index); adult.entry) return *adult.entry;
        }
        return *own.entry;
    }
    const Lookup adult = lookUpPair(context, groups, kAdultAnimationList, index);
    if (!adult.entry) failLookup(adult.table, kAdultAnimationList, index);
    return *adult.entry;
}

}  // namespace

std::string_view firstAnimationItem(std::string_view entry) { return entry.substr(0, entry.find(',')); }

// The name and argument are copied, so the result may outlive the item. For "a-wave@2 (carry" the
// name is "a-wave" and the argument "carry": a missing ")" lets the argument run to the end, as
// happens when firstAnimationItem cuts at a comma inside the parentheses.
AnimationSpec parseAnimationSpec(std::string_view item) {
    const std::string_view text = trimmed(item);
    AnimationSpec spec;
    spec.blank = text.empty() || text == ".";
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        const std::string_view rest = text.substr(open + 1);
        spec.argument = cutAtAt(trimmed(rest.substr(0, rest.find(')'))));
    }
    spec.name = cutAtAt(trimmed(text.substr(0, open)));
    return spec;
}

// Only the part before the first comma counts, in either case: "Idle, 5" gives 4. An empty or
// unknown argument gives 2.
uint8_t animationKind(std::string_view argument) {
    const std::string kind = lowered(trimmed(argument.substr(0, argument.find(','))));
    if (kind == "carry") return 3;
    if (kind == "idle") return 4;
    if (kind == "gesture") return 5;
    if (kind == "reaction") return 6;
    if (kind == "facial") return 7;
    if (kind == "facialidle" || kind == "facial idle") return 8;
    if (kind == "receptivity") return 9;
    return 2;
}

bool isBlankAnimationEntry(std::string_view entry) {
    const std::string_view item = trimmed(firstAnimationItem(entry));
    return item.empty() || item == ".";
}

std::string animationFromList(Context& context, const Object& who, uint16_t list, int index) {
    if (list == kAgeAnimationList) return ageListEntry(context, who, index);
    if (list == kAdultAnimationList && who.isPerson()) return personListEntry(context, who, index);
    // List 0x81 also comes here when the object is no person, and is then read without regard to
    // age.
    const Lookup found = lookUpPair(context, groupPair(context), list, index);
    if (!found.entry) failLookup(found.table, list, index);
    return *found.entry;
}

std::string personAnimationName(VM& vm, const Object& person, std::string_view entry) {
    std::string name = parseAnimationSpec(firstAnimationItem(entry)).name;
    if (trimmed(name).empty()) throw VMError("Animation name is empty string.");
    const std::string prefix = agePrefix(person);
    // Only the leading "a" is replaced, so for a teen "a-wave" becomes "t-wave" and "a2o-sit"
    // becomes "t2o-sit". When the cache lacks the new name, the adult name stays.
    if ((prefix == "t" || prefix == "e") && name.size() > 1 && (name.starts_with("a-") || name.starts_with("a2"))) {
        std::string candidate = prefix + name.substr(1);
        if (vm.animations.knows(candidate)) return candidate;
    }
    return name;
}

std::string taviToTaviAnimationName(Context& context, const Object& person, std::string_view entry) {
    VM& vm = context.vm;
    auto partnerOf = [](const InteractionEntry& e) -> int { return e.iconId != 0 ? e.iconId : e.targetId; };
    int partnerId = context.frame.stackObject;
    if (person.isPerson()) {
        const PersonRecord& record = *person.person;
        // The running interaction decides the partner, a nested one before the active queue entry.
        // The frame's stack object serves when there is neither, or when the performer is no
        // person.
        if (record.currentNested) {
            partnerId = partnerOf(*record.currentNested);
        } else if (record.activeIndex >= 0 && static_cast<size_t>(record.activeIndex) < record.queue.size()) {
            partnerId = partnerOf(record.queue[static_cast<size_t>(record.activeIndex)]);
        }
    }
    const Object* partner = vm.objectById(partnerId);
    if (!partner || !partner->isPerson()) {
        throw VMError(90, "Tavi-to-Tavi animation without a Tavi: stack object " +
                              std::to_string(context.frame.stackObject) + ", target " +
                              std::to_string(partner ? partnerId : 0));
    }
    const std::string name = parseAnimationSpec(firstAnimationItem(entry)).name;
    const char x = taviToTaviLetter(person);
    const char y = taviToTaviLetter(*partner);
    auto named = [&](char p, char q) { return std::string{p} + "2" + q + "-" + name; };
    // The person's letter gives way to the adult one before the partner's does. With letters t and
    // c and the name "hug" the order is "t2c-hug", "a2c-hug", "t2a-hug", "a2a-hug".
    for (const auto& [p, q] : {std::pair{x, y}, std::pair{'a', y}, std::pair{x, 'a'}, std::pair{'a', 'a'}}) {
        std::string candidate = named(p, q);
        if (vm.animations.knows(candidate)) return candidate;
    }
    // No form is known, so the caller gets the name with both real letters and must expect the
    // cache not to have it.
    return named(x, y);
}

}  // namespace qvt::vm
