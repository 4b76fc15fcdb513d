/*
 * Keeps the user's options and neighborhood copies in a folder of their own, apart from the game's
 * data. The options are read into a map once, when the folder is opened; changes go into the map
 * and a set of changed keys, and a save merges only those keys into the file as it is on disk at
 * that moment. Neighborhoods are looked up in the user's folder first and copied from the game on
 * demand. File locks order the saves and copies of several programs that share one folder.
 */
#include "app/user_folder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/file_access.h"
#include "platform/file_lock.h"
#include "platform/file_write.h"
#include "platform/user_dirs.h"
#include "res/number_text.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t\r\n";
// Long enough for another program's copy of a large neighborhood.
constexpr std::chrono::seconds kCopyLockWait{120};

// The result is a view into the argument, so it lives no longer than that text. Text of blanks
// alone gives an empty view.
std::string_view trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Options.txt is read only when it is a regular file of at most this size; anything else
// (a link to a device, a FIFO, a huge file) gives the defaults.
constexpr uint64_t kOptionsFileLimit = 1 << 20;
// Another program holds the options' lock only while it writes the small file.
constexpr std::chrono::seconds kOptionsLockWait{5};

// A missing file is the normal first start and gives no message; other failures are told on
// standard error. Both return empty text, which parses to an empty store.
std::string readOptionsFile(const fs::path& path) {
    const SmallFile file = readSmallFile(path, kOptionsFileLimit);
    if (file.status == ReadStatus::missing) return {};
    if (!file.ok()) {
        std::fprintf(stderr, "quolvet: %s: %s; the default options are used\n", path.c_str(), file.reason().c_str());
        return {};
    }
    return std::string(file.bytes.begin(), file.bytes.end());
}

// The elements of an absolute path with its links resolved as far as it exists and the
// rest lexically normal, without the empty last element of a trailing separator.
std::vector<fs::path> normalElements(const fs::path& path) {
    const fs::path absolute = fs::absolute(path);
    std::error_code error;
    // Links have to be resolved here, or a link outside the game's folder that points into it
    // would pass the check in the constructor. If resolving fails, the comparison falls back to
    // the path as written.
    fs::path normal = fs::weakly_canonical(absolute, error);
    if (error) normal = absolute.lexically_normal();
    std::vector<fs::path> elements(normal.begin(), normal.end());
    while (!elements.empty() && elements.back().empty()) elements.pop_back();
    return elements;
}

bool validNeighborhoodName(const std::string& name) { return isPlainFolderName(name); }

}  // namespace

