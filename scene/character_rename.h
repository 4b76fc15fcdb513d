// Renaming a Tavi inside its character package: the text table of its names rewritten
// (first name, description, family name, and the further texts of language 1), every other
// resource copied as stored, the package replaced through a temporary.
#pragma once

#include <filesystem>
#include <string>

namespace qvt::morv {

// Nothing is written, and false comes back, when the package has no text table or its
// names are already these. The names are the table at instance 2000, or the first table
// when there is none there. The package's, the table reader's and the writer's errors pass;
// the package stays as it was when the replacement fails.
bool renameCharacterFile(const std::filesystem::path& path, const std::string& firstName,
                         const std::string& familyName);

}  // namespace qvt::morv
