/*
 * Turns the catalog's script files into records: a file is split into keyword blocks of tokens, a
 * callback for the record type picks values out of each block's lines, and the block's text index
 * leads to a price, a name and a description in a string table. readRecords does this for the four
 * list readers, which differ in file, keyword, table number, index handling and callback. The
 * railing tool's price takes a similar path by hand, starting from catalogRoot. Nothing is cached,
 * so a call reads its file and table anew. A file that cannot be opened yields no records, while a
 * missing table leaves records without texts.
 */
#include "modes/rules/catalog_script.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {

namespace {
constexpr uint32_t kStringTableType = 0x53545223;
constexpr uint32_t kRailingToolGuid = 0x2C7BF690;
// The same table number as kStairsText further down, so a change to that table touches both the
// stair sets and the railing tool.
constexpr uint32_t kToolTextTable = 139;
}

std::string lowercased(std::string text) {
    // The cast matters: tolower is undefined for negative values other than EOF, and a byte above
    // 127 is negative where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<CatalogBlock> readCatalogScript(const std::filesystem::path& path, std::string_view keyword) {
    std::vector<CatalogBlock> blocks;
    std::ifstream file(path);
    if (!file) return blocks;
    const std::string key = lowercased(std::string(keyword));
    std::string line;
    while (std::getline(file, line)) {
        // Cut before the line is split, so a "#" ends the line even inside a word or quotes: "a#b
        // c" leaves the single token "a".
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        CatalogLine tokens;
        for (std::string token; words >> token;) tokens.push_back(std::move(token));
        if (tokens.empty()) continue;
        // The keyword must be the whole first token, in any case. Its line is stored as the first
        // of the new block, so block.front() exists and holds at least one token;
        // readRailingToolPrice relies on that.
        if (lowercased(tokens[0]) == key) blocks.emplace_back();
        if (!blocks.empty()) blocks.back().push_back(std::move(tokens));
    }
    return blocks;
}

bool isBuildTextPackage(const ResourceRef& ref) {
    if (!ref.package) return false;
    const std::filesystem::path& path = ref.package->path();
    return path.filename() == "Build.package" && path.parent_path().filename() == "Text";
}

std::filesystem::path catalogRoot(const ResourceIndex& index) {
    for (const ResourceRef& ref : index.entriesOfType(kStringTableType)) {
        if (!isBuildTextPackage(ref)) continue;
        // Climbs from the "Text" folder upwards. At the top of an absolute path parent_path
        // returns the same path, so without the relative_path test a package with no "Res" above
        // it would loop forever; with it, the next package is tried.
        for (std::filesystem::path dir = ref.package->path().parent_path(); !dir.relative_path().empty();
             dir = dir.parent_path()) {
            if (dir.filename() == "Res") return dir;
        }
    }
    return {};
}

std::filesystem::path catalogScriptPath(const std::filesystem::path& root, std::string_view name) {
    return root / "Catalog" / "Scripts" / name;
}

std::optional<StringTable> loadBuildText(const ResourceIndex& index, uint32_t instance) {
    for (const ResourceRef& ref : index.entriesOfType(kStringTableType)) {
        if (ref.entry->instance != instance || !isBuildTextPackage(ref)) continue;
        // Caught inside the loop, so one damaged table does not hide an intact one of the same
        // instance in a later package.
        try {
            return parseStringTable(index.readEntry(ref));
        } catch (const std::exception& error) {
            reportOnce("build text", std::to_string(instance), error.what());
        }
    }
    return std::nullopt;
}

int32_t catalogTextPrice(const StringTable& table, int64_t textIndex) {
    // 3i in 64 bits: an index past the table reads as an empty entry, never as a wrapped one.
    if (textIndex < 0) return 0;
    // Three entries belong to one index, the price first: index 5 has its price in entry 15, its
    // name in 16 and its description in 17.
    const size_t entry = static_cast<size_t>(textIndex) * 3;
    const int price = std::atoi(table.get(entry, uiLanguageCode()).c_str());
    // A text that is missing or not a number reads as 0 in atoi, which is why 0 is taken as "no
    // price in this language" and language 1 is asked.
    return price != 0 ? price : std::atoi(table.get(entry, 1).c_str());
}

