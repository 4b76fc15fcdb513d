// The cSGResource header that begins the body of every scenegraph block after its
// version: varstring "cSGResource", u32 resource id, u32 resource version, varstring
// resource name. And the small helpers the block readers share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt {

struct SgResourceHeader {
    uint32_t resourceId = 0;
    uint32_t resourceVersion = 0;
    std::string resourceName;
};

// Reads the header at the reader's position; FormatError "cSGResource: ..." when the
// header's own name is another.
SgResourceHeader readSgResourceHeader(ByteReader& reader);
void writeSgResourceHeader(std::vector<uint8_t>& out, const SgResourceHeader& header);

namespace block_io {

// The start the block bodies share, u32 version then the cSGResource header, into a
// record's `version`, `resourceId`, `resourceVersion` and the name member given.
template <typename Record>
void readBlockStart(ByteReader& reader, Record& record, std::string Record::*name) {
    record.version = reader.readU32();
    SgResourceHeader header = readSgResourceHeader(reader);
    record.resourceId = header.resourceId;
    record.resourceVersion = header.resourceVersion;
    record.*name = std::move(header.resourceName);
}

template <typename Record>
void writeBlockStart(std::vector<uint8_t>& out, const Record& record, const std::string Record::*name) {
    appendU32(out, record.version);
    writeSgResourceHeader(out, {record.resourceId, record.resourceVersion, record.*name});
}

// A u32 count of records of at least `leastBytes` each, refused ("<what> count N past
// the data") before anything is allocated when the bytes left cannot hold them.
uint32_t readCount(ByteReader& reader, uint64_t leastBytes, std::string_view what);

// Runs f; a FormatError whose message does not begin with "<what>: " comes back with it
// in front, so every error of a block names the block.
template <typename F>
decltype(auto) naming(std::string_view what, F&& f) {
    try {
        return f();
    } catch (const FormatError& e) {
        const std::string_view message = e.what();
        if (message.size() > what.size() && message.starts_with(what) && message.substr(what.size(), 2) == ": ") throw;
        throw FormatError(std::string(what) + ": " + std::string(message));
    }
}

// A record read by `read` from the whole of `body`: bytes left over are refused as
// "<what>: N trailing bytes", and every error names the block.
template <typename Read>
auto readWhole(std::span<const uint8_t> body, std::string_view what, Read&& read) {
    return naming(what, [&] {
        ByteReader reader(body.data(), body.size());
        auto record = read(reader);
        expectEnd(reader, what);
        return record;
    });
}

}  // namespace block_io
}  // namespace qvt
