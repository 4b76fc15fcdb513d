// Reads arbitrary bytes as an Options.txt text: the settings read from it, and the text
// written back must read back to the same store.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/game_settings.h"
#include "app/user_folder.h"
#include "fuzz/memory_temp.h"
#include "res/warn_once.h"
#include "tests/support/temp_dir.h"

namespace {

qvt::UserFolder& folder() {
    static const qvt::test::TempDir root("qvt-fuzz-options");
    static qvt::UserFolder folder(root / "game", root / "user");
    return folder;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::resetReportOnceForTesting();
    qvt::UserFolder& user = folder();
    user.loadOptionsText(std::string_view(reinterpret_cast<const char*>(data), size));
    const qvt::GameSettings settings = qvt::readGameSettings(user);
    for (const float volume : settings.volume) {
        if (!(volume >= 0.0f && volume <= 1.0f)) __builtin_trap();
    }
    if (settings.screenWidth < 0 || settings.screenHeight < 0 || settings.refreshRate < 0) __builtin_trap();
    if (qvt::parseOptionsText(qvt::formatOptionsText(user.options())) != user.options()) __builtin_trap();
    return 0;
}
