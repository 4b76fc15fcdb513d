/*
 * Looks resources up in the opened UI packages in order, then in the optional index, and turns the
 * bytes into scripts, images and string tables. All lookups go through load, which returns raw
 * copies in order of precedence. Images and tables are kept in mutable maps, failures included as
 * null entries, so const calls still change state; scripts are parsed again at each call.
 */
#include "media/ui_resources.h"

#include <system_error>

#include "res/byte_reader.h"
#include "res/hex_string.h"
#include "res/resource_index.h"
#include "res/warn_once.h"

namespace qvt {
namespace fs = std::filesystem;

UiResources::UiResources(const ResourceIndex* index, const fs::path& dataFolder, const std::string& locale)
    : index_(index) {
    std::vector<fs::path> paths;
    // Only a single folder name can name a locale's folder.
    const fs::path localeFolder(locale);
    // A path such as "a/b" has the filename "b" and fails the comparison. "." and ".." equal their
    // own filenames, so they need tests of their own.
    if (!locale.empty() && localeFolder.filename() == localeFolder && locale != "." && locale != "..")
        paths.push_back(dataFolder / "Locale" / localeFolder / "UI" / "ui.package");
    paths.push_back(dataFolder / "UI" / "ui.package");
    for (const fs::path& path : paths) {
        try {
            std::error_code error;
            // The error_code form does not throw on a file system error; such a path is passed
            // over like a missing one.
            if (!fs::is_regular_file(path, error)) continue;
            packages_.push_back(std::make_unique<DbpfPackage>(path));
        } catch (const std::exception& e) {
            reportOnce("UI packages", path.string(), e.what());
        }
    }
}

// With `all` false the first package holding the key ends the search, and the index is not asked.
// An empty result means that no source has the key; read errors go to the caller.
std::vector<std::vector<uint8_t>> UiResources::load(const ResourceKey& key, bool all) const {
    std::vector<std::vector<uint8_t>> found;
    for (const auto& package : packages_) {
        if (const DbpfEntry* entry = package->find(key)) {
            found.push_back(package->read(*entry));
            if (!all) return found;
        }
    }
    if (index_)
        if (const auto ref = index_->find(key)) found.push_back(index_->readEntry(*ref));
    return found;
}

std::optional<UiScriptTree> UiResources::script(uint32_t group, uint32_t instance) const {
    std::vector<std::vector<uint8_t>> bytes;
    try {
        bytes = load({type::UI, group, instance, 0}, false);
    } catch (const FormatError&) {
        // FormatError passes unchanged; the next handler turns other exceptions into one, so
        // callers need to catch a single type.
        throw;
    } catch (const std::exception& e) {
        throw FormatError(std::string("UI script: ") + e.what());
    }
    if (bytes.empty()) return std::nullopt;
    // The view points into bytes[0], which stays alive until the parse has returned.
    return parseUiScript(std::string_view(reinterpret_cast<const char*>(bytes[0].data()), bytes[0].size()));
}

const RgbaImage* UiResources::image(const ResourceKey& key) const {
    const auto it = images_.find(key);
    // A null entry is a remembered failure: it is returned at once, without another read or
    // decode.
    if (it != images_.end()) return it->second.get();
    std::unique_ptr<RgbaImage> decoded;
    try {
        const auto bytes = load(key, false);
        if (!bytes.empty()) {
            std::string error;
            if (auto image = decodeImage(bytes[0], &error))
                decoded = std::make_unique<RgbaImage>(std::move(*image));
            else
                reportOnce("UI images", hexString(key.group) + "," + hexString(key.instance), error);
        }
    } catch (const std::exception& e) {
        reportOnce("UI images", hexString(key.group) + "," + hexString(key.instance), e.what());
    }
    // Reached on success, absence and failure alike. The map owns the image through a pointer, so
    // the address handed out survives rehashing and lasts as long as this object.
    return images_.emplace(key, std::move(decoded)).first->second.get();
}

const StringTable* UiResources::stringTable(uint32_t group, uint32_t instance) const {
    const ResourceKey key{type::STR, group, instance, 0};
    const auto it = tables_.find(key);
    if (it != tables_.end()) return it->second.get();
    std::unique_ptr<StringTable> table;
    std::vector<std::vector<uint8_t>> copies;
    try {
        copies = load(key, true);
    } catch (const std::exception&) {
        // A copy that cannot be read is one that does not parse.
    }
    // Copies come in order of precedence; one that does not parse gives way to the next, and the
    // first good one ends the loop.
    for (const auto& bytes : copies) {
        try {
            table = std::make_unique<StringTable>(parseStringTable(bytes));
            break;
        } catch (const std::exception&) {
        }
    }
    return tables_.emplace(key, std::move(table)).first->second.get();
}

// Empty text counts as absent, which lets UiScriptElement::caption go on to its plain caption.
std::optional<std::string> UiResources::string(const UiStringRef& reference, uint8_t language) const {
    const StringTable* table = stringTable(reference.group, reference.instance);
    if (!table) return std::nullopt;
    std::string text = table->get(reference.index, language);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace qvt
