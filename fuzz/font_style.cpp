// Parses arbitrary bytes as a FontStyle.ini; nothing may escape. The styles it gives must
// write and read back the same, unless the writer refuses a name or face it cannot hold,
// and the library's lookups must take every name.
#include "fuzz/memory_temp.h"
#include "media/font.h"
#include "tests/support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>


namespace {

const std::filesystem::path& styleFolder() {
    static const qvt::test::TempDir dir("qvt-fuzz-font-style");
    return dir.path();
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)styleFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<qvt::FontStyle> styles = qvt::parseFontStyles(text);
    try {
        if (qvt::parseFontStyles(qvt::writeFontStyles(styles)) != styles) __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    const std::filesystem::path& folder = styleFolder();
    std::ofstream(folder / "FontStyle.ini", std::ios::binary | std::ios::trunc) << text;
    const qvt::FontLibrary fonts(folder);
    if (fonts.styles() != styles) __builtin_trap();
    for (const qvt::FontStyle& style : styles) {
        if (fonts.style(style.name) == nullptr) __builtin_trap();
        char id[16];
        std::snprintf(id, sizeof id, "0x%08x", style.id);
        if (fonts.style(id) == nullptr) __builtin_trap();
        fonts.fontFor(fonts.style(style.name));  // faces of the fuzzer's naming: none exists
    }
    return 0;
}