namespace {

constexpr uint32_t kStairsText = 139;
constexpr uint32_t kRoofsText = 140;
constexpr uint32_t kArchesText = 143;
constexpr uint32_t kFireplacesText = 144;

std::string withoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

// atoi without its undefined ends: a number past int saturates.
int32_t scriptInt(const std::string& text) {
    // strtoll itself stops at the ends of long long and the clamp then brings the value into 32
    // bits: "99999999999" gives 2147483647. Text without a leading number gives 0.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The record's price, name and description from the triple of index i.
template <typename Record>
void fillTriple(Record& record, const StringTable& table, int64_t i) {
    // The index must not be negative: catalogTextPrice would answer 0, but the cast below would
    // turn it into a huge entry number. readRecords checks this before the call.
    record.price = catalogTextPrice(table, i);
    const size_t first = static_cast<size_t>(i) * 3;
    record.name = table.get(first + 1, uiLanguageCode());
    record.description = table.get(first + 2, uiLanguageCode());
}

// Blocks of the file with their table; each block's lines by key, lower-cased.
// `bareIndex`: a "catalogtextindex" line without a value reads as index 0.
template <typename Record, typename Line>
std::vector<Record> readRecords(const ResourceIndex& index, const std::filesystem::path& scripts, const char* file,
                                const char* keyword, uint32_t textTable, bool bareIndex, Line&& line) {
    std::vector<Record> records;
    // Loaded once for all blocks of the file. Without it the records are still built, keeping the
    // default price and texts.
    const std::optional<StringTable> table = loadBuildText(index, textTable);
    const std::vector<CatalogBlock> blocks = readCatalogScript(scripts / file, keyword);
    for (const CatalogBlock& block : blocks) {
        Record record;
        // Stands for "no index". A negative index in the script is treated the same way, and with
        // several index lines in a block the last one counts.
        int64_t textIndex = -1;
        for (const CatalogLine& tokens : block) {
            const std::string key = lowercased(tokens[0]);
            if (key == "catalogtextindex") {
                // Quotes are stripped just for the files read with bareIndex, the fence arches and
                // the fireplaces. A word that is no number gives index 0, which is a valid triple,
                // not a missing one.
                if (tokens.size() >= 2) textIndex = scriptInt(bareIndex ? withoutQuotes(tokens[1]) : tokens[1]);
                else if (bareIndex) textIndex = 0;
                continue;
            }
            // The keyword line goes through the callback like the others; that is where a record
            // gets its id. Keys no callback knows fall through without effect.
            line(record, key, tokens);
        }
        // Decided by the index alone: a stair set with an index is kept even when the text table
        // could not be loaded.
        if constexpr (std::is_same_v<Record, ModularStairsEntry>) {
            if (textIndex < 0) continue;
        }
        if (table && textIndex >= 0) fillTriple(record, *table, textIndex);
        records.push_back(std::move(record));
    }
    return records;
}

// All tokens after the first, joined by single spaces, without double quotes.
std::string joinedValue(const CatalogLine& tokens) {
    std::string value;
    // Puts a quoted value with spaces back together after the reader split it: the tokens "Big and
    // Stone" come back as Big Stone, and a run of blanks in the file shrinks to one.
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (i > 1) value += ' ';
        value += tokens[i];
    }
    return withoutQuotes(std::move(value));
}

}  // namespace

std::vector<ModularStairsEntry> readModularStairs(const ResourceIndex& index, const std::filesystem::path& scripts) {
    // The keyword is spelled as in the script, but the callback compares lower-cased keys, so a
    // new key must be written in lower case there.
    return readRecords<ModularStairsEntry>(
        index, scripts, "modularstairs.txt", "modularStairs", kStairsText, false,
        [](ModularStairsEntry& set, const std::string& key, const CatalogLine& tokens) {
            if (key == "modularstairs" && tokens.size() >= 2) {
                set.id = scriptInt(tokens[1]);
            } else if (key == "objectid" && tokens.size() >= 3) {
                const std::string piece = lowercased(tokens[1]);
                // Base 16 accepts the GUID with or without "0x"; text that is not hexadecimal
                // gives 0. An unknown piece name is ignored.
                const auto guid = static_cast<uint32_t>(std::strtoul(tokens[2].c_str(), nullptr, 16));
                if (piece == "landing") set.landingGuid = guid;
                else if (piece == "placeholder") set.placeholderGuid = guid;
                else if (piece == "step") set.stepGuid = guid;
                else if (piece == "topstep") set.topStepGuid = guid;
                else if (piece == "bottomstep") set.bottomStepGuid = guid;
            }
        });
}

