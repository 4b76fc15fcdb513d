// A change of several files that a kill at any instant leaves made or not made, never half
// made: each new file is first written whole into a temporary of its own; then a journal
// naming every step is moved into place in one rename, and from then on the change counts as
// made; the temporaries are moved over their targets, the files to go are removed, and the
// journal goes last. A kill before the journal is in place leaves every target as it was
// (the temporaries are leftovers to remove); after it, finishJournal makes the rest of the
// change. Both run under the lock that every writer of those files holds.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_access.h"
#include "platform/file_write.h"

namespace qvt {

class FileTransaction {
public:
    explicit FileTransaction(std::filesystem::path journal);
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;
    ~FileTransaction() { abort(); }

    // The target's next contents, written now into a temporary beside it (or in `folder`);
    // written again, the same temporary takes the new bytes. The temporary's errors.
    void write(const std::filesystem::path& target, std::vector<uint8_t> bytes, const std::filesystem::path& folder = {});
    // A temporary for the target's next contents that the caller writes; files() does not
    // see what is written there.
    TemporaryFile& stage(const std::filesystem::path& target, std::string_view ending = ".saving");
    // A temporary already written for its target, made part of the change.
    void adopt(TemporaryFile&& file);
    // A new file at target; when that name is taken as the change is made, at the first free
    // name counting on from the last number in target's name. Never over another file.
    void create(const std::filesystem::path& target, std::vector<uint8_t> bytes, const std::filesystem::path& folder = {});
    // The file is removed with the change (none there is no failure).
    void remove(const std::filesystem::path& target);

    bool empty() const { return steps_.empty(); }
    // The files as the change leaves them: the bytes of write and create, nothing at a name
    // removed, the disk's for the rest. A snapshot: later steps are not seen.
    std::shared_ptr<const FileOpener> files() const;

    // Makes the change and returns each step's target in order (a created file at the name
    // it took). Throws the temporaries' and the journal's errors: before the journal is in
    // place the targets are untouched and the temporaries removed; a step that fails after
    // it is tried once more, and failing again leaves the journal for finishJournal.
    std::vector<std::filesystem::path> commit();
    // After a commit, each step's target and whether it was made: a commit that failed
    // before its journal was in place made none; one that failed after it made the first
    // ones and left the rest to finishJournal.
    const std::vector<std::pair<std::filesystem::path, bool>>& outcome() const { return outcome_; }
    // Removes the temporaries of a change not made.
    void abort() noexcept;

private:
    enum class Kind { replace, create, remove };
    struct Step {
        Kind kind;
        std::filesystem::path target;
        std::unique_ptr<TemporaryFile> file;
        std::shared_ptr<const std::vector<uint8_t>> bytes;  // none for a staged file
    };
    Step* stepOf(const std::filesystem::path& target);

    std::filesystem::path journal_;
    std::deque<Step> steps_;
    std::vector<std::pair<std::filesystem::path, bool>> outcome_;
};

// Makes what is left of the change a killed commit recorded in the journal, then removes
// it; nothing without a journal. A temporary that is no longer the file written (its size
// and checksum, both in the journal) is not moved. Returns a line for what was done and one
// for each step that could not be; a journal that is not whole is removed, with its line.
// std::system_error of a failing rename or removal, the journal then kept.
std::vector<std::string> finishJournal(const std::filesystem::path& journal);

}  // namespace qvt
