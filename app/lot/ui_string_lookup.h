// The VM's STR# provider while a lot plays: the UI resources' tables (the UI packages of
// the locale, then the game's index), opened on the first question. Installed for the
// lifetime of a ScopedUiStringLookup, and emptied again however the scene ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "vm/string_table_lookup.h"

namespace qvt {

class ResourceIndex;

// The provider itself: null for a table no package holds and on any error. A table it
// hands out keeps the UI resources alive.
vm::StringTableLookup uiStringLookup(const ResourceIndex& index, std::filesystem::path dataFolder,
                                     std::string locale);

class ScopedUiStringLookup {
public:
    ScopedUiStringLookup(const ResourceIndex& index, const std::filesystem::path& dataFolder,
                         const std::string& locale);
    ~ScopedUiStringLookup();
    ScopedUiStringLookup(const ScopedUiStringLookup&) = delete;
    ScopedUiStringLookup& operator=(const ScopedUiStringLookup&) = delete;
};

}  // namespace qvt