std::vector<FenceArchEntry> readFenceArches(const ResourceIndex& index, const std::filesystem::path& scripts) {
    return readRecords<FenceArchEntry>(
        index, scripts, "fencearches.txt", "fenceArch", kArchesText, true,
        [](FenceArchEntry& arch, const std::string& key, const CatalogLine& tokens) {
            // Just the second token, so a model name ends at the first blank. A key line without a
            // value sets an empty name, or id 0 for the keyword line.
            const std::string value = tokens.size() >= 2 ? withoutQuotes(tokens[1]) : std::string();
            if (key == "fencearch") arch.id = scriptInt(value);
            else if (key == "archcentermodel") arch.centerModel = value;
            else if (key == "archeastmodel") arch.eastModel = value;
            else if (key == "archwestmodel") arch.westModel = value;
            else if (key == "archpostmodel") arch.postModel = value;
        });
}

std::vector<FireplaceEntry> readFireplaces(const ResourceIndex& index, const std::filesystem::path& scripts) {
    return readRecords<FireplaceEntry>(
        index, scripts, "fireplaces.txt", "fireplace", kFireplacesText, true,
        [](FireplaceEntry& fireplace, const std::string& key, const CatalogLine& tokens) {
            // The values here may contain blanks, so the whole rest of the line is taken, unlike
            // the fence arches' single token.
            const std::string value = joinedValue(tokens);
            if (key == "fireplace") fireplace.id = scriptInt(value);
            else if (key == "mantle") fireplace.mantle = value;
            else if (key == "chimneyhearth") fireplace.chimneyHearth = value;
            else if (key == "chimneytop") fireplace.chimneyTop = value;
            else if (key == "chimneytopfp") fireplace.chimneyTopFp = value;
            else if (key == "chimneyfoundation") fireplace.chimneyFoundation = value;
        });
}

std::vector<RoofCatalogEntry> readRoofs(const ResourceIndex& index, const std::filesystem::path& scripts) {
    return readRecords<RoofCatalogEntry>(
        index, scripts, "roofs.txt", "roof", kRoofsText, false,
        [](RoofCatalogEntry& roof, const std::string& key, const CatalogLine& tokens) {
            // The thumbnail line needs three tokens: its instance is the third, in hexadecimal,
            // and the second is not read.
            if (key == "roof" && tokens.size() >= 2) roof.id = scriptInt(tokens[1]);
            else if (key == "defaultroofpattern" && tokens.size() >= 2) roof.defaultRoofPattern = withoutQuotes(tokens[1]);
            else if (key == "thumbnailresource" && tokens.size() >= 3)
                roof.thumbnailInstance = static_cast<uint32_t>(std::strtoul(tokens[2].c_str(), nullptr, 16));
        });
}

int32_t readRailingToolPrice(const ResourceIndex& index) {
    const std::filesystem::path root = catalogRoot(index);
    if (root.empty()) return 0;
    for (const CatalogBlock& block : readCatalogScript(catalogScriptPath(root, "userToolProxies.txt"), "userToolProxy")) {
        // The GUID stands on the keyword line itself, so a block can be passed over without
        // looking at its other lines.
        if (block.front().size() < 2 || std::strtoul(block.front()[1].c_str(), nullptr, 16) != kRailingToolGuid) continue;
        for (const CatalogLine& line : block) {
            if (line.size() < 2 || lowercased(line[0]) != "catalogtextindex") continue;
            const std::optional<StringTable> table = loadBuildText(index, kToolTextTable);
            if (!table) continue;
            const int64_t textIndex = scriptInt(line[1]);
            // The first index line that has a value and a loadable table settles the price, even
            // when that price is 0.
            return catalogTextPrice(*table, textIndex);
        }
    }
    return 0;
}

}  // namespace qvt
