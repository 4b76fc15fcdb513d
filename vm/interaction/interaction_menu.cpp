/*
 * Builds the list of choices for one person and one object, and turns typed text into object ids
 * and script text into display text. menuInteractions walks the object's table, runs the check
 * tree of each entry the person may use and records the answer, so building a menu executes
 * scripts and can change or remove objects. describeMenuInteraction turns a chosen line back into
 * a full entry. Action strings in a menu have already gone through expandActionString, which the
 * Add/Change the Action String primitive calls while the check tree runs.
 */
#include "vm/interaction/interaction_menu.h"

#include <cctype>
#include <limits>

#include "res/object_definition.h"
#include "res/string_table.h"
#include "vm/interaction/interaction_table.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 are where char is signed. Folding goes byte by byte, so a multi-byte character
// is not treated as a unit.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool placed(const Object& object) { return object.x >= 0 && object.y >= 0; }

// Empty text is no number, so callers go on to their name or default branch; "-5" is none either,
// because of its sign.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string objectName(const Object& object) { return object.definition ? lowered(object.definition->name) : std::string(); }

// Replaces every occurrence of the token; `value` returns the text for it or nothing to
// leave it. An indexed token needs ":" and a digit after it and takes every digit.
template <typename Value>
void replaceToken(std::string& text, std::string_view token, bool indexed, Value&& value) {
    size_t from = 0;
    while ((from = text.find(token, from)) != std::string::npos) {
        size_t end = from + token.size();
        int index = 0;
        if (indexed) {
            // The colon and one digit must both fit, hence the test of end + 1: "$Local:" at the
            // end of the text stays as it is.
            if (end + 1 >= text.size() || text[end] != ':' || !std::isdigit(static_cast<unsigned char>(text[end + 1]))) {
                from = end;
                continue;
            }
            ++end;
            int64_t n = 0;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
                // Saturates: so many digits name no local, and the token stays.
                n = std::min<int64_t>(n * 10 + (text[end] - '0'), std::numeric_limits<int>::max());
                ++end;
            }
            index = static_cast<int>(n);
        }
        std::string replacement;
        try {
            replacement = value(index);
        } catch (const VMError&) {
            // A value that throws costs only this token: its text stays and the search goes on
            // behind it.
            from = end;
            continue;
        }
        text.replace(from, end - from, replacement);
        // Resuming behind the replacement keeps a value that itself contains the token from being
        // expanded endlessly.
        from += replacement.size();
    }
}

}  // namespace

std::vector<std::string> splitMenuPath(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        // Text without a slash gives one piece, and a trailing slash gives an empty last one:
        // "Play/" becomes "Play" and "".
        pieces.emplace_back(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return pieces;
        start = slash + 1;
    }
}

std::string displayName(VM& vm, int16_t objectId) {
    const Object* object = vm.objectById(objectId);
    if (!object || !object->definition) return "?";
    const std::string& name = object->definition->name;
    if (object->isPerson() && name.size() > 2) {
        if (const size_t dash = name.find(" - "); dash != std::string::npos) return name.substr(dash + 3);
    }
    return object->definition->title.empty() ? name : object->definition->title;
}

std::string expandActionString(Context& context, std::string text) {
    VM& vm = context.vm;
    const auto local = [&](int index) -> int16_t { return checkedVectorElement(context.frame.locals, index, "local"); };
    const auto nameOfLocal = [&](int index) { return displayName(vm, local(index)); };
    replaceToken(text, "$FullNameLocal", true, nameOfLocal);
    replaceToken(text, "$NameLocal", true, nameOfLocal);
    // This must come before "$Local", which also matches from the second character of "$$Local":
    // with 150 in local 2, "$$Local:2" would otherwise become "$150". Each pass also sees what
    // earlier passes inserted, so a name that contains "$Me" is expanded further down.
    replaceToken(text, "$$Local", true, [&](int index) { return "\xC2\xA7" + std::to_string(local(index)); });
    replaceToken(text, "$Local", true, [&](int index) { return std::to_string(local(index)); });
    replaceToken(text, "$Object", false, [&](int) { return displayName(vm, context.frame.stackObject); });
    replaceToken(text, "$Me", false, [&](int) { return displayName(vm, context.thread.objectId); });
    return text;
}

