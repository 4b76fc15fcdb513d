// The Tavi bin ("Estoque de Tavis"): the ready-made Tavis of the game's catalog bin, and
// opening a Tavi of a package as the member being edited.
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "res/dbpf_package.h"
#include "res/property_set.h"
#include "res/resource_writers.h"
#include "res/warn_once.h"
#include "modes/morv/morv_mode.h"
#include "scene/body_parts.h"
#include "scene/default_parts.h"
#include "scene/part_thumbnails.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {
constexpr uint32_t kBinEntryType = 0x0C560F39;
constexpr uint32_t kIdrType = 0xAC506764;
}  // namespace

namespace morv {

// Joins three resources per entry: the bin's property set, the key list of the same group and
// instance, and the property set that one of those keys names. A missing link skips that entry
// alone, while an exception ends the read and reaches the caller after the sort. Entries are
// appended, so the sort also covers what the vector held before.
void readTaviBin(DbpfPackage& package, std::vector<TaviBinEntry>& entries) {
    // The pointers lead into the package's own entry list, so they hold only while that list stays
    // unchanged. emplace keeps the first of two entries that share group and instance.
    std::map<std::pair<uint32_t, uint32_t>, const DbpfEntry*> idrs, ageds;
    for (const DbpfEntry& e : package.entries()) {
        if (e.type == kIdrType) idrs.emplace(std::make_pair(e.group, e.instance), &e);
        else if (e.type == kAgedType) ageds.emplace(std::make_pair(e.group, e.instance), &e);
    }
    // Sorted as they are read, so that entries read before a failure keep their order.
    const auto sorted = [&entries] {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TaviBinEntry& a, const TaviBinEntry& b) { return a.sortIndex < b.sortIndex; });
    };
    try {
        for (const DbpfEntry& e : package.entries()) {
            if (e.type != kBinEntryType) continue;
            const PropertySet entry = readPropertySet(package.read(e));
            const auto idr = idrs.find({e.group, e.instance});
            if (idr == idrs.end()) continue;
            const std::vector<ResourceKey> keys = read3idr(package.read(*idr->second));
            const uint32_t index = property_set::uintField(entry, "objectidx");
            // The range test must come before the element is read: with 3 keys, index 2 takes the
            // last one and index 3 skips the entry.
            if (index >= keys.size() || keys[index].type != kAgedType) continue;
            const auto aged = ageds.find({keys[index].group, keys[index].instance});
            if (aged == ageds.end()) continue;
            const PropertySet properties = readPropertySet(package.read(*aged->second));
            TaviBinEntry out;
            out.key = static_cast<int32_t>(keys[index].group);
            out.instance = keys[index].instance;
            out.age = static_cast<int32_t>(property_set::uintField(properties, "age"));
            out.gender = static_cast<int32_t>(property_set::uintField(properties, "gender"));
            out.sortIndex = static_cast<int32_t>(property_set::uintField(properties, "sortindex"));
            out.thumbnailId = static_cast<int32_t>(binTaviThumbnailId(kAgedType, keys[index].group, keys[index].instance,
                                                                     static_cast<uint8_t>(keys[index].instanceHigh)));
            entries.push_back(out);
        }
    } catch (...) {
        sorted();
        throw;
    }
    sorted();
}

}  // namespace morv

void MorvMode::loadTaviBin() {
    if (binLoaded_) return;
    // Set before the read, so a failed read is not tried again on the next call; entries read
    // before the failure stay in the list.
    binLoaded_ = true;
    binPackagePath_ = gameRoot_ / "DVData" / "Res" / "Catalog" / "Bins" / "globalcatbin.bundle.package";
    try {
        DbpfPackage package(binPackagePath_);
        morv::readTaviBin(package, binEntries_);
    } catch (const std::exception& error) {
        reportOnce("MORV: tavi bin", binPackagePath_.string(), error.what());
        warnings_.push_back(std::string("tavi bin: ") + error.what());
    }
}

// The package is read into a local member first, so a failure in reading or in choosing parts
// leaves the edited member and its undo history as they were. A negative key asks for group
// 0xFFFFFFFF and instance 1; any other key is itself the group.
bool MorvMode::openTaviPackage(const fs::path& path, int64_t key) {
    try {
        DbpfPackage package(path);
        Member member;
        const uint32_t group = key < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(key);
        uint32_t instance = 1;
        // Of several bin entries with this group the last in the list gives the instance; with
        // none it stays 1.
        for (const morv::TaviBinEntry& entry : binEntries_)
            if (key >= 0 && entry.key == static_cast<int32_t>(key)) instance = entry.instance;
        member.character = morv::readCharacter(package, group, catalog_, instance);
        morv::chooseDefaultParts(catalog_, member.character, 0);
        edited_ = std::move(member);
        if (!edited_.character.familyName.empty() && familyName_.empty()) familyName_ = edited_.character.familyName;
        // One past the last member's index: in a family of 3 it is 3, which matches no present
        // member.
        editedIndex_ = static_cast<int>(family_.size());
        undoStack_.clear();
        redoStack_.clear();
        step_ = 0;
        const std::string& first = edited_.character.firstName;
        message_ = "Editando " + (!first.empty() ? first : key < 0 ? path.stem().string() : std::string("Tavi do estoque"));
        dirty_ = true;
        rebuildPreview();
        return true;
    } catch (const std::exception& error) {
        // The two escapes are the UTF-8 bytes of one accented letter; the o after them is no
        // hexadecimal digit, so the second escape ends there.
        message_ = "N\xC3\xA3o abriu " + path.string() + ": " + error.what();
        dirty_ = true;
        return false;
    }
}

}  // namespace qvt
