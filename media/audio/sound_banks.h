// SoundBanks: the game's sound packages (the data folder's "Sound" folder and its
// locale's), with their own resource indexes: the sample resources, the hit lists that
// name further sounds, the per-sound property sets, and the channel and station a
// sample's package group stands for.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/audio/mixer.h"
#include "media/audio/pcm.h"
#include "res/property_set.h"
#include "res/resource_index.h"

namespace qvt {

inline constexpr uint32_t kSoundSampleType = 0x2026960B;
inline constexpr uint32_t kHitListType = 0x7B1ACFCD;
inline constexpr uint32_t kSoundPropertiesType = 0x0B9EB87E;

// A sound's identity: the instance pair of its key.
struct SoundId {
    uint32_t instance = 0;
    uint32_t instanceHigh = 0;
    friend auto operator<=>(const SoundId&, const SoundId&) = default;
};

// "%08X-%08X-%08X-%08X": type, group, instance-high, instance.
std::string soundKeyText(const ResourceKey& key);
// The key of an exactly 35-character key text (hex digits of either case), else none.
std::optional<ResourceKey> parseSoundKeyText(std::string_view text);

// The name of a sound group, null for an unknown one, and the channel it plays on.
const char* groupName(uint32_t group);
SoundChannel channelOfGroup(uint32_t group);

class SoundBanks {
public:
    // FormatError-free: a missing folder gives fewer banks. A failing status query raises
    // the file system's error.
    SoundBanks(const std::filesystem::path& dataFolder, const std::string& locale);

    SoundId soundIdOf(std::string_view name) const;
    std::optional<ResourceRef> sample(SoundId id) const;
    std::optional<ResourceRef> hitList(SoundId id) const;
    std::optional<ResourceRef> properties(SoundId id) const;
    bool exists(std::string_view name) const;
    // The samples a name stands for through at most five levels of hit lists (a sample
    // named twice comes twice); a malformed hit list throws its FormatError.
    std::vector<ResourceRef> resolve(std::string_view name) const;
    std::vector<ResourceRef> entriesOfType(uint32_t type) const;
    // Every sample entry of every group, folder by folder.
    const std::vector<ResourceRef>& samples() const { return samples_; }

    // FormatError "sound bank: resource from another index".
    const ResourceIndex& indexOf(const ResourceRef& ref) const;
    std::vector<uint8_t> bytes(const ResourceRef& ref) const;
    Pcm decode(const ResourceRef& ref) const;
    PropertySet propertySet(SoundId id) const;
    std::string keyTextOfHitList(uint32_t instance) const;
    const std::vector<std::unique_ptr<ResourceIndex>>& indexes() const { return indexes_; }

    // Reads and results one resolve may take, whatever its lists say.
    static constexpr size_t kResolveLimit = 4096;

private:
    void resolveInto(SoundId id, int depth, std::vector<ResourceRef>& out, size_t& reads) const;

    std::vector<std::unique_ptr<ResourceIndex>> indexes_;
    std::vector<ResourceRef> samples_;
    std::map<SoundId, ResourceRef> samplesById_;
    std::map<SoundId, ResourceRef> hitListsById_;
    std::map<SoundId, ResourceRef> propertiesById_;
    std::map<const DbpfPackage*, const ResourceIndex*> indexOfPackage_;
};

}  // namespace qvt
