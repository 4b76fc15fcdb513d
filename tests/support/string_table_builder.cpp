/*
 * Collects a name, groups and entries through chained calls, then turns them into the bytes of one
 * layout or into the table that reading those bytes should give. The layout is fixed at
 * construction, and its limits are checked as the calls come in; build() itself can refuse only a
 * string too long for its length bytes. Entries sit in one flat list, and a 0xFFF6 group keeps
 * just its code and how many entries belong to it, so group() must come before the add() calls it
 * covers. Building changes nothing, so a builder can be extended and built again.
 */
#include "tests/support/string_table_builder.h"

#include <algorithm>
#include <stdexcept>

namespace qvt::test {
namespace {

[[noreturn]] void fail(const std::string& why) { throw std::invalid_argument("StringTableBuilder: " + why); }

void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putBytes(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

void putCString(std::vector<uint8_t>& out, std::string_view s) {
    putBytes(out, s);
    out.push_back(0);
}

// The length goes out 7 bits a byte, lowest group first, with the high bit set on every byte but
// the last. A length of 300 gives AC 02; with width 3 it gives AC 82 00, the same value with a
// zero group at the end. A width smaller than the length needs is raised, never cut.
void putVarString(std::vector<uint8_t>& out, std::string_view s, int width) {
    uint64_t length = s.size();
    int needed = 1;
    while ((length >> (7 * needed)) != 0) ++needed;
    const int bytes = std::max(needed, width);
    if (bytes > 5) fail("string of " + std::to_string(s.size()) + " bytes needs more than 5 length bytes");
    for (int i = 0; i < bytes; ++i) {
        const auto group = static_cast<uint8_t>((length >> (7 * i)) & 0x7F);
        out.push_back(i + 1 < bytes ? static_cast<uint8_t>(group | 0x80) : group);
    }
    putBytes(out, s);
}

}  // namespace

StringTableBuilder::StringTableBuilder(uint16_t format) : StringTableBuilder(Kind::Formatted, format) {}

StringTableBuilder::StringTableBuilder(Kind kind, uint16_t format) : kind_(kind), format_(format) {}

StringTableBuilder StringTableBuilder::byteCount() { return StringTableBuilder(Kind::ByteCount, 0); }

StringTableBuilder StringTableBuilder::nameOnly() { return StringTableBuilder(Kind::NameOnly, 0); }

bool StringTableBuilder::knownFormat() const {
    return kind_ == Kind::Formatted &&
           (format_ == 0xFFFF || format_ == 0xFFFE || format_ == 0xFFFD || format_ == 0xFFF6);
}

StringTableBuilder& StringTableBuilder::name(std::string_view name) {
    if (name.size() > 64) fail("name longer than 64 bytes");
    name_ = name;
    return *this;
}

StringTableBuilder& StringTableBuilder::group(uint8_t code) {
    if (kind_ != Kind::Formatted || format_ != 0xFFF6) fail("groups exist only in format 0xFFF6");
    // The group count is written as 16 bits, so 65535 groups is the most that fits.
    if (groups_.size() == 0xFFFF) fail("more than 65535 groups");
    groups_.push_back({code, 0});
    return *this;
}

StringTableBuilder& StringTableBuilder::add(std::string_view text, uint8_t language, std::string_view description) {
    const bool fff6 = kind_ == Kind::Formatted && format_ == 0xFFF6;
    if (kind_ == Kind::NameOnly) fail("a name-only table has no entries");
    if (kind_ == Kind::Formatted && !knownFormat()) fail("an unknown format takes no entries");
    if (language != 1 && (kind_ == Kind::ByteCount || format_ == 0xFFFF || format_ == 0xFFFE)) {
        fail("this layout holds English texts only");
    }
    if (!description.empty() && (kind_ == Kind::ByteCount || format_ == 0xFFFF)) {
        fail("this layout holds no descriptions");
    }
    if (kind_ == Kind::ByteCount) {
        if (text.size() > 255) fail("text longer than 255 bytes");
        if (entries_.size() == 255) fail("more than 255 texts");
    } else if (!fff6) {
        // A NUL inside the text would end it early for a reader, and every field after it would be
        // read from the wrong place.
        if (text.find('\0') != std::string_view::npos || description.find('\0') != std::string_view::npos) {
            fail("NUL inside a NUL-terminated string");
        }
        if (entries_.size() == 0xFFFF) fail("more than 65535 entries");
    } else {
        if (groups_.empty()) fail("format 0xFFF6 entries need a group() first");
        if (groups_.back().entries == 0xFFFF) fail("more than 65535 strings in a group");
    }
    // The entry keeps a copy of its group's code for expected(); build() takes the code from the
    // group itself. The group's counter must grow with each entry, since build() uses it to share
    // out the flat list.
    const uint16_t code = fff6 ? groups_.back().code : 0;
    entries_.push_back({language, std::string(text), std::string(description), code});
    if (fff6) ++groups_.back().entries;
    return *this;
}

// Changes only the number in the header: with three entries and count(5), build() declares five
// and still writes three. The limit is that of the field, one byte in the byte-count layout and
// two otherwise.
StringTableBuilder& StringTableBuilder::count(uint32_t declared) {
    if (kind_ == Kind::NameOnly) fail("a name-only table has no count");
    if (declared > (kind_ == Kind::ByteCount ? 0xFFu : 0xFFFFu)) fail("count does not fit its field");
    countOverridden_ = true;
    declaredCount_ = declared;
    return *this;
}

StringTableBuilder& StringTableBuilder::unusedByte(uint8_t value) {
    unusedByte_ = value;
    return *this;
}

// Applied when building, so it also widens the lengths of strings added before this call.
StringTableBuilder& StringTableBuilder::lengthWidth(int bytes) {
    if (bytes < 1 || bytes > 5) fail("length width must be 1 to 5 bytes");
    lengthWidth_ = bytes;
    return *this;
}

StringTableBuilder& StringTableBuilder::padding(size_t n, uint8_t value) {
    trailing_.insert(trailing_.end(), n, value);
    return *this;
}

StringTableBuilder& StringTableBuilder::trailing(std::span<const uint8_t> bytes) {
    trailing_.insert(trailing_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> StringTableBuilder::build() const {
    std::vector<uint8_t> out(64, 0);
    // name() has limited the size to 64, so the copy stays inside the zero-filled field.
    std::copy(name_.begin(), name_.end(), out.begin());
    const bool fff6 = kind_ == Kind::Formatted && format_ == 0xFFF6;
    const size_t realCount = fff6 ? groups_.size() : entries_.size();
    const uint32_t count = countOverridden_ ? declaredCount_ : static_cast<uint32_t>(realCount);

    switch (kind_) {
    case Kind::NameOnly:
        break;
    case Kind::ByteCount:
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(count));
        for (const auto& e : entries_) {
            out.push_back(static_cast<uint8_t>(e.text.size()));
            putBytes(out, e.text);
        }
        break;
    case Kind::Formatted:
        putU16(out, format_);
        putU16(out, count);
        if (fff6) {
            // Runs on across the groups without a reset: groups of 2 and 3 entries take entries 0
            // to 1 and then 2 to 4. This works because add() appends only to the last group, which
            // keeps the flat list in group order.
            size_t next = 0;
            for (const Group& g : groups_) {
                out.push_back(g.code);
                putU16(out, static_cast<uint32_t>(g.entries));
                for (size_t i = 0; i < g.entries; ++i, ++next) {
                    const auto& e = entries_[next];
                    out.push_back(e.language);
                    out.push_back(unusedByte_);
                    putVarString(out, e.text, lengthWidth_);
                    putVarString(out, e.description, lengthWidth_);
                }
            }
        } else {
            for (const auto& e : entries_) {
                if (format_ == 0xFFFD) out.push_back(e.language);
                putCString(out, e.text);
                // An empty description still writes its NUL; without it the next entry's text
                // would be read as the description.
                if (format_ != 0xFFFF) putCString(out, e.description);
            }
        }
        break;
    }
    out.insert(out.end(), trailing_.begin(), trailing_.end());
    return out;
}

// The name stops at its first NUL, or is kept whole when it has none. Layouts without a format
// field report format 0.
StringTable StringTableBuilder::expected() const {
    StringTable table;
    table.name = name_.substr(0, name_.find('\0'));
    table.format = kind_ == Kind::Formatted ? format_ : 0;
    table.entries = entries_;
    return table;
}

}  // namespace qvt::test
