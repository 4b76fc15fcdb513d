/*
 * Changes several files as one edit. Steps are staged first, with new contents in temporary files;
 * commit() then records them in a journal, moves the journal into place, carries the steps out and
 * removes the journal. If that is cut off, finishRecorded() reads the journal, works out from the
 * files which steps were made, and completes the rest or, when nothing has moved and a temporary
 * no longer fits, drops the edit. The writer and the reader must agree on the line format, the
 * escaping and the paths relative to the journal's folder.
 */
#include "platform/file_journal.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/content_stamp.h"
#include "platform/file_faults.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The exact first line of a journal; a file that starts otherwise is taken as not whole and
// removed.
constexpr std::string_view kHeader = "quolvet file change 1";
constexpr std::string_view kEnd = "end";
constexpr uint64_t kJournalLimit = 1 << 20;

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Steps are compared and recorded in this form, so "a/../b" and "b" name one step. Only the text
// is worked on: symbolic links are not resolved.
fs::path normalPath(const fs::path& path) { return fs::absolute(path).lexically_normal(); }

fs::path folderOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? "." : folder;
}

// Syncing a file does not cover the name it was renamed to, so the folder is synced after a rename
// or a removal.
void syncFolder(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throwErrno(errno, "cannot sync folder " + folder.string());
    // EINVAL comes from file systems that cannot sync a folder, and is let pass. errno is saved
    // next, before close can change it.
    const bool failed = file_faults::injectFault() || (::fsync(dir) != 0 && errno != EINVAL);
    const int error = errno;
    ::close(dir);
    if (failed) throwErrno(error, "cannot sync folder " + folder.string());
}

// Removes the file (a missing one is no failure) and syncs its folder.
void removeFile(const fs::path& path) {
    // An injected fault sets errno to EIO, so the throw reports it like a real failure; it is
    // asked first, and the unlink is then not tried.
    if (file_faults::injectFault() || (::unlink(path.c_str()) != 0 && errno != ENOENT))
        throwErrno(errno, "cannot remove " + path.string());
    syncFolder(folderOf(path));
}

// The name with its last run of digits counted up by one, as wide as before or wider.
fs::path nextNumberedName(const fs::path& path) {
    std::string name = path.filename().string();
    // "map_09.dat" becomes "map_10.dat" and "map_99.dat" becomes "map_100.dat"; without a digit,
    // "map.dat" becomes "map_2.dat".
    size_t end = name.find_last_of("0123456789");
    if (end == std::string::npos) return path.parent_path() / (path.stem().string() + "_2" + path.extension().string());
    size_t i = end + 1;
    while (i > 0) {
        char& c = name[i - 1];
        if (c < '0' || c > '9') break;
        if (c != '9') {
            ++c;
            return path.parent_path() / name;
        }
        // A 9 turns to 0 and the carry goes to the digit on its left.
        c = '0';
        --i;
    }
    // The whole run was nines, so i stands at its start and the carry goes in there: 99 is 00 by
    // now and becomes 100.
    name.insert(i, "1");
    return path.parent_path() / name;
}

// Paths in the journal: relative to its folder, with blanks, controls and '%' as %XX.
std::string escape(const fs::path& path) {
    std::string out;
    for (const char c : path.native()) {
        const auto byte = static_cast<unsigned char>(c);
        // Journal lines are split at blanks and ended by newlines, so neither may stand in a path.
        // "my file" is written "my%20file", and '%' itself "%25". Bytes from 0x80 up pass
        // unchanged, which keeps UTF-8 names as they are.
        if (byte <= 0x20 || byte == 0x7F || byte == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes escape(). Gives none for an empty path, or for a '%' with fewer than two characters after
// it; the reader then takes the journal as not whole.
std::optional<fs::path> unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size() || std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2X", &value) != 1)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    if (out.empty()) return std::nullopt;
    return fs::path(out);
}

// Two blanks in a row give an empty field, which upsets the field count that the reader checks.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    while (!line.empty()) {
        const size_t space = line.find(' ');
        out.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return out;
}

// The regular file's size and checksum, when the name holds one that can be read.
struct FileSum {
    uint64_t size = 0;
    uint64_t checksum = 0;
    uint64_t device = 0, inode = 0;
};
// Uses lstat, so a symbolic link is not followed and counts as no file. The device and inode tell
// whether two names lead to the same file, which size and checksum cannot.
std::optional<FileSum> sumOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const std::unique_ptr<RandomAccessFile> file = diskFiles()->open(path);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(file->size()));
    if (!file->readAt(0, bytes.data(), bytes.size())) return std::nullopt;
    return FileSum{bytes.size(), contentStamp(bytes).hash, static_cast<uint64_t>(st.st_dev),
                   static_cast<uint64_t>(st.st_ino)};
}

