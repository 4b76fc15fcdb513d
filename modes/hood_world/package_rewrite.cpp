/*
 * Builds a changed package in memory from an existing one, then hands it to a caller, writes it
 * over the original or adds it to a transaction. All the rewrites end in the overload that takes
 * an open package, which walks the entries once and then appends what matched nothing. Resources
 * are matched by type and instance alone, so entries that differ only in group share one key. The
 * guards on the game's folder are separate functions that the rewrites do not call; callers must
 * ask them before writing.
 */
#include "modes/hood_world/package_rewrite.h"

#include <stdexcept>
#include <system_error>

#include "files/folder_paths.h"
#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"
#include "res/package_replace.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// The directory describes the other entries, so a copied one could disagree with the rewritten
// package.
constexpr uint32_t kDirectoryType = 0xE86B1EEF;

}  // namespace

DbpfWriter rewrittenPackage(const fs::path& package, const Replacements& replacements, const Removals& removals,
                            uint32_t group) {
    DbpfPackage source(package);
    return rewrittenPackage(source, replacements, removals, group);
}

DbpfPackage packageOfBytes(const fs::path& path, std::vector<uint8_t> bytes) {
    // The bytes are served under the given path from a file set in memory, so nothing has to exist
    // on disk there.
    auto files = std::make_shared<MemoryFiles>();
    files->put(path, std::move(bytes));
    return DbpfPackage(path, files);
}

DbpfWriter rewrittenPackage(DbpfPackage& source, const Replacements& replacements, const Removals& removals,
                            uint32_t group) {
    DbpfWriter writer;
    std::set<TypeInstance> matched;
    {
        for (const DbpfEntry& entry : source.entries()) {
            if (entry.type == kDirectoryType) continue;
            const TypeInstance key{entry.type, entry.instance};
            // Tested before the replacements, so for a key in both sets the old entry is dropped
            // and, left unmatched, the new bytes are appended at the end under the given group.
            if (removals.count(key)) continue;
            if (const auto it = replacements.find(key); it != replacements.end()) {
                // Keeps the entry's own full key, group included. If two entries share type and
                // instance, both receive the same replacement.
                writer.add(entry.key(), it->second, true);
                matched.insert(key);
                continue;
            }
            // The stored bytes go over without being unpacked, so their size and compressed flag
            // must go with them.
            writer.addEntry(entry.key(), source.readRaw(entry), entry.uncompressedSize, entry.compressed);
        }
    }
    for (const auto& [key, bytes] : replacements) {
        if (!matched.count(key)) writer.add({key.first, group, key.second, 0}, bytes, true);
    }
    return writer;
}

void rewritePackage(const fs::path& package, const Replacements& replacements, const Removals& removals,
                    uint32_t group) {
    writePackageReplacing(rewrittenPackage(package, replacements, removals, group), package, ".saving");
}

void rewritePackage(FileTransaction& change, const fs::path& package, const Replacements& replacements,
                    const Removals& removals, uint32_t group) {
    // Opened through the transaction's files, so changes made by its earlier steps are seen rather
    // than overwritten.
    DbpfPackage source(package, change.files());
    change.write(package, rewrittenPackage(source, replacements, removals, group).serialize());
}

Replacements readResources(const fs::path& package, const std::set<TypeInstance>& keys) {
    Replacements found;
    DbpfPackage source(package);
    for (const DbpfEntry& entry : source.entries()) {
        const TypeInstance key{entry.type, entry.instance};
        // Testing for an earlier find first spares reading duplicates. A key the package lacks is
        // simply absent from the result.
        if (keys.count(key) && !found.count(key)) found.emplace(key, source.read(entry));
    }
    return found;
}

Replacements readResourcesOfInstance(const fs::path& package, uint32_t instance) {
    Replacements found;
    DbpfPackage source(package);
    for (const DbpfEntry& entry : source.entries()) {
        if (entry.type == kDirectoryType || entry.instance != instance) continue;
        const TypeInstance key{entry.type, entry.instance};
        if (!found.count(key)) found.emplace(key, source.read(entry));
    }
    return found;
}

bool isInsideGameData(const fs::path& gameFolder, const fs::path& target) {
    // With no game folder given nothing counts as inside it, so refuseGameDataWrite does not throw
    // and removeUnlessGameData goes on to remove.
    if (gameFolder.empty() || target.empty()) return false;
    return isWithinFolder(target, gameFolder);
}

void refuseGameDataWrite(const fs::path& gameFolder, const fs::path& target) {
    if (isInsideGameData(gameFolder, target)) {
        throw std::runtime_error("refusing to write into the game's data (" + target.string() + ")");
    }
}

bool removeUnlessGameData(const fs::path& gameFolder, const fs::path& target) {
    if (isInsideGameData(gameFolder, target)) return false;
    std::error_code error;
    // A file that does not exist is no error here and gives false, the same answer as for a
    // protected target.
    const bool removed = fs::remove(target, error);
    if (error) throw fs::filesystem_error("remove", target, error);
    return removed;
}

}  // namespace qvt::hood
