/*
 * Brings a newcomer's character package into the index once, passes the file to the portrait
 * callback and queues a recalculation of its wants, which is reached even when the package cannot
 * be read.
 */
#include "app/lot/move_in.h"

#include <cstdio>
#include <exception>

#include "res/resource_index.h"
#include "vm/interaction/want_system.h"
#include "vm/vm.h"

namespace qvt {

namespace {

// The strongest recalculation: the newcomer's wants and fears are chosen anew.
constexpr int kMoveInRecalc = 0;

}  // namespace

void TaviMoveIn::moveInTavi(vm::VM& vm, int16_t id) {
    const vm::Object* person = vm.objectById(id);
    if (!person || !person->isPerson()) return;
    const std::optional<std::filesystem::path> file = characterFile ? characterFile(id) : std::nullopt;
    if (file) {
        try {
            if (index && !indexed.count(*file)) {
                index->load(*file);
                // Marked only after load returns: a load that throws leaves the file out of the
                // set, so the next move-in tries it again.
                indexed.insert(*file);
            }
            if (portrait) portrait(id, *file);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: Tavi %d moves in: %s\n", id, error.what());
        }
    }
    vm::queueRecalc(vm, person->person->data[vm::person::NeighborId], kMoveInRecalc);
    std::printf("quolvet: Tavi %d moves in (%s)\n", id,
                file ? file->filename().string().c_str() : "no character file");
}

}  // namespace qvt
