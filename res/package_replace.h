// A package written whole under a temporary name beside its target and then moved over
// it, so that the target is always either the old package or the new one.
#pragma once

#include <filesystem>
#include <string_view>

#include "res/dbpf_writer.h"

namespace qvt {

// Writes the package to a temporary of its own beside target, named after target and
// ending in `ending` (TemporaryFile), and moves it over target. On any failure the
// temporary is removed and the error (DbpfError of the package's size, std::system_error of
// the temporary, its write and the move) passes on.
void writePackageReplacing(const DbpfWriter& writer, const std::filesystem::path& target, std::string_view ending);

}  // namespace qvt
