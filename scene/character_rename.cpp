/*
 * Finds the names table, compares it with the wanted names and, when they differ, writes the whole
 * package anew with that one table replaced. The new table is built completely before the package
 * file is closed and copying begins.
 */
#include "scene/character_rename.h"

#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"
#include "res/package_replace.h"
#include "res/resource_writers.h"
#include "res/string_table.h"
#include "scene/appearance.h"

namespace qvt::morv {

bool renameCharacterFile(const std::filesystem::path& path, const std::string& firstName,
                         const std::string& familyName) {
    DbpfPackage package(path);
    const DbpfEntry* names = nullptr;
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != type::CTSS) continue;
        // The reader takes the names from the table at 2000; another table stands in only
        // when there is none there.
        if (entry.instance == kCharacterNamesInstance) {
            names = &entry;
            break;
        }
        if (!names) names = &entry;
    }
    if (!names) return false;
    const StringTable table = parseStringTable(package.read(*names));
    const uint8_t language = uiLanguageCode();
    if (table.get(0, language) == firstName && table.get(2, language) == familyName) return false;

    // The order is the table's own: 0 first name, 1 description, 2 family name. Texts from 3 up
    // follow as far as language 1 reaches, so a count of 5 keeps texts 3 and 4.
    std::vector<std::string> texts = {firstName, table.get(1, language), familyName};
    const size_t count = table.countForLanguage(1);
    for (size_t i = 3; i < count; ++i) texts.push_back(table.get(i, language));
    std::vector<uint8_t> bytes = writeStringTable(texts);

    package.closeFile();
    DbpfWriter writer;
    for (const DbpfEntry& entry : package.entries()) {
        // DIR is left out of the copy; each entry's compressed flag and uncompressed size go to
        // the writer instead.
        if (entry.type == type::DIR) continue;
        if (entry.key() == names->key()) {
            writer.add(entry.key(), bytes, true);
        } else {
            writer.addEntry(entry.key(), package.readRaw(entry), entry.uncompressedSize, entry.compressed);
        }
    }
    writePackageReplacing(writer, path, ".names");
    return true;
}

}  // namespace qvt::morv
