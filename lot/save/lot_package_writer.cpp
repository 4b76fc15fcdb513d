/*
 * Rebuilds a lot's package from its source and the current objects, and converts the lot UI state
 * to and from bytes. lotPackage walks the source's entries and copies, replaces or leaves out each
 * one, then appends the object states and the added resources that replaced nothing. The result is
 * gathered in a DbpfWriter and the source closed before either writeLotPackage writes to its
 * target.
 */
#include "lot/save/lot_package_writer.h"

#include <exception>
#include <map>
#include <system_error>
#include <tuple>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/dbpf_writer.h"
#include "res/warn_once.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using namespace saved;

using TypeGroupInstance = std::tuple<uint32_t, uint32_t, uint32_t>;

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // equivalent reports an error for a missing file, so a target that does not exist yet is
    // answered first. Comparing the files themselves also catches one file reached by two
    // different paths.
    const bool exists = fs::exists(b, error);
    if (error) throw fs::filesystem_error("exists", b, error);
    if (!exists) return false;
    const bool same = fs::equivalent(a, b, error);
    if (error) throw fs::filesystem_error("equivalent", a, b, error);
    return same;
}

bool isStateBody(uint32_t type) {
    return type == kPersonStateType || type == kMultiTileStateType || type == kObjectStateType;
}

}  // namespace

void LotObjects::writeLotPackage(DbpfPackage& source, const fs::path& target) const {
    // Tested before the package is assembled, so a refusal leaves both the source and the target
    // untouched.
    if (sameFile(source.path(), target)) throw FormatError("refusing to write a lot over its source package");
    lotPackage(source).writeTo(target);
}

void LotObjects::writeLotPackage(DbpfPackage& source, TemporaryFile& target) const {
    lotPackage(source).writeTo(target);
}

DbpfWriter LotObjects::lotPackage(DbpfPackage& source) const {
    const auto hasModule = [&] {
        for (const DbpfEntry& entry : source.entries())
            if (entry.type == kObjectModuleType && entry.instance == 1) return true;
        return false;
    };
    // Without a module the bodies would be written in version 0, which no reader takes:
    // the lot would come back empty.
    if (!objects.empty() && !hasModule())
        throw FormatError("no object module (ObjM) in " + source.path().string() + ": its objects cannot be saved");

    std::map<TypeGroupInstance, const PendingResource*> pending;
    // If two added resources share type, group and instance, the later one wins. The pointers
    // refer into added, which this const method does not change.
    for (const PendingResource& resource : added) pending[{resource.type, resource.group, resource.instance}] = &resource;
    const auto isDropped = [&](const DbpfEntry& entry) {
        for (const PendingResource& d : dropped)
            if (d.type == entry.type && d.group == entry.group && d.instance == entry.instance) return true;
        return false;
    };

    DbpfWriter writer;
    std::map<std::pair<uint32_t, uint16_t>, ResourceKey> stateKeys;  // by (tag, id)
    for (const DbpfEntry& entry : source.entries()) {
        // The directory entry describes the compressed entries of the old package, so it is not
        // carried over. Dropping comes before replacing: a resource both dropped and added loses
        // its old entry here and is written as a new one at the end.
        if (entry.type == type::DIR || isDropped(entry)) continue;
        if (auto it = pending.find({entry.type, entry.group, entry.instance}); it != pending.end()) {
            writer.add(entry.key(), it->second->bytes, true);
            // Erased once written, so that the last loop does not add it a second time.
            pending.erase(it);
            continue;
        }
        if (entry.type == kObjectModuleType && entry.instance == 1) {
            writer.add(entry.key(), objectModuleBytes(), true);
        } else if (entry.type == kObjectModuleType && entry.instance == 2 && groupsRead) {
            writer.add(entry.key(), objectGroupsBytes(), true);
        } else if (isStateBody(entry.type)) {
            // Old state bodies are not copied; their keys alone are kept for the objects written
            // below. An object that is gone from the list thus disappears from the package.
            stateKeys[{entry.type, static_cast<uint16_t>(entry.instance)}] = entry.key();
        } else if (entry.type == kSimulatorType && entry.instance == 1 && !simulatorBytes.empty()) {
            writer.add(entry.key(), simulatorStateBytes(), true);
        } else if (entry.type == kSaveTypeTableType && !saveTypePrefix.empty()) {
            writer.add(entry.key(), saveTypeTableBytes(), true);
        } else {
            // Copied in stored form with its size and compression flag, so nothing is unpacked.
            // Modules, tables and simulator entries whose conditions above fail also end up here
            // unchanged.
            writer.addEntry(entry.key(), source.readRaw(entry), entry.uncompressedSize, entry.compressed);
        }
    }
    for (const ObjectSavedState& state : objects) {
        const uint32_t tag = objectRecordTag(state.kind);
        const auto id = static_cast<uint16_t>(state.id);
        const auto known = stateKeys.find({tag, id});
        // An object known to the source keeps its full key; a new one gets group 0xFFFFFFFF and
        // its id as the instance.
        const ResourceKey key = known != stateKeys.end() ? known->second : ResourceKey{tag, 0xFFFFFFFF, id, 0};
        writer.add(key, objectStateBytes(state, stateVersion), true);
    }
    for (const auto& [key, resource] : pending)
        writer.add({resource->type, resource->group, resource->instance, 0}, resource->bytes, true);
    // The loop over the entries needed the file open for readRaw; nothing is read from it after
    // this.
    source.closeFile();
    return writer;
}

std::vector<uint8_t> lotUiStateBytes(const LotUiState& state, std::string_view name) {
    std::vector<uint8_t> out;
    appendFixedString(out, name, 64);
    // Non-zero, so parseLotUiState takes the flag from offset 68 and the two values from 72 and
    // 76.
    appendU32(out, 2);
    appendU32(out, state.flag ? 1 : 0);
    appendU32(out, state.firstValue);
    appendU32(out, state.secondValue);
    appendU32(out, 0);
    return out;
}

std::optional<LotUiState> parseLotUiState(std::span<const uint8_t> bytes) {
    // 72 bytes cover the name of 64 and the two words after it, which are read before the layout
    // is known.
    if (bytes.size() < 72) return std::nullopt;
    LotUiState state;
    state.layoutWord = loadU32(bytes.data() + 64);
    const uint32_t flag = loadU32(bytes.data() + 68);
    size_t at = 72;
    if (state.layoutWord != 0) {
        state.flag = flag != 0;
    } else {
        // With a layout word of 0 the word at 68 is ignored, the flag counts as set and the values
        // start four bytes later, so 84 bytes are needed instead of 80.
        state.flag = true;
        at = 76;
    }
    if (bytes.size() < at + 8) return std::nullopt;
    state.firstValue = loadU32(bytes.data() + at);
    state.secondValue = loadU32(bytes.data() + at + 4);
    return state;
}

std::optional<LotUiState> readLotUiState(DbpfPackage& package) {
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != kLotUiStateType) continue;
        try {
            // The first entry of the type decides: if it is too short or cannot be read, the
            // result is empty and no later entry is tried.
            return parseLotUiState(package.read(entry));
        } catch (const std::exception& error) {
            reportOnce("lot UI state", "read", error.what());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace qvt
