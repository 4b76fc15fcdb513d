// Loading one neighborhood, given as its folder or as its package file, into a
// Neighborhood: every record of the package read on its own, a broken one counted,
// reported once under "neighborhood", noted and left out; then the records joined
// (descriptions with families, genetics and character files, families with names,
// members and bin objects, lots with names, packages and families).
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "files/neighborhood.h"
#include "platform/file_access.h"

namespace qvt::hood {

inline constexpr uint32_t kCharacterCountType = 0;  // the parse count of character files

// Throws the package's error when it cannot be opened ("cannot open <path>") and the
// standard filesystem errors of the folder test and walks; record errors never escape.
// Packages are opened through files; the folders are those of the disk.
Neighborhood loadNeighborhoodPackage(const std::filesystem::path& where, bool readCharacters,
                                     std::shared_ptr<const FileOpener> files = diskFiles());

// Counts a failure of one record, reports it once and notes "<label>: <what>".
void noteRecordFailure(Neighborhood& hood, ParseCount& count, std::string_view label, const std::exception& error);

// Runs action as the load of one record: counted as parsed when it returns, as failed
// (through noteRecordFailure) when it throws a standard exception. The action commits
// nothing before it has read its record whole.
template <typename Action>
void loadRecordGuarded(Neighborhood& hood, uint32_t countingType, std::string_view label, Action&& action) {
    ParseCount& count = hood.parseCounts[countingType];
    try {
        action();
        ++count.parsed;
    } catch (const std::exception& error) {
        noteRecordFailure(hood, count, label, error);
    }
}

// The subfolders of folder that hold their "<name>_Neighborhood.package", by path.
std::vector<std::filesystem::path> listNeighborhoods(const std::filesystem::path& folder);

}  // namespace qvt::hood
