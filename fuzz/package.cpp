// Opens arbitrary bytes as a package through the in-memory file layer and reads every
// entry both ways; only DbpfError and QfsError may escape, and both ways must agree.
#include "platform/file_access.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

struct Outcome {
    bool failed = false;
    std::vector<uint8_t> bytes;

    bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome attempt(Read&& read) {
    try {
        return {false, read()};
    } catch (const qvt::DbpfError&) {
    } catch (const qvt::QfsError&) {
    }
    return {true, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto files = std::make_shared<qvt::MemoryFiles>();
    files->put("fuzz.package", std::vector<uint8_t>(data, data + size));

    std::optional<qvt::DbpfPackage> package;
    try {
        package.emplace("fuzz.package", files);
    } catch (const qvt::DbpfError&) {
        return 0;
    }
    for (const qvt::DbpfEntry& entry : package->entries()) {
        const Outcome main = attempt([&] { return package->read(entry); });
        const Outcome concurrent = attempt([&] { return package->readConcurrent(entry); });
        if (!(main == concurrent)) __builtin_trap();
        if (!main.failed && !entry.compressed && main.bytes.size() != entry.size) __builtin_trap();
    }
    // Reading again after closing reopens the file.
    package->closeFile();
    if (!package->entries().empty()) attempt([&] { return package->read(package->entries().front()); });
    return 0;
}
