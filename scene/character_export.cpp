#include "scene/character_export.h"

#include <exception>
#include <random>
#include <string_view>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/dbpf_writer.h"
#include "res/hex_string.h"
#include "res/object_definition.h"
#include "res/package_replace.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "res/string_table.h"

namespace qvt::morv {
namespace {

namespace fs = std::filesystem;

constexpr size_t kNameSize = 64;
constexpr size_t kWordsStart = kNameSize + 4;
constexpr size_t kPlainWordCount = 80;
constexpr uint16_t kPersonType = 2;

uint32_t guidOf(const Objd& objd) {
    if (objd.words.size() < 13) return 0;
    if (objd.words.size() == 13) return objd.word(objd_word::GuidLow);
    return objd.word(objd_word::GuidLow) | static_cast<uint32_t>(objd.word(objd_word::GuidHigh)) << 16;
}

void storeWord(std::vector<uint8_t>& bytes, size_t word, uint16_t value) {
    const size_t at = kWordsStart + 2 * word;
    if (at + 2 > bytes.size()) return;
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A definition with no fields but a person's: the name, a version, 80 words, no title.
std::vector<uint8_t> plainDefinition() {
    std::vector<uint8_t> out(kNameSize, 0);
    appendU32(out, 0x8C);
    out.resize(kWordsStart + 2 * kPlainWordCount, 0);
    appendU32(out, 0);
    return out;
}

std::vector<uint8_t> characterDefinition(const ResourceIndex& index, uint32_t templateGuid, TaviExportResult& result) {
    for (const ResourceRef& ref : index.entriesOfType(type::OBJD)) {
        try {
            std::vector<uint8_t> bytes = index.readEntry(ref);
            if (guidOf(parseObjd(bytes)) == templateGuid) return bytes;
        } catch (const std::exception&) {
            // Definitions that do not read are no one's template.
        }
    }
    result.warnings.push_back("template OBJD " + hexString(templateGuid) + " not found: a plain one written");
    return plainDefinition();
}

uint32_t freshGuid() {
    std::random_device device;
    std::mt19937 random(device());
    return (random() & 0xFFFFF) | 0x0FD00000;
}

// An STR# table of format 0xFFFD with every entry's language kept.
std::vector<uint8_t> tableBytes(const StringTable& table) {
    std::vector<uint8_t> out;
    appendFixedString(out, table.name, kNameSize);
    appendU16(out, 0xFFFD);
    appendU16(out, static_cast<uint16_t>(table.entries.size()));
    for (const StringTable::Entry& entry : table.entries) {
        appendU8(out, entry.language);
        appendBytes(out, std::string_view(entry.text).substr(0, entry.text.find('\0')));
        appendU8(out, 0);
        appendBytes(out, std::string_view(entry.description).substr(0, entry.description.find('\0')));
        appendU8(out, 0);
    }
    return out;
}

// The entry that StringTable::get(index, language) reads, made when there is none.
StringTable::Entry& entryFor(StringTable& table, size_t index, uint8_t language) {
    const uint8_t pair = language == 35 ? 14 : language == 14 ? 35 : language;
    for (const uint8_t wanted : {language, pair, uint8_t{1}}) {
        size_t seen = 0;
        for (StringTable::Entry& entry : table.entries)
            if (entry.language == wanted && seen++ == index) return entry;
    }
    if (index < table.entries.size()) return table.entries[index];
    while (table.entries.size() <= index) table.entries.push_back({language, "", "", 0});
    return table.entries[index];
}

uint32_t numberField(const PropertySet& set, const std::string& name, uint32_t fallback) {
    const auto it = set.find(name);
    if (it == set.end()) return fallback;
    try {
        return static_cast<uint32_t>(std::stoul(it->second, nullptr, 0));
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string textField(const PropertySet& set, const std::string& name) {
    const auto it = set.find(name);
    return it == set.end() ? std::string() : it->second;
}

}  // namespace

TaviExportResult exportTavi(const ResourceIndex& index, const PartCatalog&, FaceLibrary&, const Appearance& appearance,
                            const std::string& fileStem, const fs::path& path, bool) {
    TaviExportResult result;
    result.guid = appearance.guid != 0 ? appearance.guid : freshGuid();

    const uint32_t templateGuid = appearance.templateGuid != 0 ? appearance.templateGuid : kDefaultTemplateGuid;
    std::vector<uint8_t> objd = characterDefinition(index, templateGuid, result);
    std::fill(objd.begin(), objd.begin() + static_cast<ptrdiff_t>(kNameSize), 0);
    const std::string name = (fileStem + " - " + appearance.firstName).substr(0, kNameSize - 1);
    std::copy(name.begin(), name.end(), objd.begin());
    storeWord(objd, objd_word::Type, kPersonType);
    storeWord(objd, objd_word::GuidLow, static_cast<uint16_t>(result.guid));
    storeWord(objd, objd_word::GuidHigh, static_cast<uint16_t>(result.guid >> 16));

    PropertyValueMap look;
    const auto number = [&](const std::string& key, uint32_t value) {
        look[key] = {PropertyValue::Kind::Uint32, std::to_string(value)};
    };
    const auto text = [&](const std::string& key, const std::string& value) {
        look[key] = {PropertyValue::Kind::String, value};
    };
    number("age", appearance.age);
    number("gender", appearance.gender);
    text("skincolor", appearance.customSkin.empty() ? guidText(appearance.skinTone) : appearance.customSkin);
    text("haircolor", guidText(appearance.hairColour));
    text("eyecolor", appearance.eyeColour);
    text("facepart", appearance.facePart);
    number("templateguid", appearance.templateGuid);
    number("listcnt", 0);
    uint32_t part = 0;
    for (const auto& [category, slots] : appearance.parts) {
        for (const auto& [slot, partName] : slots) {
            number("pk" + std::to_string(part), category << 16 | slot);
            text("pn" + std::to_string(part), partName);
            ++part;
        }
    }
    number("partcnt", part);

    DbpfWriter writer;
    writer.add({type::OBJD, kCharacterGroup, 1, 0}, std::move(objd), true);
    writer.add({type::CTSS, kCharacterGroup, 1, 0},
               writeStringTable({appearance.firstName, "", appearance.lastName}), true);
    writer.add({kAgedType, kCharacterGroup, 1, 0}, writePropertySetXml(look), true);
    result.resourceCount = writer.entries().size();
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    writePackageReplacing(writer, path, ".new");
    return result;
}

bool exportCharacterPackages(const ResourceIndex& index, uint32_t guid, const fs::path& path) {
    for (const ResourceRef& ref : index.entriesOfType(type::OBJD)) {
        std::vector<uint8_t> bytes;
        try {
            bytes = index.readEntry(ref);
            if (guidOf(parseObjd(bytes)) != guid || guid == 0) continue;
        } catch (const std::exception&) {
            continue;
        }
        DbpfWriter writer;
        writer.add({type::OBJD, kCharacterGroup, ref.entry->instance, 0}, std::move(bytes), true);
        for (const DbpfEntry& entry : ref.package->entries()) {
            if (entry.group != ref.entry->group || (entry.type != type::CTSS && entry.type != kAgedType)) continue;
            writer.add({entry.type, kCharacterGroup, entry.instance, entry.instanceHigh}, ref.package->read(entry), true);
        }
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        writePackageReplacing(writer, path, ".new");
        return true;
    }
    return false;
}

bool setCharacterNames(const fs::path& path, const std::string& firstName, const std::string& lastName) {
    DbpfPackage package(path);
    const DbpfEntry* names = nullptr;
    for (const DbpfEntry& entry : package.entries())
        if (entry.type == type::CTSS && !names) names = &entry;
    StringTable table = names ? parseStringTable(package.read(*names)) : StringTable{};
    const uint8_t language = uiLanguageCode();
    if (names && table.get(0, language) == firstName && table.get(2, language) == lastName) return false;
    entryFor(table, 0, language).text = firstName;
    entryFor(table, 2, language).text = lastName;

    DbpfWriter writer;
    for (const DbpfEntry& entry : package.entries()) {
        if (&entry == names) {
            writer.add(entry.key(), tableBytes(table), true);
        } else {
            writer.addEntry(entry.key(), package.readRaw(entry), entry.uncompressedSize, entry.compressed);
        }
    }
    if (!names) writer.add({type::CTSS, kCharacterGroup, 1, 0}, tableBytes(table), true);
    package.closeFile();
    writePackageReplacing(writer, path, ".names");
    return true;
}

Appearance appearanceFromCharacter(DbpfPackage& package, uint32_t group, const PartCatalog&, uint32_t instance) {
    const DbpfEntry* aged = nullptr;
    for (const DbpfEntry& entry : package.entries())
        if (entry.type == kAgedType && entry.group == group && entry.instance == instance && !aged) aged = &entry;
    if (!aged) throw FormatError("no AGED");
    const PropertySet look = readPropertySet(package.read(*aged));

    Appearance appearance;
    appearance.age = numberField(look, "age", appearance.age);
    appearance.gender = numberField(look, "gender", appearance.gender);
    const std::string skin = textField(look, "skincolor");
    if (const uint32_t tone = parseGuidId(skin); tone != 0) {
        appearance.skinTone = tone;
    } else {
        appearance.customSkin = skin;
    }
    if (const uint32_t hair = parseGuidId(textField(look, "haircolor")); hair != 0) appearance.hairColour = hair;
    appearance.eyeColour = textField(look, "eyecolor");
    appearance.facePart = textField(look, "facepart");
    appearance.templateGuid = numberField(look, "templateguid", 0);
    const uint32_t parts = numberField(look, "partcnt", 0);
    for (uint32_t i = 0; i < parts && i < look.size(); ++i) {
        const uint32_t key = numberField(look, "pk" + std::to_string(i), 0);
        appearance.parts[key >> 16][key & 0xFFFF] = textField(look, "pn" + std::to_string(i));
    }

    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type == type::OBJD && appearance.guid == 0) appearance.guid = guidOf(parseObjd(package.read(entry)));
        if (entry.type == type::CTSS && appearance.firstName.empty() && appearance.lastName.empty()) {
            const StringTable table = parseStringTable(package.read(entry));
            appearance.firstName = table.get(0, uiLanguageCode());
            appearance.lastName = table.get(2, uiLanguageCode());
        }
    }
    return appearance;
}

}  // namespace qvt::morv
