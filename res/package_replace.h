// A package written whole under a temporary name beside its target and then moved over
// it, so that the target is always either the old package or the new one.
#pragma once

#include <filesystem>
#include <string_view>

#include "res/dbpf_writer.h"

namespace qvt {

// Writes target + suffix and moves it over target (replaceFileAtomically). On any
// failure the temporary is removed and the error (DbpfError of the write,
// std::filesystem::filesystem_error of the move) passes on.
void writePackageReplacing(const DbpfWriter& writer, const std::filesystem::path& target, std::string_view suffix);

// target + suffix, beside it.
std::filesystem::path temporaryBeside(const std::filesystem::path& target, std::string_view suffix);

}  // namespace qvt
