/*
 * Answers the VM's string table questions from the UI resources, through a closure placed in the
 * VM's lookup slot.
 */
#include "app/lot/ui_string_lookup.h"

#include <exception>

#include "media/ui_resources.h"

namespace qvt {

vm::StringTableLookup uiStringLookup(const ResourceIndex& index, std::filesystem::path dataFolder,
                                     std::string locale) {
    // The outer pointer is shared by all copies of the closure, so they use one set of resources,
    // opened once.
    auto resources = std::make_shared<std::shared_ptr<const UiResources>>();
    // The index is held by reference and must outlive the provider; the folder and locale are the
    // closure's own.
    return [&index, resources, dataFolder = std::move(dataFolder), locale = std::move(locale)](
               uint32_t instance, uint32_t group) -> std::shared_ptr<const StringTable> {
        try {
            if (!*resources) *resources = std::make_shared<const UiResources>(index, dataFolder, locale);
            const StringTable* table = (*resources)->stringTable(group, instance);
            if (!table) return nullptr;
            // Shares ownership of the resources while pointing at the table inside them.
            return std::shared_ptr<const StringTable>(*resources, table);
        } catch (const std::exception&) {
            return nullptr;
        }
    };
}

ScopedUiStringLookup::ScopedUiStringLookup(const ResourceIndex& index, const std::filesystem::path& dataFolder,
                                           const std::string& locale) {
    vm::stringTableLookup() = uiStringLookup(index, dataFolder, locale);
}

ScopedUiStringLookup::~ScopedUiStringLookup() { vm::resetStringTableLookup(); }

}  // namespace qvt
