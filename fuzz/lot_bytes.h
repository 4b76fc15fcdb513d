// A lot read from fuzzer bytes as a lot package; none when a reader refuses the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lot/house/read_lot.h"
#include "platform/file_access.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"

namespace qvt::fuzz {

inline std::optional<Lot> readLotBytes(const uint8_t* data, size_t size) {
    static const auto files = std::make_shared<MemoryFiles>();
    files->put("lot.package", std::vector<uint8_t>(data, data + size));
    try {
        DbpfPackage package("lot.package", files);
        return readLot(package);
    } catch (const FormatError&) {
    } catch (const DbpfError&) {
    } catch (const QfsError&) {
    }
    return std::nullopt;
}

}  // namespace qvt::fuzz
