// Reads arbitrary bytes as an Options.txt text, given as the text and as the user
// folder's file: the settings read from it, and the text written back must read back to
// the same store; the file must read as the text does, and a store saved to it must read
// back the same when the folder opens again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/game_settings.h"
#include "app/user_folder.h"
#include "fuzz/memory_temp.h"
#include "res/warn_once.h"
#include "tests/support/temp_dir.h"

namespace {

const qvt::test::TempDir& root() {
    static const qvt::test::TempDir root("qvt-fuzz-options");
    return root;
}

qvt::UserFolder& folder() {
    static qvt::UserFolder folder(root() / "game", root() / "user");
    return folder;
}

void expect(bool condition) {
    if (!condition) __builtin_trap();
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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qvt::UserFolder& user = folder();
    user.loadOptionsText(text);
    const qvt::GameSettings settings = qvt::readGameSettings(user);
    for (const float volume : settings.volume) expect(volume >= 0.0f && volume <= 1.0f);
    expect(settings.screenWidth >= 0 && settings.screenHeight >= 0 && settings.refreshRate >= 0);
    expect(qvt::parseOptionsText(qvt::formatOptionsText(user.options())) == user.options());

    std::ofstream(user.optionsFile(), std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    qvt::UserFolder fromFile(root() / "game", root() / "user");
    expect(fromFile.options() == user.options());
    fromFile.store("ScreenWidth", "640");
    fromFile.saveOptions();
    const qvt::UserFolder saved(root() / "game", root() / "user");
    expect(saved.options() == fromFile.options());
    return 0;
}