std::vector<InteractionName> VM::menuInteractions(int16_t personId, int16_t objectId, const MenuOptions& options) {
    std::vector<InteractionName> menu;
    const auto target = static_cast<int16_t>(multiTilePart(objectId));
    const Object* object = objectById(target);
    if (!object) return menu;
    const std::optional<InteractionTableRef> table = interactionTable(*object);
    if (!table) return menu;
    for (size_t position = 0; position < table->table->entries.size(); ++position) {
        // A check tree may have removed the object.
        if (!objectById(target)) break;
        const TtabEntry& tta = table->table->entries[position];
        const InteractionEntry entry = entryFromTta(static_cast<uint16_t>(target), *table, tta, options.language);
        InteractionName name;
        name.targetId = static_cast<uint16_t>(target);
        name.ttaIndex = entry.ttaIndex;
        name.position = position;
        // An entry without a name is listed by its number, such as "#12", so its text is not
        // empty.
        name.text = entry.name.empty() ? "#" + std::to_string(entry.ttaIndex) : entry.name;
        name.path = splitMenuPath(name.text);
        const bool never = entry.flags & tta_flag::Never;
        if (never) {
            name.hidden = 1;
        } else if (!options.showStarred) {
            // The star is looked for in the English title as well as in the shown one, so a
            // translation that lacks it is still hidden.
            const std::string english = table->strings ? table->strings->get(ttaTextIndex(tta), 1) : std::string();
            name.hidden = english.starts_with('*') || name.text.starts_with('*') ? 1 : 0;
        }
        if (const Object* person = objectById(personId)) name.notForPerson = mayUseInteraction(*person, *table, tta) ? 0 : 1;
        std::vector<ActionString> strings;
        if (!never && !name.notForPerson) {
            // Cleared just before the check, so that a 1 found afterwards was set during the run.
            // The person is looked up again each time because the tree may have removed them.
            if (Object* person = objectById(personId); person && person->person) person->person->menuMark = 0;
            name.checkCode = runInteractionCheck(personId, entry, &name.checkError, options.showStarred, options.rounds,
                                                 &strings);
            if (Object* person = objectById(personId); person && person->person) {
                name.checkMark = person->person->menuMark == 1 ? 1 : 0;
                person->person->menuMark = 0;
            }
        }
        // Action strings count once the tree has finished, whether with true (1) or false (2).
        // After an error (3) or a timeout (4) the plain entry is listed with that code.
        if (strings.empty() || (name.checkCode != 1 && name.checkCode != 2)) {
            menu.push_back(std::move(name));
            continue;
        }
        // Two strings give two lines in place of the entry, both with its ttaIndex and position.
        // They are shown and marked as passed even where the tree itself answered false or the
        // entry's own title is starred.
        for (const ActionString& s : strings) {
            InteractionName offered = name;
            offered.text = s.text;
            offered.path = splitMenuPath(s.text);
            offered.hidden = 0;
            offered.checkCode = 1;
            offered.fromActionString = 1;
            offered.args = s.args;
            offered.checkMark = 0;
            menu.push_back(std::move(offered));
        }
    }
    return menu;
}

// Lines made from action strings share one ttaIndex, so the table alone cannot tell them apart;
// the chosen text and arguments are therefore put onto the freshly described entry.
std::optional<InteractionEntry> VM::describeMenuInteraction(const InteractionName& name) {
    std::optional<InteractionEntry> entry = describeInteraction(static_cast<int16_t>(name.targetId), name.ttaIndex, 35);
    if (entry) {
        entry->name = name.text;
        entry->args = name.args;
    }
    return entry;
}

// Returns 0 for no match. A typed id finds a person who is not placed, while a name or empty text
// needs a placed one.
int16_t VM::objectFromText(std::string_view text) {
    if (allDigits(text)) {
        const Object* object = objectById(std::stoi(std::string(text)));
        return object && object->isPerson() ? object->id : 0;
    }
    if (text.empty()) {
        const Object* object = objectById(currentPerson);
        return object && object->isPerson() && placed(*object) ? object->id : 0;
    }
    const std::string wanted = lowered(text);
    for (const auto& [id, object] : objects) {
        if (object->isPerson() && placed(*object) && objectName(*object).find(wanted) != std::string::npos) return id;
    }
    return 0;
}

// Unlike in objectFromText, a typed id may name a person here; the search by name skips people and
// unplaced objects.
int16_t VM::objectFromTextAny(std::string_view text) {
    if (allDigits(text)) {
        const Object* object = objectById(std::stoi(std::string(text)));
        return object ? object->id : 0;
    }
    const std::string wanted = lowered(text);
    for (const auto& [id, object] : objects) {
        if (object->isPerson() || !placed(*object) || objectName(*object).find(wanted) == std::string::npos) continue;
        // The table is looked up on the part that multiTilePart names, but the result is the id of
        // the piece whose name matched.
        const Object* part = objectById(static_cast<int16_t>(multiTilePart(id)));
        if (part && interactionTable(*part)) return id;
    }
    return 0;
}

}  // namespace qvt::vm
