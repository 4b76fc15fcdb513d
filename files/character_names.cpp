/*
 * Finds the next free character package name by taking existing names apart and putting a new one
 * together. Each file name in the given folders is matched against prefix, "_User", digits and
 * extension, and the largest number plus one goes into the new stem, which has no extension.
 * Nothing is created or reserved, so two calls with no new file between them give the same name.
 */
#include "files/character_names.h"

#include <cctype>
#include <system_error>

#include "res/warn_once.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for a negative char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::optional<uint32_t> characterFileNumber(std::string_view fileName, std::string_view prefix) {
    constexpr std::string_view kUser = "_User";
    constexpr std::string_view kExtension = ".package";
    // Demands at least one digit and keeps the substr calls below in range: with prefix "N001" a
    // name needs more than 4 + 5 + 8 = 17 characters.
    if (fileName.size() <= prefix.size() + kUser.size() + kExtension.size()) return std::nullopt;
    if (!equalIgnoringCase(fileName.substr(0, prefix.size()), prefix) ||
        !equalIgnoringCase(fileName.substr(prefix.size(), kUser.size()), kUser) ||
        !equalIgnoringCase(fileName.substr(fileName.size() - kExtension.size()), kExtension))
        return std::nullopt;
    const std::string_view digits =
        fileName.substr(prefix.size() + kUser.size(), fileName.size() - prefix.size() - kUser.size() - kExtension.size());
    uint64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(c - '0');
        // Tested at each digit, so a long run of digits cannot overflow the 64-bit number.
        // Refusing 0xFFFFFFFF as well leaves room for the + 1 in nextCharacterNumber.
        if (number >= 0xFFFFFFFFu) {
            reportOnce("character files", fileName, "its number does not fit 32 bits; not counted");
            return std::nullopt;
        }
    }
    return static_cast<uint32_t>(number);
}

uint32_t nextCharacterNumber(std::string_view prefix, std::span<const fs::path> folders) {
    uint32_t next = 0;
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) continue;
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            // Gaps are not filled: files 3 and 7 give 8.
            if (const auto n = characterFileNumber(it->path().filename().native(), prefix)) next = std::max(next, *n + 1);
        }
        // A failed increment makes the iterator equal to the end, so the loop can finish without
        // reaching its own test. A partial listing must not pass as complete, or a number in use
        // could be given out again.
        if (error) throw fs::filesystem_error("directory_iterator::operator++", folder, error);
    }
    return next;
}

std::string characterFileStem(std::string_view prefix, uint32_t number) {
    std::string digits = std::to_string(number);
    // 42 becomes "00042"; 123456 stays as it is.
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return std::string(prefix) + "_User" + digits;
}

std::string nextCharacterName(const fs::path& characters, const fs::path& temp, const fs::path& npcs) {
    // A trailing separator leaves the path without a file name, so it is dropped first; otherwise
    // parent_path would give the characters folder instead of the neighborhood's.
    const fs::path folder = characters.has_filename() ? characters : characters.parent_path();
    std::string prefix = folderName(folder.parent_path());
    if (prefix.empty()) prefix = "N001";
    const fs::path folders[] = {characters, temp, npcs};
    return characterFileStem(prefix, nextCharacterNumber(prefix, folders));
}

std::string folderName(const fs::path& folder) {
    return (folder.has_filename() ? folder : folder.parent_path()).filename().string();
}

}  // namespace qvt::hood
