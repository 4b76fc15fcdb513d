// A broadcast file's text, read from a file in a folder of the process's own into a player
// with no movies: its channels are checked against the parser's rules (lower-case names,
// never the "broadcasts" section).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/memory_temp.h"
#include "tests/support/temp_dir.h"
#include "ui/tv/tv_broadcast.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const qvt::test::TempDir dir("qvt-fuzz-tv-broadcast");
    return dir.path();
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = folder() / "Broadcast.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qvt::TvBroadcast broadcast(qvt::TvBroadcast::TextureSink{}, folder());
    broadcast.readConfig(file);
    for (const auto& [name, channel] : broadcast.channels()) {
        if (name == "broadcasts") __builtin_trap();
        for (char c : name)
            if (c >= 'A' && c <= 'Z') __builtin_trap();
        if (!broadcast.hasChannel(name)) __builtin_trap();
    }
    broadcast.update(1.0);
    return 0;
}