class BytesFile final : public RandomAccessFile {
public:
    explicit BytesFile(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_->size(); }
    bool readAt(uint64_t offset, void* out, uint64_t n) const override {
        if (offset > bytes_->size() || n > bytes_->size() - offset) return false;
        std::copy_n(bytes_->data() + offset, n, static_cast<uint8_t*>(out));
        return true;
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// The disk seen through the change: a null entry is a file removed.
class ChangedFiles final : public FileOpener {
public:
    explicit ChangedFiles(std::map<fs::path, std::shared_ptr<const std::vector<uint8_t>>> files)
        : files_(std::move(files)) {}
    std::unique_ptr<RandomAccessFile> open(const fs::path& path) const override {
        // The map's keys are normal paths, so the path asked for is brought to the same form. A
        // file the change does not hold is read from the disk.
        const auto it = files_.find(normalPath(path));
        if (it == files_.end()) return diskFiles()->open(path);
        if (!it->second) {
            // Set as a failed open would leave it, for callers that read errno after a null.
            errno = ENOENT;
            return nullptr;
        }
        return std::make_unique<BytesFile>(it->second);
    }

private:
    std::map<fs::path, std::shared_ptr<const std::vector<uint8_t>>> files_;
};

}  // namespace

namespace {
std::vector<std::string> finishRecorded(const fs::path& journalPath, bool& made);
}  // namespace

// Made absolute now, so a later change of the current folder does not move the journal.
FileTransaction::FileTransaction(fs::path journal) : journal_(normalPath(journal)) {}

// The pointer leads into steps_, so it must not be used after a step is added or the list is
// cleared.
FileTransaction::Step* FileTransaction::stepOf(const fs::path& target) {
    const fs::path key = normalPath(target);
    for (Step& step : steps_)
        if (step.target == key) return &step;
    return nullptr;
}

// A target written twice keeps one step and one temporary; files() then shows the later bytes, and
// folder counts only the first time.
void FileTransaction::write(const fs::path& target, std::vector<uint8_t> bytes, const fs::path& folder) {
    Step* step = stepOf(target);
    if (step && step->kind == Kind::remove) throw std::logic_error("a file removed by the change is written");
    auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    if (!step) {
        steps_.push_back({Kind::replace, normalPath(target), std::make_unique<TemporaryFile>(target, ".saving", folder), {}});
        step = &steps_.back();
    }
    step->file->write(*kept);
    step->bytes = std::move(kept);
}

// The caller fills the temporary through the reference, which stays valid while other steps are
// added because each file is held by its own unique_ptr. No bytes are kept here, so files() shows
// such a target as it is on disk.
TemporaryFile& FileTransaction::stage(const fs::path& target, std::string_view ending) {
    if (stepOf(target)) throw std::logic_error("a file staged twice in one change");
    steps_.push_back({Kind::replace, normalPath(target), std::make_unique<TemporaryFile>(target, ending), {}});
    return *steps_.back().file;
}

void FileTransaction::adopt(TemporaryFile&& file) {
    if (stepOf(file.target())) throw std::logic_error("a file staged twice in one change");
    const fs::path target = normalPath(file.target());
    steps_.push_back({Kind::replace, target, std::make_unique<TemporaryFile>(std::move(file)), {}});
}

// Unlike write(), this refuses a target that already has a step, and at commit it moves on to a
// numbered name when the target's name is taken.
void FileTransaction::create(const fs::path& target, std::vector<uint8_t> bytes, const fs::path& folder) {
    if (stepOf(target)) throw std::logic_error("a file created twice in one change");
    auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    steps_.push_back({Kind::create, normalPath(target), std::make_unique<TemporaryFile>(target, ".saving", folder), kept});
    steps_.back().file->write(*kept);
}

// Asking twice for the same removal changes nothing; removing a file that the change also writes
// is a misuse and throws.
void FileTransaction::remove(const fs::path& target) {
    if (Step* step = stepOf(target)) {
        if (step->kind != Kind::remove) throw std::logic_error("a file written by the change is removed");
        return;
    }
    steps_.push_back({Kind::remove, normalPath(target), nullptr, {}});
}

std::shared_ptr<const FileOpener> FileTransaction::files() const {
    std::map<fs::path, std::shared_ptr<const std::vector<uint8_t>>> files;
    for (const Step& step : steps_) {
        if (step.kind == Kind::remove) files[step.target] = nullptr;
        else if (step.bytes) files[step.target] = step.bytes;
    }
    return std::make_shared<ChangedFiles>(std::move(files));
}

// outcome_ starts with each step as not made and is updated as steps finish, so it tells how far
// the change came when this throws. If that happens before the journal is in place, steps_ is kept
// and abort() can still remove the temporaries.
std::vector<fs::path> FileTransaction::commit() {
    std::vector<fs::path> placed;
    outcome_.clear();
    for (const Step& step : steps_) outcome_.emplace_back(step.target, false);
    if (steps_.empty()) return placed;
    // A lone create or remove does not take this way out and goes through the journal.
    if (steps_.size() == 1 && steps_[0].kind == Kind::replace) {
        // One rename is whole by itself.
        steps_[0].file->replaceTarget();
        outcome_[0].second = true;
        placed.push_back(steps_[0].target);
        steps_.clear();
        return placed;
    }
    const fs::path folder = folderOf(journal_);
    std::string text(kHeader);
    text += '\n';
    for (const Step& step : steps_) {
        // Relative to the journal's folder, so the record still holds if that folder and the files
        // under it are moved together.
        const std::string target = escape(step.target.lexically_relative(folder));
        if (step.kind == Kind::remove) {
            text += "remove " + target + '\n';
            continue;
        }
        char sums[48];
        // Both numbers are hexadecimal, as the reader's %llx expects. A file of 4096 bytes gives
        // "1000" and then 16 digits for the hash; the longest text, 32 digits and three blanks,
        // takes 36 of the 48 bytes with its terminator.
        std::snprintf(sums, sizeof sums, " %llx %016llx ", static_cast<unsigned long long>(step.file->written().size),
                      static_cast<unsigned long long>(step.file->written().hash));
        text += (step.kind == Kind::create ? "create" : "replace") + std::string(sums) +
                escape(normalPath(step.file->path()).lexically_relative(folder)) + ' ' + target + '\n';
    }
    text += kEnd;
    text += '\n';
    // Whatever was put at a temporary's name is refused before anything is changed.
    for (const Step& step : steps_) {
        if (step.file && !step.file->intact())
            throw std::runtime_error("cannot replace " + step.file->target().string() + " by " +
                                     step.file->path().string() + ": not the file written for the save");
    }
    {
        TemporaryFile record(journal_);
        record.write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        try {
            record.replaceTarget();  // from here on the change is made
        } catch (const std::exception&) {
            // Only the folder's sync failed once the journal is in place: the change goes on.
            if (record.intact() || !fs::exists(journal_)) throw;
        }
    }
    // Counts the steps made. They are the first ones in the list, since the loop goes in order and
    // leaves at the first exception.
    size_t done = 0;
    try {
        for (Step& step : steps_) {
            if (step.kind == Kind::remove) {
                removeFile(step.target);
            } else if (step.kind == Kind::replace) {
                step.file->replaceTarget();
            } else {
                fs::path name = step.target;
                while (!step.file->placeAt(name)) name = nextNumberedName(name);
                // Keeps the numbered name, so placed and outcome_ tell where the file really went.
                step.target = name;
            }
            placed.push_back(step.target);
            outcome_[done] = {step.target, true};
            ++done;
        }
    } catch (const std::exception&) {
        // What is left is the journal's to finish, now or at the next start.
        for (size_t i = done; i < steps_.size(); ++i) {
            // The journal still names these temporaries, so they have to stay on disk after steps_
            // is cleared.
            if (steps_[i].file) steps_[i].file->release();
            placed.push_back(steps_[i].target);
        }
        steps_.clear();
        bool made = false;
        finishRecorded(journal_, made);
        // When the journal's pass made the change whole, the first error is dropped and the commit
        // counts as done; otherwise that error goes to the caller. An exception from
        // finishRecorded() itself goes out in its place.
        if (!made) throw;
        for (auto& step : outcome_) step.second = true;
        return placed;
    }
    steps_.clear();
    for (auto& step : outcome_) step.second = true;
    // Every step is made: a journal that cannot be removed is finished as a no-op later.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            removeFile(journal_);
            break;
        } catch (const std::exception&) {
        }
    }
    return placed;
}

