// A Tavi who joins the household while the lot plays: its character package joins the
// game's index, the live UI gets its portrait, and its wants are worked out at once. The
// VM calls it through its services (moveInTavi) when a person on the lot joins the lot's
// family.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace qvt {

class ResourceIndex;
namespace vm {
class VM;
}

struct TaviMoveIn {
    ResourceIndex* index = nullptr;
    // The Tavi's character file, as the arrivals found it; none when it has none.
    std::function<std::optional<std::filesystem::path>(int16_t id)> characterFile;
    // The live UI's portrait of the Tavi, from its file; empty without a live UI.
    std::function<void(int16_t id, const std::filesystem::path& file)> portrait;
    // Files already in the index.
    std::set<std::filesystem::path> indexed;

    // Errors are reported; nothing reaches the VM.
    void moveInTavi(vm::VM& vm, int16_t id);
};

}  // namespace qvt
