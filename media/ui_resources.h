// The UI's resources: the UI packages of a locale ("Locale/<locale>/UI/ui.package" of the
// data folder, then "UI/ui.package"), with the resource index behind them, and what they
// hold: UI scripts, images and STR# tables, each decoded once and cached.
// For one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/image.h"
#include "media/ui_script.h"
#include "media/ui_text.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/string_table.h"

namespace qvt {

class ResourceIndex;

inline constexpr uint32_t kUiImageGroup = 0x499DB772;
inline constexpr uint32_t kUiScriptGroup = 0xA99D8A11;

class UiResources {
public:
    // Missing packages are left out; one that does not open is reported once ("UI
    // packages") and left out. The index may be null (only the UI packages are read).
    UiResources(const ResourceIndex* index, const std::filesystem::path& dataFolder, const std::string& locale);
    UiResources(const ResourceIndex& index, const std::filesystem::path& dataFolder, const std::string& locale)
        : UiResources(&index, dataFolder, locale) {}
    UiResources(const UiResources&) = delete;
    UiResources& operator=(const UiResources&) = delete;

    // The UI script (type 0) of that group and instance, the UI packages first; none when
    // absent; FormatError when it does not parse or cannot be read.
    std::optional<UiScriptTree> script(uint32_t group, uint32_t instance) const;
    // Decoded once; null when missing or undecodable (reported once, "UI images").
    const RgbaImage* image(const ResourceKey& key) const;
    const RgbaImage* image(uint32_t type, uint32_t group, uint32_t instance) const {
        return image(ResourceKey{type, group, instance, 0});
    }
    // The STR# of that group and instance from the UI packages, then the index: the first
    // that parses, cached; null when none does.
    const StringTable* stringTable(uint32_t group, uint32_t instance) const;
    // The entry's text in the language (with the table's fallbacks); none when the table
    // is missing or holds no text there.
    std::optional<std::string> string(const UiStringRef& reference, uint8_t language) const;

    // The UI packages opened, the locale's first.
    const std::vector<std::unique_ptr<DbpfPackage>>& packages() const { return packages_; }

private:
    // Every copy of the key: the UI packages' first, then the index's.
    std::vector<std::vector<uint8_t>> load(const ResourceKey& key, bool all) const;

    const ResourceIndex* index_ = nullptr;
    std::vector<std::unique_ptr<DbpfPackage>> packages_;
    mutable std::unordered_map<ResourceKey, std::unique_ptr<RgbaImage>, ResourceKeyHash> images_;
    mutable std::unordered_map<ResourceKey, std::unique_ptr<StringTable>, ResourceKeyHash> tables_;
};

}  // namespace qvt
