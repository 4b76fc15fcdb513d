// Camera configurations of several files, cut from the input at its NUL bytes and loaded
// from the first, so that "include" and "sinclude" reach the others (loops, nesting, files
// that are missing, folders) in a folder of the process's own. An include of a path that
// could leave the folder (absolute, or with "..") makes the input uninteresting, so that
// nothing outside is read. Only the errors the reader documents may escape.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/memory_temp.h"
#include "res/camera_config.h"
#include "res/text_config.h"
#include "tests/support/temp_dir.h"
#include "tools/seeds/camera_config_files.h"

namespace {

namespace fs = std::filesystem;
using qvt::seeds::kCameraFileCount;
using qvt::seeds::kCameraFileNames;

const fs::path& folder() {
    static const qvt::test::TempDir dir("qvt-fuzz-camera-config");
    static const bool made = fs::create_directories(dir / "sub");
    (void)made;
    return dir.path();
}

// Whether every include of the text stays inside the folder.
bool includesStayInside(std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::vector<qvt::ConfigToken> tokens;
        try {
            tokens = qvt::tokenizeConfig(line);
        } catch (const std::runtime_error&) {
            continue;
        }
        if (tokens.size() < 2) continue;
        const std::string keyword = qvt::toLower(tokens[0].text);
        if (keyword != "include" && keyword != "sinclude") continue;
        const fs::path named(tokens[1].text);
        if (named.is_absolute() || tokens[1].text.find("..") != std::string::npos || tokens[1].text.empty() ||
            tokens[1].text.front() == '~')
            return false;
    }
    return true;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> files;
    size_t start = 0;
    while (files.size() < kCameraFileCount) {
        const size_t end =
            files.size() + 1 == kCameraFileCount ? input.size() : std::min(input.find('\0', start), input.size());
        files.push_back(input.substr(start, end - start));
        if (end >= input.size()) break;
        start = end + 1;
    }
    for (const std::string_view text : files)
        if (!includesStayInside(text)) return 0;
    for (size_t i = 0; i < kCameraFileCount; ++i) {
        const fs::path path = folder() / kCameraFileNames[i];
        std::error_code ignored;
        fs::remove(path, ignored);
        if (i < files.size())
            std::ofstream(path, std::ios::binary).write(files[i].data(), std::streamsize(files[i].size()));
    }
    try {
        const std::vector<qvt::CameraConfig> presets = qvt::loadCameraConfig(folder() / kCameraFileNames[0]);
        for (const qvt::CameraConfig& preset : presets) (void)qvt::findCameraPreset(presets, preset.name);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
