// Lot::reconcileObjects lives here, above the VM: it reads the lot's saved objects, runs
// the arrivals and asks a code library which definitions the blocks stand for.
#include "lot/sim/arrivals.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "vm/code_library.h"
#include "vm/state/lot_load.h"

namespace qvt {

size_t Lot::reconcileObjects(const std::filesystem::path& lotPackage, ResourceIndex* index) {
    DbpfPackage package(lotPackage);
    LotObjects saved = readingFile(lotPackage.string(), [&] { return readLotObjectStates(package); });
    if (saved.objects.empty()) return 0;
    addArrivingTavis(saved, *this, lotPackage, index, true);
    vm::CodeLibrary library(index);
    return vm::dropSavedObjectBlocks(*this, saved, library);
}

}  // namespace qvt
