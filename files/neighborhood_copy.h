// The first copy of a neighborhood of the game into a folder of the user's: made whole in a
// temporary folder of its own beside the target and renamed into place, under a lock beside
// the target, so that of two programs copying at once one copies and the other uses that
// copy, and a copy cut short never passes for the neighborhood.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace qvt {

// True when folder holds the regular file "<its own name>_Neighborhood.package".
bool hasNeighborhoodPackage(const std::filesystem::path& folder);

// The lock every copy into target holds: "<target's name>.lock" beside it.
std::filesystem::path neighborhoodCopyLock(const std::filesystem::path& target);

// Makes target a copy of source unless it holds the regular file `packageName` already,
// checked again under target's copy lock (waited for up to `wait`). Under the lock the
// folders of copies killed half way ("<target>.<16 hex digits>.copying") are removed, and a
// target without its package, which may still hold the user's saved lots and characters,
// is kept aside as "<target>.old" (or .old2…) with a line on standard output. True when
// this call copied. Throws std::runtime_error "neighborhood <target's name> is being
// copied by another process" when the wait ends, "cannot lock <file>", and the errors of
// copyFolderReplacing.
bool copyNeighborhoodOnce(const std::filesystem::path& source, const std::filesystem::path& target,
                          const std::string& packageName, std::chrono::milliseconds wait);

// Removes the folders of copies into target killed half way ("<target>.<16 hex digits>.copying");
// only for the holder of target's copy lock, so that none is live.
void removeCopyLeftovers(const std::filesystem::path& target);

// Replaces the copy at target (or makes it when there is none) by a fresh copy of source,
// for the holder of target's copy lock: the new copy is made whole beside it first, and
// the old one swapped out under the neighborhood's own lock, so that no other program
// writes it meanwhile and a kill leaves the one or the other (or, between the two renames,
// none, which the next start copies anew).
void replaceNeighborhoodCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies source to target through a new folder of this copy's own beside it,
// "<target>.<16 hex digits>.copying", so that target only ever exists complete; a failed
// copy removes its own folder and nothing else. The copy's folders are 0755 and its files
// 0644 under the umask, whatever the source's modes. A file that cannot be copied throws
// std::filesystem::filesystem_error "copy" with its path and the path it was to have in
// target; the folder that cannot be made std::system_error "cannot create <folder>".
void copyFolderReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace qvt
