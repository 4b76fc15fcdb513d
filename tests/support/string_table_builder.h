// StringTableBuilder: STR# resources of every layout for tests, seeds and benchmarks.
// The project's own writer makes only format 0xFFFD with English texts; this builder also
// makes the name-only table, the one-byte-count layout, 0xFFFF, 0xFFFE, 0xFFF6 with groups
// and variable-length strings, any language code, unknown format codes, overridden counts
// and trailing bytes. What a layout cannot hold (a language other than 1 where the format
// has no language byte, a NUL in a NUL-terminated text, a count too large for its field)
// throws std::invalid_argument, so a fixture never silently differs from what it says.
#pragma once

#include "res/string_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvt::test {

class StringTableBuilder {
public:
    // A table with a format field: 0xFFFF, 0xFFFE, 0xFFFD, 0xFFF6, or any other code, which
    // takes no entries (its body is only what trailing() adds).
    explicit StringTableBuilder(uint16_t format = 0xFFFD);
    // The layout without a format field: a zero byte, a one-byte count, then each text as a
    // one-byte length and its bytes. English only, no descriptions, at most 255 texts.
    static StringTableBuilder byteCount();
    // The 64-byte name and nothing more: an empty table.
    static StringTableBuilder nameOnly();

    // At most 64 bytes, zero-filled; bytes after a NUL are written but not read back.
    StringTableBuilder& name(std::string_view name);
    // 0xFFF6 only: starts a group (possibly left empty); later add()s belong to it.
    StringTableBuilder& group(uint8_t code);
    StringTableBuilder& add(std::string_view text, uint8_t language = 1, std::string_view description = {});
    // Writes this count in place of the real one (entries, or groups in 0xFFF6).
    StringTableBuilder& count(uint32_t declared);
    // 0xFFF6: the value of the unused byte after each language (default 0).
    StringTableBuilder& unusedByte(uint8_t value);
    // 0xFFF6: writes every string length in at least this many bytes (1 to 5), using
    // continuation bytes with zero groups where the value needs fewer.
    StringTableBuilder& lengthWidth(int bytes);
    // Bytes after the entries: n copies of a value, or any bytes.
    StringTableBuilder& padding(size_t n, uint8_t value = 0);
    StringTableBuilder& trailing(std::span<const uint8_t> bytes);

    std::vector<uint8_t> build() const;
    // What parseStringTable reads from build(), as long as the count is not overridden and
    // any trailing bytes are acceptable to the layout.
    StringTable expected() const;

private:
    enum class Kind { NameOnly, ByteCount, Formatted };
    struct Group {
        uint8_t code;
        size_t entries;
    };

    StringTableBuilder(Kind kind, uint16_t format);
    bool knownFormat() const;

    Kind kind_;
    uint16_t format_;
    std::string name_;
    std::vector<StringTable::Entry> entries_;
    std::vector<Group> groups_;
    bool countOverridden_ = false;
    uint32_t declaredCount_ = 0;
    uint8_t unusedByte_ = 0;
    int lengthWidth_ = 1;
    std::vector<uint8_t> trailing_;
};

}  // namespace qvt::test
