/*
 * Turns camera preset text into a list of CameraConfig. A parser goes line by line: conditions
 * decide whether a line counts, a "camera" line appends a preset, and later key lines change the
 * last preset in the list, so line order carries meaning. An include is parsed on the spot by a
 * nested parser that appends to the same list and shares the include counter, so keys in an
 * included file can change a preset begun in the file around it.
 */
#include "res/camera_config.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace qvt {
namespace {

// "if maxVersion() >= N" holds for N up to 3; any other form of condition is false.
bool conditionHolds(std::string_view line) {
    // The name is matched in the raw line and is case-sensitive, unlike the keyword before it.
    const size_t call = line.find("maxVersion()");
    if (call == std::string_view::npos) return false;
    const size_t op = line.find(">=", call);
    if (op == std::string_view::npos) return false;
    // strtol with clamping: atoi's overflow is undefined.
    const std::string rest(line.substr(op + 2));
    // Text without a number gives 0, so the condition then holds; "maxVersion() >= 4" does not.
    const long n = std::strtol(rest.c_str(), nullptr, 10);
    return n <= 3;
}

// Resolves links and dot segments, so that two spellings of one path compare equal in the search
// for include loops.
std::filesystem::path canonicalOf(const std::filesystem::path& path) {
    return std::filesystem::weakly_canonical(path);
}

}  // namespace

float CameraConfig::param(std::string_view key, float fallback) const {
    // The setparam key stores its names in lower case, so the lookup must lower its key as well.
    const auto found = params.find(toLower(key));
    return found == params.end() ? fallback : found->second;
}

CameraConfigParser::CameraConfigParser(std::vector<CameraConfig>& output, std::filesystem::path folder,
                                       std::vector<std::filesystem::path> openFiles, int depth,
                                       std::filesystem::path file)
    : output_(&output),
      folder_(std::move(folder)),
      openFiles_(std::move(openFiles)),
      depth_(depth),
      file_(std::move(file)) {}

void CameraConfigParser::parseLines(std::string_view text) {
    parseConfigLines(file_, text, [this](std::string_view line) { parseLine(line); });
}

void CameraConfigParser::parseLine(std::string_view line) {
    const std::vector<ConfigToken> tokens = tokenizeConfig(line);
    if (tokens.empty() || tokens.front().kind == ConfigToken::Kind::List) return;
    const std::string keyword = toLower(tokens.front().text);
    if (keyword == "if") {
        // Inside skipped text a nested condition is counted but not evaluated, so that its endif
        // pairs with it. A false if holding another if takes skipDepth through 1, 2, 1, 0.
        if (skipDepth > 0) {
            ++skipDepth;
        } else if (conditionHolds(line)) {
            ++trueDepth;
        } else {
            ++skipDepth;
        }
        return;
    }
    if (keyword == "endif") {
        // Skipped blocks always lie inside the true ones, so they close first. An endif with both
        // depths at 0 is ignored.
        if (skipDepth >= 1) {
            --skipDepth;
        } else if (trueDepth > 0) {
            --trueDepth;
        }
        return;
    }
    // This test follows if and endif because both must be counted even in skipped text.
    if (skipDepth > 0 || keyword == "version") return;
    if (keyword == "include" || keyword == "sinclude") {
        include(tokens, keyword == "include");
        return;
    }
    if (keyword == "camera") {
        CameraConfig preset;
        if (tokens.size() > 1) preset.name = tokens[1].text;
        if (tokens.size() > 2) preset.mode = tokens[2].text;
        output_->push_back(std::move(preset));
        return;
    }
    // Key lines are dropped while the list has no preset to receive them.
    if (!output_->empty()) applyCameraKey(output_->back(), tokens);
}

