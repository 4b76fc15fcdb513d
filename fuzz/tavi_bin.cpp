// A package of arbitrary bytes read as the Tavi bin: its entries, their key lists and age
// data. Only the errors the readers document may escape: FormatError, DbpfError and
// QfsError; the entries read before one stay sorted.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "modes/morv/morv_mode.h"
#include "platform/file_access.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvt;
    auto files = std::make_shared<MemoryFiles>();
    files->put("bin.package", std::vector<uint8_t>(data, data + size));
    std::vector<morv::TaviBinEntry> entries;
    try {
        DbpfPackage package("bin.package", files);
        morv::readTaviBin(package, entries);
    } catch (const FormatError&) {
    } catch (const DbpfError&) {
    } catch (const QfsError&) {
    }
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i - 1].sortIndex > entries[i].sortIndex) __builtin_trap();
    return 0;
}
