// Camera presets from the game's camera text files ("camera" opens a preset, the lines
// after it set its values), with the directive layer those files use: "if maxVersion() >=
// N" / "endif" blocks, "include" / "sinclude" of further files and ignored "version" lines.
// Reading throws std::runtime_error ("cannot open <path>", "config: ...", "camera config:
// ...", among them "camera config: more than 1024 includes at <path>"),
// std::filesystem::filesystem_error from the existence test of an include, and the
// standard stof errors for a malformed number. An error that arises in a line of a file
// (the one loaded, or any file included) is prefixed "<file>: line <n>: ", naming the
// innermost file; a stof error keeps its standard kind, the others are std::runtime_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "res/text_config.h"

namespace qvt {

struct CameraConfig {
    std::string name;
    std::string mode;  // e.g. "Live", "Build"
    int32_t defaultZoom = 0;
    std::vector<float> zoomLevels;
    std::vector<float> fov;
    bool uncappedAspect = false;
    std::vector<float> pitchMin;
    std::vector<float> pitchMax;
    std::vector<float> clipNear;
    std::vector<float> clipFar;
    int32_t defaultHeading = 0;
    std::vector<float> headings;
    int32_t zoomSmoothing = 1;
    int32_t rotationSmoothing = 1;
    float slope = 0.0f;
    float wheel = 1.0f;
    std::map<std::string, float> params;  // lower-case keys

    // The value stored under the lower-cased key, else the fallback.
    float param(std::string_view key, float fallback) const;
};

using CameraPreset = CameraConfig;

// Includes nest at most this deep below the file that is read.
inline constexpr int kMaxIncludeDepth = 16;
// One load reads at most this many included files: a few files that each include the next
// many times would otherwise be read to the power of their depth.
inline constexpr size_t kMaxIncludes = 1024;

// The directive state of one file being parsed. Each included file gets a fresh parser
// that shares the output list and knows the chain of files open above it.
class CameraConfigParser {
public:
    // `file`: the file the text comes from, named in the errors of its lines; empty for
    // text that is no file's.
    CameraConfigParser(std::vector<CameraConfig>& output, std::filesystem::path folder,
                       std::vector<std::filesystem::path> openFiles = {}, int depth = 0,
                       std::filesystem::path file = {});
    // A parser points into itself (the load's include count).
    CameraConfigParser(const CameraConfigParser&) = delete;
    CameraConfigParser& operator=(const CameraConfigParser&) = delete;

    // Every line of the text; an error of a line is placed at the file and line (above).
    void parseLines(std::string_view text);
    void parseLine(std::string_view line);

    int32_t skipDepth = 0;
    int32_t trueDepth = 0;

private:
    void include(const std::vector<ConfigToken>& tokens, bool required);

    std::vector<CameraConfig>* output_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> openFiles_;  // weakly canonical, outermost first
    int depth_ = 0;
    std::filesystem::path file_;
    size_t includesRead_ = 0;              // the outermost parser's count
    size_t* includes_ = &includesRead_;  // the count the whole load shares
};

std::vector<CameraConfig> loadCameraConfig(const std::filesystem::path& path);
std::vector<CameraConfig> parseCameraConfig(std::string_view text, const std::filesystem::path& folder);
void parseCameraConfigInto(std::vector<CameraConfig>& list, std::string_view text,
                           const std::filesystem::path& folder);

// Applies one non-directive line (tokens[0] is the keyword) to the preset.
void applyCameraKey(CameraConfig& preset, const std::vector<ConfigToken>& tokens);

// The first preset whose name equals `name` ignoring case, or null.
const CameraConfig* findCameraPreset(const std::vector<CameraConfig>& list, std::string_view name);

// A float read from text as a 32-bit integer: NaN gives 0, then truncation toward zero
// clamped to the range of the type.
int32_t truncateToInt32(float value);

}  // namespace qvt
