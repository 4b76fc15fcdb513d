/*
 * Turns sound names into sample resources and reads those resources from the packages. The
 * constructor indexes each sound folder and fills lookup maps keyed by the instance pair, with
 * later folders overriding earlier ones. A name becomes such a pair through soundIdOf, and resolve
 * follows it through hit lists down to samples, which decode or bytes then reads. Reading goes
 * back through indexOfPackage_, so a reference works only with the SoundBanks object whose indexes
 * produced it.
 */
#include "media/audio/sound_banks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "res/byte_reader.h"

namespace qvt {
namespace fs = std::filesystem;
namespace {

struct GroupName {
    uint32_t group;
    const char* name;
};

// The names are more than labels: channelOfGroup picks the channel from how a name starts, and
// SoundLibrary::isStation compares whole Music/ names. Changing a spelling here changes behaviour.
constexpr GroupName kGroups[] = {
    {0x0B8AB3CD, "Sfx/Samples/A_M"},       {0x0DA1F2CA, "Vox/Tracks/A_G"},
    {0x0DA1F2D2, "Vox/Tracks/H_P"},        {0x0DA1F2D8, "Vox/Tracks/R_S"},
    {0x1D6962CF, "KelvaUI"},               {0x2C3E53D9, "Ambience/LotDay"},
    {0x2C3F70D5, "Ambience/LotMorning"},   {0x2C3F70D8, "Ambience/LotNight"},
    {0x2C3F70DB, "Ambience/LotRain"},      {0x2DA1F2DD, "Vox/Tracks/S_Soc_A_J"},
    {0x2DA1F2E2, "Vox/Tracks/S_Soc_K_Z"},  {0x2DA1F2E7, "Vox/Tracks/S_Z"},
    {0x2DA1F2EC, "Vox/Samples/A_G"},       {0x2DA1F2F0, "Vox/Samples/H_P"},
    {0x2DA1F2F4, "Vox/Samples/R_S"},       {0x2DA1F2F9, "Vox/Samples/S_Soc_A_J"},
    {0x4B8AB359, "Stings/Tracks"},         {0x4C1940C5, "PropertySets"},
    {0x4C3E66EE, "Ambience/LotEvening"},   {0x4C3F70DE, "Ambience/LotRainAfter"},
    {0x4CC9E945, "Ambience/Emptyness"},    {0x4DA1F2FD, "Vox/Samples/S_Soc_K_Z"},
    {0x4DA1F302, "Vox/Samples/S_Z"},       {0x6B8AB361, "TrackLogic"},
    {0x6B8AB3D7, "UI/Samples"},            {0x6E0A5058, "Ambience/cemetary"},
    {0x8C4C567D, "Ambience/LotCoyotes"},   {0x8C4E0090, "footsteps/Tracks"},
    {0xAB8AB3D2, "Stings/Samples"},        {0xAC4C5684, "Ambience/LotFrogs"},
    {0xAC4C5687, "Ambience/LotOwls"},      {0xAC4C568B, "Ambience/NHoodBirds"},
    {0xAC4C568F, "Ambience/NHoodWind"},    {0xAC4E009A, "footsteps/Samples"},
    {0xADA1F465, "Sfx/Tracks/N_Z"},        {0xADA1F468, "Sfx/Samples/N_Z"},
    {0xADB5E4C8, "Effects"},               {0xADD550A7, "Sys"},
    {0xEB8AB356, "Sfx/Tracks/A_M"},        {0xEB8AB35D, "UI/Tracks"},
    {0xFF1A1399, "Music/hiphop"},          {0xFF23C3BF, "Music/pop"},
    {0xFF52F7D1, "Music/credits"},         {0xFF549C7F, "Music/MORV"},
    {0xFF606C7A, "Music/Build"},           {0xFF840CDD, "Music/techno"},
    {0xFF8A8826, "Music/rnb"},             {0xFF8DFFC2, "Music/splash"},
    {0xFF91772B, "Music/Buy"},             {0xFFA15803, "Music/metal"},
    {0xFFC4D24B, "Music/Nhood"},           {0xFFC8EDCE, "Music/salsa"},
};

// Samples of these groups are no sounds to play by name.
bool isExcludedGroup(uint32_t group) {
    // In kGroups these are KelvaUI, PropertySets, TrackLogic and Sys. Their samples stay in
    // samples_ but are left out of samplesById_, so no lookup by id finds them.
    return group == 0x1D6962CF || group == 0x4C1940C5 || group == 0x6B8AB361 || group == 0xADD550A7;
}

bool isDirectory(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A path that does not exist, or that runs through a plain file, is an ordinary no. Other
    // errors are thrown so that they are not mistaken for a missing folder.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        throw fs::filesystem_error("status", path, error);
    return fs::is_directory(status);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string soundKeyText(const ResourceKey& key) {
    // Four fields of eight digits and three dashes make 35 characters, so 40 leaves room for the
    // terminating null.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%08X-%08X-%08X", key.type, key.group, key.instanceHigh, key.instance);
    return text;
}

std::optional<ResourceKey> parseSoundKeyText(std::string_view text) {
    if (text.size() != 35) return std::nullopt;
    uint32_t fields[4] = {};
    for (size_t i = 0; i < 35; ++i) {
        if (i == 8 || i == 17 || i == 26) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int v = hexValue(text[i]);
        if (v < 0) return std::nullopt;
        // Each field spans nine positions with its dash, so i / 9 selects it: position 20 lies in
        // field 2, the high instance. Eight digits of four bits fill the 32 bits exactly, so
        // nothing is shifted out.
        uint32_t& field = fields[i / 9];
        field = field << 4 | static_cast<uint32_t>(v);
    }
    // The text has the high instance before the low one, while the key takes the low one first.
    return ResourceKey{fields[0], fields[1], fields[3], fields[2]};
}

const char* groupName(uint32_t group) {
    for (const GroupName& g : kGroups)
        if (g.group == group) return g.name;
    return nullptr;
}

// The match is on the start of the name and on exact case, so KelvaUI is not a Ui group and falls
// to Sfx, as do footsteps, Effects and groups absent from the table.
SoundChannel channelOfGroup(uint32_t group) {
    const char* name = groupName(group);
    if (!name) return SoundChannel::Sfx;
    const std::string_view n = name;
    if (n.starts_with("Vox")) return SoundChannel::Vox;
    if (n.starts_with("Music") || n.starts_with("Stings")) return SoundChannel::Music;
    if (n.starts_with("Ambience")) return SoundChannel::Ambience;
    if (n.starts_with("UI")) return SoundChannel::Ui;
    return SoundChannel::Sfx;
}

SoundBanks::SoundBanks(const fs::path& dataFolder, const std::string& locale) {
    std::vector<fs::path> folders;
    if (isDirectory(dataFolder / "Sound")) {
        folders.push_back(dataFolder / "Sound");
        // The locale folder is looked at only when the Sound folder exists, and it is added second
        // so that its entries win in the maps below.
        if (!locale.empty() && isDirectory(dataFolder / "Locale" / locale / "Sound"))
            folders.push_back(dataFolder / "Locale" / locale / "Sound");
    } else if (isDirectory(dataFolder)) {
        folders.push_back(dataFolder);
    }
    for (const fs::path& folder : folders) {
        auto index = std::make_unique<ResourceIndex>(folder, locale);
        // Every package of the banks, so that any resource they hold (the audio property
        // sets too) reads through its own index.
        for (const auto& package : index->packages()) indexOfPackage_[package.get()] = index.get();
        for (const uint32_t type : {kSoundSampleType, kHitListType, kSoundPropertiesType}) {
            for (const ResourceRef& ref : index->entriesOfType(type)) {
                const SoundId id{ref.entry->instance, ref.entry->instanceHigh};
                if (type == kSoundSampleType) {
                    samples_.push_back(ref);
                    // The id leaves out the group, so samples sharing an instance pair compete and
                    // the last one assigned stays. samples_ keeps them all.
                    if (!isExcludedGroup(ref.entry->group)) samplesById_[id] = ref;
                } else if (type == kHitListType) {
                    hitListsById_[id] = ref;
                } else {
                    propertiesById_[id] = ref;
                }
            }
        }
        // Moving the pointer leaves the index at its address, so the raw pointers in
        // indexOfPackage_ stay valid.
        indexes_.push_back(std::move(index));
    }
}

// A name in key-text form gives its instance pair directly, and its type and group are ignored.
// Other names are hashed into the two halves.
SoundId SoundBanks::soundIdOf(std::string_view name) const {
    if (const auto key = parseSoundKeyText(name)) return {key->instance, key->instanceHigh};
    return {nameInstanceId(name), nameInstanceHighId(name)};
}

namespace {
std::optional<ResourceRef> lookUp(const std::map<SoundId, ResourceRef>& map, SoundId id) {
    const auto it = map.find(id);
    if (it == map.end()) return std::nullopt;
    return it->second;
}
}  // namespace

std::optional<ResourceRef> SoundBanks::sample(SoundId id) const { return lookUp(samplesById_, id); }
std::optional<ResourceRef> SoundBanks::hitList(SoundId id) const { return lookUp(hitListsById_, id); }
std::optional<ResourceRef> SoundBanks::properties(SoundId id) const { return lookUp(propertiesById_, id); }

// Tests for an entry only: a hit list counts even when resolve would get no samples from it.
bool SoundBanks::exists(std::string_view name) const {
    const SoundId id = soundIdOf(name);
    return hitListsById_.contains(id) || samplesById_.contains(id);
}

std::vector<ResourceRef> SoundBanks::resolve(std::string_view name) const {
    std::vector<ResourceRef> out;
    // The counter lives here so that the whole recursion shares one budget instead of each list
    // getting a fresh one.
    size_t reads = 0;
    resolveInto(soundIdOf(name), 0, out, reads);
    return out;
}

void SoundBanks::resolveInto(SoundId id, int depth, std::vector<ResourceRef>& out, size_t& reads) const {
    // The name's own list is read at depth 0 and the deepest at depth 4. Lists named by the
    // deepest one are dropped, while samples it names directly still count. This also ends lists
    // that name each other in a circle.
    if (depth > 4) return;
    // For the starting name a hit list goes before a sample of the same id. For entries inside a
    // list, the loop below tries the sample first.
    const auto list = hitList(id);
    if (!list) {
        if (const auto one = sample(id); one && out.size() < kResolveLimit) out.push_back(*one);
        return;
    }
    // A list naming itself over and over would cost reads to the fifth power.
    if (reads >= kResolveLimit || out.size() >= kResolveLimit) return;
    ++reads;
    const std::vector<uint8_t> data = bytes(*list);
    const HitList parsed = readHitList(data);
    for (const auto& [instance, instanceHigh] : parsed.entries) {
        // Checked again for each entry, because samples are pushed below without passing the test
        // above and nested lists use up the same budget.
        if (reads >= kResolveLimit || out.size() >= kResolveLimit) return;
        const SoundId entry{instance, instanceHigh};
        if (const auto one = sample(entry)) {
            out.push_back(*one);
        } else {
            resolveInto(entry, depth + 1, out, reads);
        }
    }
}

std::vector<ResourceRef> SoundBanks::entriesOfType(uint32_t type) const {
    std::vector<ResourceRef> out;
    for (const auto& index : indexes_) {
        const std::vector<ResourceRef> refs = index->entriesOfType(type);
        out.insert(out.end(), refs.begin(), refs.end());
    }
    return out;
}

const ResourceIndex& SoundBanks::indexOf(const ResourceRef& ref) const {
    const auto it = indexOfPackage_.find(ref.package);
    if (it == indexOfPackage_.end()) throw FormatError("sound bank: resource from another index");
    return *it->second;
}

std::vector<uint8_t> SoundBanks::bytes(const ResourceRef& ref) const {
    // A reference without a package gives no bytes, before indexOf can reject it.
    if (!ref.package) return {};
    return indexOf(ref).readEntry(ref);
}

Pcm SoundBanks::decode(const ResourceRef& ref) const { return decodeSample(bytes(ref)); }

PropertySet SoundBanks::propertySet(SoundId id) const {
    const auto ref = properties(id);
    if (!ref) return {};
    return readPropertySet(bytes(*ref));
}

std::string SoundBanks::keyTextOfHitList(uint32_t instance) const {
    // Only a list whose high instance half is 0 can be found this way.
    const auto ref = hitList({instance, 0});
    if (!ref) return {};
    return soundKeyText(ref->entry->key());
}

}  // namespace qvt
