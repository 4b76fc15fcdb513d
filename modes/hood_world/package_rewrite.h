// The one rewrite of a neighborhood or lot package that every edit here makes: the
// package's entries carried over in order, some replaced or dropped, new ones after them,
// written whole to a temporary of our own beside it (".saving") and moved over it. And
// the guard that keeps every edit out of the game's own folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/file_journal.h"
#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"

namespace qvt::hood {

// (type, instance): how the edits name resources; groups and instance-high are ignored.
using TypeInstance = std::pair<uint32_t, uint32_t>;
using Replacements = std::map<TypeInstance, std::vector<uint8_t>>;
using Removals = std::set<TypeInstance>;

inline constexpr uint32_t kNewResourceGroup = 0xFFFFFFFF;

// Every entry but the directory (made anew): dropped when removed, written with its
// replacement (compressed when that pays), else copied as stored. Replacements that
// matched no entry follow, in (type, instance) order, under `group`. Throws the package's
// and the writer's errors and the temporary's; the package is then as it was and no
// temporary is left.
void rewritePackage(const std::filesystem::path& package, const Replacements& replacements, const Removals& removals,
                    uint32_t group = kNewResourceGroup);

// The same rewrite as a step of a change of several files: the package as the change
// leaves it so far, rewritten into the change.
void rewritePackage(FileTransaction& change, const std::filesystem::path& package, const Replacements& replacements,
                    const Removals& removals, uint32_t group = kNewResourceGroup);

// The rewritten package, in memory, for a caller that writes it elsewhere.
DbpfWriter rewrittenPackage(const std::filesystem::path& package, const Replacements& replacements,
                            const Removals& removals, uint32_t group = kNewResourceGroup);
DbpfWriter rewrittenPackage(DbpfPackage& source, const Replacements& replacements, const Removals& removals,
                            uint32_t group = kNewResourceGroup);
// A package over bytes held in memory (named `path` in its messages).
DbpfPackage packageOfBytes(const std::filesystem::path& path, std::vector<uint8_t> bytes);

// The package's resources of those keys, the first entry of each.
Replacements readResources(const std::filesystem::path& package, const std::set<TypeInstance>& keys);
// The resources of the package whose instance is `instance`, the first entry of each type.
Replacements readResourcesOfInstance(const std::filesystem::path& package, uint32_t instance);

// False when either path is empty; else whether the target lies in the folder, both made
// absolute and weakly canonical and compared by whole elements.
bool isInsideGameData(const std::filesystem::path& gameFolder, const std::filesystem::path& target);
// std::runtime_error "refusing to write into the game's data (<target>)".
void refuseGameDataWrite(const std::filesystem::path& gameFolder, const std::filesystem::path& target);
// Removes the file unless it lies in the game's folder; whether a file was removed.
// std::filesystem::filesystem_error "remove" when the removal fails.
bool removeUnlessGameData(const std::filesystem::path& gameFolder, const std::filesystem::path& target);

}  // namespace qvt::hood
