// The user folder: the one place the program writes. It holds the user's copies of the
// game's neighborhoods (with their lots, families and characters) and "Options.txt", the
// key/value option store. Several programs may run on one user folder: a save of the
// options writes the keys this program changed into the file as it is on disk, read again
// under the lock "Options.txt.lock", so that another program's changes are kept.
//
// Options.txt: a line that is empty, starts with '#' or holds no '=' is ignored; else the
// key is the text before the first '=' and the value the text after it, both trimmed of
// blanks, tabs, CR and LF; a later key replaces an earlier one. Written as "# quolvet
// options" and then "key = value" lines in byte-wise key order (a key that begins with
// '#' after one blank, so that it does not read back as a comment).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/neighborhood_copy.h"  // hasNeighborhoodPackage, copyFolderReplacing

namespace qvt {

// $XDG_DATA_HOME/quolvet when that is an absolute path, else $HOME/.local/share/quolvet,
// else ./quolvet.
std::filesystem::path defaultUserRoot();

// The entries of an Options.txt text, and the text that reads back to them.
std::map<std::string, std::string> parseOptionsText(std::string_view text);
std::string formatOptionsText(const std::map<std::string, std::string>& options);

class UserFolder {
public:
    // Refuses a user root, or a "Neighborhoods" under it, inside the game root
    // (std::runtime_error "the user folder <folder> is inside the game's data"), creates
    // "Neighborhoods" under the user root (filesystem_error "create_directories"), then
    // reads "Options.txt": a missing one gives an empty store; one that is no regular file,
    // is larger than 1 MiB or cannot be read gives it too, with one warning on standard
    // error ("quolvet: <file>: <reason>; the default options are used").
    UserFolder(std::filesystem::path gameRoot, std::filesystem::path userRoot);

    const std::filesystem::path& gameRoot() const { return gameRoot_; }
    const std::filesystem::path& userRoot() const { return userRoot_; }
    const std::map<std::string, std::string>& options() const { return options_; }

    std::optional<std::string> get(const std::string& key) const;
    // True for exactly "1", "true", "on" and "yes"; the fallback when the key is absent.
    bool getBool(const std::string& key, bool fallback) const;
    // The value read as std::stof reads it; the fallback when the key is absent or the
    // value is no finite number (reported once a key under "option").
    float getFloat(const std::string& key, float fallback) const;

    // Each stores the value and saves the options; a failed save keeps the old file and is
    // reported once.
    void set(const std::string& key, const std::string& value);
    void set(const std::string& key, float value);
    void set(const std::string& key, bool value);
    void set(const std::string& key, const char* value) { set(key, std::string(value)); }
    // Stores without writing; a value other than the one held counts as changed until the
    // next saveOptions().
    void store(const std::string& key, const std::string& value);
    // Replaces the store by the entries of an Options.txt text, without writing, as if the
    // file had held them: nothing counts as changed.
    void loadOptionsText(std::string_view text);
    // Writes the changed keys into Options.txt as it is now (read again under the lock,
    // a file that cannot be read counting as empty), then nothing counts as changed; the
    // file's other keys stay as they are there. Nothing is written when nothing changed.
    // A failure (the lock held by another program for seconds, a failed write) keeps the
    // file as it was and the keys changed, and is reported once.
    void saveOptions();

    std::filesystem::path optionsFile() const { return userRoot_ / "Options.txt"; }
    std::filesystem::path optionsLockFile() const { return userRoot_ / "Options.txt.lock"; }
    std::filesystem::path neighborhoodsFolder() const { return userRoot_ / "Neighborhoods"; }
    std::filesystem::path gameNeighborhoodsFolder() const { return gameRoot_ / "DVData/Res/UserData/Neighborhoods"; }
    // The game's neighborhood folders that hold their package, by name, "Tutorial" last.
    std::vector<std::string> gameNeighborhoodNames() const;
    bool hasUserNeighborhood(const std::string& name) const;
    // The user's copy when there is one, else the game's folder (which may not exist).
    std::filesystem::path neighborhoodFolder(const std::string& name) const;
    // The user's copy, made from the game's neighborhood first when there is none. The check
    // and the copy hold the lock "<name>.lock" beside it, so that of two programs started at
    // once one copies and the other uses that copy; under it the folders of copies killed
    // half way ("<name>.<16 hex digits>.copying") are removed. A user folder of that name
    // without its package is kept aside as "<name>.old" (or .old2…). Throws
    // std::runtime_error "bad neighborhood name \"<name>\"", "no neighborhood \"<name>\" in
    // <folder>", "neighborhood <name> is being copied by another process" (after two
    // minutes), "cannot lock <file>", and the errors of the copy.
    std::filesystem::path ensureUserNeighborhood(const std::string& name) const;
    // The user's copy made afresh from the game's, under the same lock: what the user's
    // copy held is removed first. Throws "bad neighborhood name \"<name>\"" for a name that
    // is not one plain folder name (nothing is removed), the lock's and the copy's errors.
    std::filesystem::path replaceUserNeighborhood(const std::string& name) const;

private:
    std::filesystem::path gameRoot_;
    std::filesystem::path userRoot_;
    std::map<std::string, std::string> options_;
    std::set<std::string> changed_;  // keys of options_ not yet written since they changed
};

// Not empty, no separator, neither "." nor "..": the name of one folder.
bool isPlainFolderName(const std::string& name);
// The text a set(float) stores: six significant digits, general form, classic locale.
std::string optionNumberText(float value);
// Whether the user root lies inside the game root (or is it), compared element by element
// after both are made absolute, their links resolved as far as they exist, and lexically
// normal.
bool isInsideFolder(const std::filesystem::path& inner, const std::filesystem::path& outer);

}  // namespace qvt