std::map<std::string, std::string> parseOptionsText(std::string_view text) {
    std::map<std::string, std::string> options;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // For a last line without a newline, end is npos and substr takes the rest; text then
        // becomes empty, which ends the loop.
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only the very first character marks a comment, before any trimming: " #a = 1" is an
        // entry with the key "#a". formatOptionsText relies on this.
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits, so "a = b = c" gives the key "a" and the value "b = c".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        options[std::string(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
    }
    return options;
}

std::string formatOptionsText(const std::map<std::string, std::string>& options) {
    std::string text = "# quolvet options\n";
    for (const auto& [key, value] : options) {
        // A key read from a line that began with blanks may start with '#': written as it
        // is, it would read back as a comment and be lost.
        if (!key.empty() && key[0] == '#') text += ' ';
        text += key;
        text += " = ";
        text += value;
        text += '\n';
    }
    return text;
}

fs::path defaultUserRoot() {
    if (const auto data = platform::dataHome()) return *data / "quolvet";
    return fs::path(".") / "quolvet";
}

bool isInsideFolder(const fs::path& inner, const fs::path& outer) {
    const std::vector<fs::path> in = normalElements(inner);
    const std::vector<fs::path> out = normalElements(outer);
    // Also protects std::equal, which reads as many elements from in as out holds.
    if (out.size() > in.size()) return false;
    // Whole elements are compared, not characters: "/g/Dove2/user" is not inside "/g/Dove",
    // although its text begins with it. Equal paths count as inside.
    return std::equal(out.begin(), out.end(), in.begin(),
                      [](const fs::path& a, const fs::path& b) { return a.native() == b.native(); });
}

UserFolder::UserFolder(fs::path gameRoot, fs::path userRoot)
    : gameRoot_(std::move(gameRoot)), userRoot_(std::move(userRoot)) {
    // Refused before anything is created: nothing is ever written under the game's folder,
    // also not through a "Neighborhoods" that links into it.
    for (const fs::path& folder : {userRoot_, neighborhoodsFolder()}) {
        if (isInsideFolder(folder, gameRoot_))
            throw std::runtime_error("the user folder " + folder.string() + " is inside the game's data");
    }
    fs::create_directories(neighborhoodsFolder());
    // Filled directly and not through store(), so values just read do not count as changed.
    options_ = parseOptionsText(readOptionsFile(optionsFile()));
}

std::optional<std::string> UserFolder::get(const std::string& key) const {
    const auto it = options_.find(key);
    if (it == options_.end()) return std::nullopt;
    return it->second;
}

bool UserFolder::getBool(const std::string& key, bool fallback) const {
    const auto value = get(key);
    if (!value) return fallback;
    return *value == "1" || *value == "true" || *value == "on" || *value == "yes";
}

float UserFolder::getFloat(const std::string& key, float fallback) const {
    const auto value = get(key);
    if (!value) return fallback;
    try {
        const float number = parseStof(*value);
        // These two throws go to the handler below, so that "nan" and "inf", which parse without
        // error, are reported and replaced by the fallback like text that is no number.
        if (std::isnan(number)) throw std::invalid_argument("invalid stof argument");
        if (std::isinf(number)) throw std::out_of_range("stof argument out of range");
        return number;
    } catch (const std::logic_error& error) {
        reportOnce("option", key, error.what());
        return fallback;
    }
}

// A new stream takes the global locale, which could write a decimal comma; the classic one gives
// "0.5". The stream's default precision turns 1234567 into "1.23457e+06".
std::string optionNumberText(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Keeps changed_ a subset of the keys in options_, which saveOptions() needs. A new key counts as
// changed whatever its value. Going from "1" to "0" and back to "1" leaves the key marked, so the
// next save still writes it.
void UserFolder::store(const std::string& key, const std::string& value) {
    const auto [it, added] = options_.try_emplace(key, value);
    if (!added && it->second == value) return;
    it->second = value;
    changed_.insert(key);
}

void UserFolder::loadOptionsText(std::string_view text) {
    // Both members are replaced together: a key left in changed_ but gone from options_ would make
    // the at() in saveOptions() throw. Changes not yet saved are dropped.
    options_ = parseOptionsText(text);
    changed_.clear();
}

void UserFolder::set(const std::string& key, const std::string& value) {
    store(key, value);
    saveOptions();
}

void UserFolder::set(const std::string& key, float value) { set(key, optionNumberText(value)); }

// The class also has a const char* overload because a string literal would otherwise convert to
// bool and land here.
void UserFolder::set(const std::string& key, bool value) { set(key, std::string(value ? "1" : "0")); }

// Reads, merges and replaces the file under one lock, so no other program that takes this lock can
// write between the read and the replacement. Exceptions stop here: callers of set() learn of a
// failed save only through the report.
void UserFolder::saveOptions() {
    if (changed_.empty()) return;
    try {
        const std::optional<FileLock> lock = FileLock::acquire(optionsLockFile(), kOptionsLockWait);
        if (!lock) throw std::runtime_error("Options.txt is being written by another process");
        // Another program on this user folder may have written its own changes since this
        // one read the file: they stay.
        const SmallFile file = readSmallFile(optionsFile(), kOptionsFileLimit);
        std::map<std::string, std::string> options =
            file.ok() ? parseOptionsText(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()))
                      : std::map<std::string, std::string>();
        // Only changed keys overwrite what the file holds. If this program changed "a" and another
        // wrote "b" meanwhile, the file ends with both; options_ here does not take over the new
        // "b".
        for (const std::string& key : changed_) options[key] = options_.at(key);
        const std::string text = formatOptionsText(options);
        replaceFileAtomically(optionsFile(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        // Cleared only after the replacement succeeded, so a failed save is tried again with the
        // next one.
        changed_.clear();
    } catch (const std::exception& error) {
        reportOnce("options", optionsFile().string(), error.what());
    }
}

std::vector<std::string> UserFolder::gameNeighborhoodNames() const {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, and an error while stepping ends the
    // list early. The separate typeError keeps one unreadable entry from ending the loop.
    for (fs::directory_iterator it(gameNeighborhoodsFolder(), error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && hasNeighborhoodPackage(it->path())) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool aLast = a == "Tutorial", bLast = b == "Tutorial";
        // When just one of the two is "Tutorial", a comes first exactly if b is that one;
        // otherwise plain byte order decides.
        if (aLast != bLast) return bLast;
        return a < b;
    });
    return names;
}

bool UserFolder::hasUserNeighborhood(const std::string& name) const {
    return hasNeighborhoodPackage(neighborhoodsFolder() / name);
}

// Only looks and never copies, so the result can be the game's own folder. Code that wants to
// write takes the path from ensureUserNeighborhood().
fs::path UserFolder::neighborhoodFolder(const std::string& name) const {
    if (hasUserNeighborhood(name)) return neighborhoodsFolder() / name;
    return gameNeighborhoodsFolder() / name;
}

fs::path UserFolder::ensureUserNeighborhood(const std::string& name) const {
    // Checked before the name is joined to a folder: ".." would lead out of "Neighborhoods", and
    // an absolute path would replace it altogether.
    if (!validNeighborhoodName(name)) throw std::runtime_error("bad neighborhood name \"" + name + "\"");
    const fs::path target = neighborhoodsFolder() / name;
    // With the copy already there, the lock is only tried, with no waiting, and serves the cleanup
    // alone. If another program holds it, the leftovers stay for a later call and the copy is
    // returned all the same.
    if (hasNeighborhoodPackage(target)) {
        // What a killed copy or tutorial start left beside it, unless a copy runs now.
        if (const std::optional<FileLock> lock = FileLock::acquire(neighborhoodCopyLock(target), {}))
            removeCopyLeftovers(target);
        return target;
    }
    const fs::path source = gameNeighborhoodsFolder() / name;
    if (!hasNeighborhoodPackage(source)) {
        throw std::runtime_error("no neighborhood \"" + name + "\" in " + gameNeighborhoodsFolder().string());
    }
    // False means another program made the copy while this one waited for the lock; the target is
    // then ready and no message is printed.
    if (!copyNeighborhoodOnce(source, target, name + "_Neighborhood.package", kCopyLockWait)) return target;
    std::printf("quolvet: copied neighborhood %s to %s\n", name.c_str(), target.c_str());
    std::fflush(stdout);
    return target;
}

fs::path UserFolder::replaceUserNeighborhood(const std::string& name) const {
    if (!validNeighborhoodName(name)) throw std::runtime_error("bad neighborhood name \"" + name + "\"");
    const fs::path target = neighborhoodsFolder() / name;
    const fs::path source = gameNeighborhoodsFolder() / name;
    // Unlike the cleanup above, this waits for the lock and gives up with an error, since the
    // user's folder must not be replaced while another program copies into it. The lock is held
    // until the function returns.
    const std::optional<FileLock> lock = FileLock::acquire(neighborhoodCopyLock(target), kCopyLockWait);
    if (!lock) throw std::runtime_error("neighborhood " + name + " is being copied by another process");
    replaceNeighborhoodCopy(source, target);
    return target;
}

// Only the exact names "." and ".." are refused; other names with dots, such as "a..b", pass.
bool isPlainFolderName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

}  // namespace qvt
