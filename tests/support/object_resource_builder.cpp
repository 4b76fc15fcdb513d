/*
 * Serializes four kinds of small object resource, each opening with the same 64-byte name field
 * and then following its own layout. Input is validated before the value concerned is narrowed or
 * written, and a failure throws, so no partial result is returned. Texts share one helper with a
 * one-byte length, apart from the terminated name form.
 */
#include "tests/support/object_resource_builder.h"

#include <stdexcept>
#include <string_view>

#include "res/byte_writer.h"

namespace qvt::test {
namespace {

void appendName(std::vector<uint8_t>& out, const std::string& name) {
    if (name.size() > 64) throw std::invalid_argument("resource name longer than 64 bytes");
    appendFixedString(out, name, 64);
}

void appendShortString(std::vector<uint8_t>& out, std::string_view text) {
    // A longer text would wrap in the length byte, 256 becoming 0, and its characters would be
    // read as the fields that follow.
    if (text.size() > 255) throw std::invalid_argument("text too long for a u8 length");
    appendU8(out, static_cast<uint8_t>(text.size()));
    appendBytes(out, text);
}

}  // namespace

std::vector<uint8_t> buildBcon(const Bcon& bcon) {
    // The top bit of the count word carries the flag, leaving 15 bits for the count: three
    // constants with the flag set give 0x8003.
    if (bcon.constants.size() > 0x7FFF) throw std::invalid_argument("too many BCON constants");
    std::vector<uint8_t> out;
    appendName(out, bcon.name);
    appendU16(out, static_cast<uint16_t>(bcon.constants.size() | (bcon.flag ? 0x8000u : 0u)));
    for (const uint16_t c : bcon.constants) appendU16(out, c);
    return out;
}

std::vector<uint8_t> buildGlob(const Glob& glob, GlobNameForm form) {
    std::vector<uint8_t> out;
    appendName(out, glob.name);
    if (form == GlobNameForm::LengthPrefixed) {
        // The two name forms are told apart by their first byte: up to 31 it is a length, above
        // that it is already text. Hence the limit here and the opposite test on the first
        // character below. An empty name gives a single zero byte in both forms.
        if (glob.semiGlobalName.size() > 31) throw std::invalid_argument("GLOB length prefix must be below 32");
        appendShortString(out, glob.semiGlobalName);
    } else {
        // A NUL inside the name would end it early for a reader, so such a name fits only the
        // length-prefixed form.
        if (glob.semiGlobalName.find('\0') != std::string::npos ||
            (!glob.semiGlobalName.empty() && static_cast<unsigned char>(glob.semiGlobalName[0]) <= 31)) {
            throw std::invalid_argument("GLOB name cannot be written NUL-terminated");
        }
        appendBytes(out, glob.semiGlobalName);
        appendU8(out, 0);
    }
    return out;
}

std::vector<uint8_t> buildFcns(const Fcns& fcns) {
    std::vector<uint8_t> out;
    appendName(out, fcns.name);
    appendU32(out, 0);
    appendU32(out, fcns.version);
    appendU32(out, 0);
    appendU32(out, static_cast<uint32_t>(fcns.entries.size()));
    for (const FcnsEntry& e : fcns.entries) {
        appendShortString(out, e.name);
        appendU32(out, e.value);
        // For a lower version the description is dropped silently, and its length is not checked
        // either.
        if (fcns.version >= 75) appendShortString(out, e.description);
    }
    return out;
}

std::vector<uint8_t> buildTprp(const Tprp& tprp) {
    // The flags are written without a count of their own; a reader has only the parameter count to
    // go by, so a mismatch would shift the words after them.
    if (tprp.paramFlags.size() != tprp.paramNames.size()) {
        throw std::invalid_argument("TPRP needs one flag byte per parameter");
    }
    std::vector<uint8_t> out;
    appendName(out, tprp.name);
    appendBytes(out, "PRPT");
    appendU32(out, tprp.wordA);
    appendU32(out, tprp.wordB);
    // Both counts come before any name, and the names then follow in the same order, parameters
    // first. Nothing marks the border between the groups but the first count.
    appendU32(out, static_cast<uint32_t>(tprp.paramNames.size()));
    appendU32(out, static_cast<uint32_t>(tprp.localNames.size()));
    for (const std::string& n : tprp.paramNames) appendShortString(out, n);
    for (const std::string& n : tprp.localNames) appendShortString(out, n);
    appendU32(out, tprp.wordC);
    out.insert(out.end(), tprp.paramFlags.begin(), tprp.paramFlags.end());
    appendU32(out, tprp.wordD);
    appendU32(out, 0);
    return out;
}

}  // namespace qvt::test