void CameraConfigParser::include(const std::vector<ConfigToken>& tokens, bool required) {
    if (tokens.size() < 2) return;
    // Relative names start from the folder of the file that holds the include, since each nested
    // parser gets its own file's folder; an absolute name replaces the folder.
    const std::filesystem::path path = folder_ / std::filesystem::path(tokens[1].text);
    if (!std::filesystem::exists(path)) {
        // Only "include" insists on the file; "sinclude" passes over a missing one.
        if (required) throw std::runtime_error("camera config: missing include " + path.string());
        return;
    }
    // A file that includes itself, directly or through others, would recurse until the
    // stack ran out; so would a chain without end.
    const std::filesystem::path canonical = canonicalOf(path);
    // The chain holds the files now open, not all those read, so including one file twice in
    // succession is allowed.
    if (std::find(openFiles_.begin(), openFiles_.end(), canonical) != openFiles_.end()) {
        throw std::runtime_error("camera config: include loop at " + path.string());
    }
    if (depth_ + 1 > kMaxIncludeDepth) {
        throw std::runtime_error("camera config: includes nested deeper than 16 at " + path.string());
    }
    // The depth limit alone would still let files that each include two others double the work at
    // each level, so this count spans the whole tree.
    if (++*includes_ > kMaxIncludes) {
        throw std::runtime_error("camera config: more than " + std::to_string(kMaxIncludes) + " includes at " +
                                 path.string());
    }
    const std::string text = readTextFile(path);
    // Works on a copy, so the file leaves the chain once its include is finished.
    std::vector<std::filesystem::path> chain = openFiles_;
    chain.push_back(canonical);
    CameraConfigParser nested(*output_, path.parent_path(), std::move(chain), depth_ + 1, path);
    // The counter is shared by hand because the constructor does not take it; this must come
    // before parsing for nested includes to be counted in the same total.
    nested.includes_ = includes_;
    nested.parseLines(text);
}

std::vector<CameraConfig> loadCameraConfig(const std::filesystem::path& path) {
    const std::string text = readTextFile(path);
    std::vector<CameraConfig> list;
    // The file itself starts the chain, so including itself is caught at the first attempt.
    CameraConfigParser parser(list, path.parent_path(), {canonicalOf(path)}, 0, path);
    parser.parseLines(text);
    return list;
}

std::vector<CameraConfig> parseCameraConfig(std::string_view text, const std::filesystem::path& folder) {
    std::vector<CameraConfig> list;
    parseCameraConfigInto(list, text, folder);
    return list;
}

// Adds to what the list already holds: key lines ahead of the first "camera" line change its last
// existing preset.
void parseCameraConfigInto(std::vector<CameraConfig>& list, std::string_view text,
                           const std::filesystem::path& folder) {
    CameraConfigParser parser(list, folder);
    parser.parseLines(text);
}

int32_t truncateToInt32(float value) {
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so those cases
    // are settled before the cast.
    if (std::isnan(value)) return 0;
    constexpr float kLimit = 2147483648.0f;  // 2^31, exact as a float
    if (value >= kLimit) return std::numeric_limits<int32_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void applyCameraKey(CameraConfig& preset, const std::vector<ConfigToken>& tokens) {
    if (tokens.empty()) return;
    const std::string key = toLower(tokens[0].text);
    const size_t n = tokens.size();
    // Every branch also tests the token count, so a key with too few values leaves the preset
    // unchanged, and extra tokens are ignored.
    if (key == "zoom" && n >= 3) {
        preset.defaultZoom = truncateToInt32(tokens[1].number());
        preset.zoomLevels = tokens[2].floats();
    } else if (key == "fov" && n >= 2) {
        preset.fov = tokens[1].floats();
    } else if (key == "pitch" && n >= 3) {
        preset.pitchMin = tokens[1].floats();
        preset.pitchMax = tokens[2].floats();
    } else if (key == "clip" && n >= 3) {
        preset.clipNear = tokens[1].floats();
        preset.clipFar = tokens[2].floats();
    } else if (key == "orientation" && n >= 3) {
        preset.defaultHeading = truncateToInt32(tokens[1].number());
        preset.headings = tokens[2].floats();
    } else if (key == "smoothing" && n >= 3) {
        const auto smoothing = [](const ConfigToken& t) {
            const int32_t value = truncateToInt32(t.number());
            // Values below 2, including zero and negatives, become 1; NaN does too, as it
            // truncates to 0.
            return value < 2 ? 1 : value;
        };
        preset.zoomSmoothing = smoothing(tokens[1]);
        preset.rotationSmoothing = smoothing(tokens[2]);
    } else if (key == "slope" && n >= 2) {
        preset.slope = tokens[1].number();
    } else if (key == "wheel" && n >= 2) {
        preset.wheel = tokens[1].number();
    } else if (key == "setparam" && n >= 3) {
        // A repeated name replaces the earlier value.
        preset.params.insert_or_assign(toLower(tokens[1].text), tokens[2].number());
    }
}

const CameraConfig* findCameraPreset(const std::vector<CameraConfig>& list, std::string_view name) {
    const std::string wanted = toLower(name);
    for (const CameraConfig& preset : list) {
        // The first match wins, ignoring case. The pointer leads into the list, so it is lost when
        // the list reallocates.
        if (toLower(preset.name) == wanted) return &preset;
    }
    return nullptr;
}

}  // namespace qvt