// After a commit that went through, steps_ is empty and this does nothing.
void FileTransaction::abort() noexcept {
    for (Step& step : steps_)
        if (step.file) step.file->remove();
    steps_.clear();
}

namespace {

// finishJournal, with whether the change it recorded is now made whole.
std::vector<std::string> finishRecorded(const fs::path& journalPath, bool& made) {
    // Becomes true only at the end of a full pass with no broken step. The early returns, a
    // missing journal among them, leave it false, and commit() then rethrows its error.
    made = false;
    std::vector<std::string> lines;
    const fs::path journal = normalPath(journalPath);
    const SmallFile read = readSmallFile(journal, kJournalLimit);
    if (read.status == ReadStatus::missing) return lines;
    const fs::path folder = folderOf(journal);
    if (!read.ok()) {
        lines.push_back("cannot read the edit journal " + journal.string() + ": " + read.reason());
        return lines;
    }

    struct Entry {
        std::string kind;
        uint64_t size = 0, checksum = 0;
        fs::path temporary, target;
    };
    std::vector<Entry> entries;
    // Set when the header, the entries and the end line have been read, each closed by a newline,
    // with nothing after them. A line that does not parse ends the loop with this still false, so
    // no part of a damaged journal is carried out.
    bool whole = false;
    std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    bool first = true;
    while (!text.empty() && !whole) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) break;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kHeader) break;
            first = false;
            continue;
        }
        if (line == kEnd) {
            whole = text.empty();
            break;
        }
        const std::vector<std::string_view> f = fields(line);
        Entry entry;
        entry.kind = std::string(f.empty() ? "" : f[0]);
        if (entry.kind == "remove" && f.size() == 2) {
            const auto target = unescape(f[1]);
            if (!target) break;
            entry.target = (folder / *target).lexically_normal();
        } else if ((entry.kind == "replace" || entry.kind == "create") && f.size() == 5) {
            const auto temporary = unescape(f[3]), target = unescape(f[4]);
            unsigned long long size = 0, checksum = 0;
            if (!temporary || !target || std::sscanf(std::string(f[1]).c_str(), "%llx", &size) != 1 ||
                std::sscanf(std::string(f[2]).c_str(), "%llx", &checksum) != 1)
                break;
            entry.size = size;
            entry.checksum = checksum;
            entry.temporary = (folder / *temporary).lexically_normal();
            entry.target = (folder / *target).lexically_normal();
        } else {
            break;
        }
        entries.push_back(std::move(entry));
    }
    if (!whole) {
        // Never written by a commit, which moves a whole journal into place: nothing to make.
        removeFile(journal);
        lines.push_back("removed the edit journal " + journal.string() + ", which is not whole");
        return lines;
    }

    // Each file step is pending (its temporary holds the file written), done (moved before
    // the kill) or broken (something else stands at the temporary's name).
    enum class State { pending, done, broken };
    // Say two replacements were cut off after the first. Its temporary is gone and its target has
    // the recorded sum, so it is done; the second's temporary still fits, so it is pending and is
    // renamed below.
    std::vector<State> states;
    std::vector<std::optional<FileSum>> staged;
    bool anyDone = false, anyBroken = false;
    for (const Entry& entry : entries) {
        // Removals add an empty entry, so that one index serves entries, staged and states.
        staged.push_back(entry.kind == "remove" ? std::nullopt : sumOf(entry.temporary));
        State state = State::done;
        if (entry.kind != "remove") {
            const std::optional<FileSum>& sum = staged.back();
            const bool ours = sum && sum->size == entry.size && sum->checksum == entry.checksum;
            if (ours) {
                state = State::pending;
            } else if (entry.kind == "replace") {
                // With its temporary gone or changed, a replacement counts as made only if the
                // target already has the recorded size and checksum.
                const std::optional<FileSum> now = sumOf(entry.target);
                const bool moved = now && now->size == entry.size && now->checksum == entry.checksum;
                if (!moved) state = State::broken;
            } else if (sum) {
                state = State::broken;  // a created file is gone from its temporary once placed
            }
        }
        // A removal starts as done without its file being looked at, so it must not count here: it
        // would rule out the undo although nothing had moved.
        anyDone = anyDone || (entry.kind != "remove" && state == State::done);
        anyBroken = anyBroken || state == State::broken;
        states.push_back(state);
    }
    // Undoing is possible only while nothing has moved, since the old contents of a replaced file
    // are not kept. After that the pass goes forward as far as it can.
    if (anyBroken && !anyDone) {
        // Nothing moved yet: undone whole, its temporaries left for the clean-up.
        removeFile(journal);
        lines.push_back("undid the edit that " + journal.string() + " recorded: its files were changed under it");
        return lines;
    }

    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (entry.kind == "remove") {
            // Kept when the change cannot be made whole: a file is never lost to it.
            if (!anyBroken) removeFile(entry.target);
            continue;
        }
        if (states[i] == State::broken) {
            lines.push_back("cannot finish " + entry.target.string() + ": " + entry.temporary.string() +
                            " is not the file written");
            continue;
        }
        if (states[i] == State::done) continue;
        if (entry.kind == "replace") {
            if (file_faults::injectFault() || ::rename(entry.temporary.c_str(), entry.target.c_str()) != 0)
                throwErrno(errno, "cannot replace " + entry.target.string());
            syncFolder(folderOf(entry.target));
            // A rename between two folders changes both, so the one it left is synced as well.
            if (folderOf(entry.temporary) != folderOf(entry.target)) syncFolder(folderOf(entry.temporary));
            continue;
        }
        fs::path name = entry.target;
        for (;;) {
            const std::optional<FileSum> there = sumOf(name);
            // staged[i] holds a value here, because a pending step had its temporary summed above.
            // The same device and inode mean that the file already has its final name and only the
            // temporary one is left over; without this test it would be placed again under the
            // next number.
            if (there && there->device == staged[i]->device && there->inode == staged[i]->inode) {
                removeFile(entry.temporary);  // a second name of the file placed
                break;
            }
            if (file_faults::injectFault()) throwErrno(EIO, "cannot replace " + name.string());
            // RENAME_NOREPLACE makes the test for a free name and the move one step, so a file
            // that turns up in between is not overwritten; EEXIST leads on to the next number.
            if (::renameat2(AT_FDCWD, entry.temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
                syncFolder(folderOf(name));
                if (folderOf(entry.temporary) != folderOf(name)) syncFolder(folderOf(entry.temporary));
                break;
            }
            if (errno != EEXIST) throwErrno(errno, "cannot replace " + name.string());
            name = nextNumberedName(name);
        }
    }
    // Done last, so an exception above leaves the journal in place and the pass can be run again:
    // steps already made are then found done.
    removeFile(journal);
    lines.push_back("finished the edit that " + journal.string() + " recorded");
    // With a broken step the journal is gone but the change is not whole; the lines name the
    // targets that were left as they were.
    made = !anyBroken;
    return lines;
}

}  // namespace

std::vector<std::string> finishJournal(const fs::path& journal) {
    bool made = false;
    return finishRecorded(journal, made);
}

}  // namespace qvt
