/*
 * Builds one Library from a resource index: definitions from property-set XML, want trees, the
 * tuning document and text tables. loadLibrary runs one pass for each of these four and wraps
 * every step in guarded, so an exception ends that resource's step and the load goes on. Property
 * keys are lower-cased before definitionFromProperties looks them up, and the small readers leave
 * a field's default in place when its key is absent. The remaining functions turn text, ages and
 * ids into the constants or entries that other want code compares against.
 */
#include "vm/interaction/want_library.h"

#include <exception>
#include <string>

#include "res/property_set.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "res/warn_once.h"
#include "vm/interaction/wants_xml.h"

namespace qvt::wants {
namespace {

using Properties = std::map<std::string, std::string>;

const std::string* find(const Properties& properties, const char* key) {
    const auto it = properties.find(key);
    return it == properties.end() ? nullptr : &it->second;
}

// An absent key leaves the field untouched, so the member defaults of WantDefinition hold: a
// definition without "integermultiplier" keeps 1, not 0.
template <typename T>
void readInteger(const Properties& properties, const char* key, T& field) {
    if (const std::string* text = find(properties, key)) field = static_cast<T>(parseInteger(*text, field));
}

void readText(const Properties& properties, const char* key, std::string& field) {
    if (const std::string* text = find(properties, key)) field = trimmed(*text);
}

void readBoolean(const Properties& properties, const char* key, bool& field) {
    if (const std::string* text = find(properties, key)) field = parseBoolean(*text);
}

// Text that is neither "power" nor "memorable" counts as Normal; case and surrounding blanks do
// not matter.
uint8_t levelFromText(std::string_view text) {
    const std::string t = lowered(trimmed(text));
    if (t == "power") return want_level::Power;
    if (t == "memorable") return want_level::Memorable;
    return want_level::Normal;
}

uint8_t operatorFromText(std::string_view text) {
    // The order must follow integer_operator, because the position plus one is the constant:
    // "greater_then" is at 2 and gives 3, Greater. The spelling with "then" is what gets matched,
    // so "less_than" gives None.
    static constexpr std::string_view kNames[] = {"equals", "less_then", "greater_then", "less_then_or_equals",
                                                  "greater_then_or_equals"};
    const std::string t = lowered(trimmed(text));
    for (uint8_t i = 0; i < 5; ++i) {
        if (t == kNames[i]) return static_cast<uint8_t>(i + 1);
    }
    return integer_operator::None;
}

// The package is "Wants.package" in a folder named "Text", compared exactly.
bool isWantsTextPackage(const std::filesystem::path& path) {
    return path.filename() == "Wants.package" && path.parent_path().filename() == "Text";
}

// Runs one resource's step; a failure is reported and, with a prefix, remembered.
template <typename F>
void guarded(Library& library, const char* prefix, const char* category, const std::string& key, F&& step) {
    // Only the throwing step is cut short; what it had already stored in the library stays there.
    try {
        step();
    } catch (const std::exception& e) {
        // The text pass hands in a null prefix, so its failures are reported but do not appear in
        // loadErrors.
        if (prefix) library.loadErrors.push_back(prefix + std::string(e.what()));
        reportOnce(category, key, e.what());
    }
}

}  // namespace

WantDefinition definitionFromProperties(const Properties& p) {
    WantDefinition d;
    readInteger(p, "id", d.id);
    readText(p, "folder", d.folder);
    readText(p, "nodetext", d.nodeText);
    readInteger(p, "primaryicon", d.primaryIcon);
    readInteger(p, "secondaryicon", d.secondaryIcon);
    // Keeps the low 15 bits, so 0x8012 becomes 0x0012. wantText uses the result as the key into
    // texts.
    if (const std::string* text = find(p, "stringset")) d.stringSet = static_cast<uint16_t>(parseInteger(*text) & 0x7FFF);
    readText(p, "checktree", d.checkTree);
    readText(p, "feedbacktree", d.feedbackTree);
    readText(p, "taviarraytree", d.taviArrayTree);
    if (const std::string* text = find(p, "level")) d.level = levelFromText(*text);
    readInteger(p, "score", d.score);
    readInteger(p, "influence", d.influence);
    if (const std::string* text = find(p, "objecttype")) d.objectType = subjectKindFromText(*text);
    readText(p, "integertype", d.integerType);
    if (const std::string* text = find(p, "integeroperator")) d.integerOperator = operatorFromText(*text);
    readInteger(p, "integermultiplier", d.integerMultiplier);
    readBoolean(p, "eventrequirestavi", d.eventRequiresTavi);
    readBoolean(p, "eventrequiresobject", d.eventRequiresObject);
    readBoolean(p, "deprecated", d.deprecated);
    return d;
}

uint8_t subjectKindFromText(std::string_view text) {
    // Same scheme as the operators: position plus one is the subject_kind constant. An object
    // subject is written "guid" in the data, so "guid" gives 2, Object.
    static constexpr std::string_view kNames[] = {"tavi", "guid", "category", "skill", "career"};
    const std::string t = lowered(trimmed(text));
    for (uint8_t i = 0; i < 5; ++i) {
        if (t == kNames[i]) return static_cast<uint8_t>(i + 1);
    }
    return subject_kind::None;
}

std::string_view subjectKindName(uint8_t kind) {
    // This table has an entry for None, so the kind indexes it directly, without the offset used
    // when parsing.
    static constexpr std::string_view kNames[] = {"none", "Tavi", "object", "category", "skill", "career"};
    return kind < 6 ? kNames[kind] : "?";
}

std::string_view lifeStageName(int32_t stage) {
    switch (stage) {
        case life_stage::Adult: return "adult";
        case life_stage::Child: return "child";
        case life_stage::Toddler: return "toddler";
        case life_stage::Teen: return "teen";
        case life_stage::Elder: return "elder";
        case life_stage::Baby: return "baby";
        default: return "?";
    }
}

int32_t lifeStageFromAge(int16_t age) {
    // Exact ages come first because the ranges below cannot yield Baby: only age 1 does. Other
    // ages fall through, for example 0 to Toddler, 10 to Child, 17 to Teen and 30 to Adult.
    switch (age) {
        case 1: return life_stage::Baby;
        case 2: return life_stage::Toddler;
        case 3: return life_stage::Child;
        case 16: return life_stage::Teen;
        case 19: return life_stage::Adult;
        case 51: return life_stage::Elder;
        default: break;
    }
    if (age > 50) return life_stage::Elder;
    if (age > 18) return life_stage::Adult;
    if (age >= 16) return life_stage::Teen;
    if (age < 3) return life_stage::Toddler;
    return life_stage::Child;
}

std::string Library::wantText(const WantDefinition& definition, size_t index) const {
    const auto it = texts.find(definition.stringSet);
    return it == texts.end() ? std::string() : it->second.get(index, uiLanguageCode());
}

const WantCategory* Library::category(int32_t id) const {
    for (const WantCategory& c : tuning.categories) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

Library loadLibrary(const ResourceIndex& index) {
    Library library;
    for (const ResourceRef& ref : index.entriesOfType(kWantDefinitionType)) {
        guarded(library, "want definition: ", "want definition", std::to_string(ref.entry->instance), [&] {
            const std::vector<uint8_t> bytes = index.readEntry(ref);
            const PropertySet raw =
                readPropertySetXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            Properties properties;
            // Keys that differ only in case collapse into one, and the later one in the property
            // set wins.
            for (const auto& [key, value] : raw) properties.insert_or_assign(lowered(key), value);
            WantDefinition definition = definitionFromProperties(properties);
            // Id 0 marks a definition without a usable id and is dropped. When two resources carry
            // the same id, the one read later replaces the earlier.
            if (definition.id != 0) library.definitions.insert_or_assign(definition.id, std::move(definition));
        });
    }
    for (const ResourceRef& ref : index.entriesOfType(kWantTreeType)) {
        guarded(library, "want tree: ", "want tree", std::to_string(ref.entry->instance),
                [&] { library.loadTree(index.readEntry(ref)); });
    }
    guarded(library, "want tuning: ", "want tuning", "", [&] {
        // Without a tuning resource the default-constructed tuning stays, and no error is
        // recorded.
        if (const auto bytes = index.load({type::UI, kTuningGroup, kTuningInstance, 0})) {
            library.tuning = parseWantTuning(*bytes);
        }
    });
    for (const ResourceRef& ref : index.entriesOfType(type::STR)) {
        // String tables of other packages must be left out, since their instances could take the
        // same keys as the want texts.
        if (!isWantsTextPackage(ref.package->path())) continue;
        guarded(library, nullptr, "want texts", std::to_string(ref.entry->instance), [&] {
            // The key is the low 16 bits of the instance, so 0x00010012 and 0x00000012 share key
            // 0x0012 and the later table wins.
            library.texts.insert_or_assign(static_cast<uint16_t>(ref.entry->instance & 0xFFFF),
                                           parseStringTable(index.readEntry(ref)));
        });
    }
    return library;
}

}  // namespace qvt::wants
