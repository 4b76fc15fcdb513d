// The save check of the check dump: the lot and its neighborhood package are copied into
// "save-test/<neighborhood>/Lots" under a folder, the game is saved over the copy, and the
// line says what the save wrote and whether the originals stayed as they were. A failed
// copy or save, or a changed original, fails the run. The folders under "save-test" are
// the check's own: a link at one of their names is replaced by a real folder (a link at
// "Characters" is removed), and anything else that is not a folder there fails the check
// with "<folder>: not a folder".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvt {

// What a save of a lot and its neighborhood answers.
struct LotSaveResult {
    bool ok = false;
    std::string message;
    std::vector<std::string> summary;
};

struct SaveCheck {
    std::optional<LotSaveResult> save;  // none: the check was skipped
    uint64_t tavisMoved = 0;            // saved Tavis more than 0.01 from where they were
    bool originalChanged = false;
    bool hoodOriginalChanged = false;

    // "save skipped", "save failed: …", or what was saved and what stayed.
    std::string text() const;
    // 1 for a failed save or a changed original, else 0.
    int exitCode() const;
};

// The neighborhood package of a lot file: "<hood>_Neighborhood.package" in the folder two
// levels above it ("<hood>/Lots/<lot>.package").
std::filesystem::path neighborhoodPackageOf(const std::filesystem::path& lotFile);

// Copies the lot (and its neighborhood package, when there is one) under `folder`, each
// copy through a temporary that replaces it, runs `save` on the copy of the lot and
// compares the saved Tavis and the originals' times. Never throws: a copy that cannot be
// made or a copy whose saved state does not read is a failed save with that error.
SaveCheck runSaveCheck(const std::filesystem::path& lotFile, const std::filesystem::path& folder,
                       const std::function<LotSaveResult(const std::filesystem::path& lotCopy)>& save);

}  // namespace qvt
