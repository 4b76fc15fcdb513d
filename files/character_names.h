// The names of the character packages the engine makes: "<hood>_User<number>.package",
// the number at least five digits, the neighborhood's name as the prefix. Matching
// ignores case, so the files a neighborhood already has are counted however they were
// written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvt::hood {

// The number of a file named "<prefix>_User<digits>.package", case ignored; none for any
// other name. A number of 0xFFFFFFFF or more is reported once (under "character files")
// and gives none, so that one odd file does not stop every later name.
std::optional<uint32_t> characterFileNumber(std::string_view fileName, std::string_view prefix);
// One above the largest number of such files in the folders, 0 when there is none. A
// folder that cannot be listed has none; a listing that fails on the way throws
// std::filesystem::filesystem_error "directory_iterator::operator++".
uint32_t nextCharacterNumber(std::string_view prefix, std::span<const std::filesystem::path> folders);
// "<prefix>_User<number, zero-padded to five digits>".
std::string characterFileStem(std::string_view prefix, uint32_t number);

// The name of the next character package of a lot's neighborhood: the neighborhood's name
// (the folder holding `characters`; "N001" when there is none), "_User" and the next number
// over the three folders.
std::string nextCharacterName(const std::filesystem::path& characters, const std::filesystem::path& temp,
                              const std::filesystem::path& npcs);

// The neighborhood name of a folder given with or without a trailing separator.
std::string folderName(const std::filesystem::path& folder);

}  // namespace qvt::hood
