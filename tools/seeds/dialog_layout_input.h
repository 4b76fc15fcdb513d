// A dialog_layout fuzz input: a head byte (the dialog kind in its low 4 bits; bit 4 with
// fonts, bit 5 with the owner's hooks, bit 6 without UI resources), the length of the
// script text (16 bits), the script text (a UI script, put under every dialog script
// instance), the dialog record, then actions, two bytes each. Reading never fails: what
// is missing reads as zeros and empty texts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "res/resource_key.h"
#include "vm/records/dialog_state.h"

namespace qvt::seeds {

// Turns raw bytes into a script, a dialog record and a list of actions, and turns such a set back
// into bytes. DialogBytes takes values off the front of a buffer, DialogWriter appends them, and
// dialogFields runs one field list over either, so both directions share one record layout. The
// dialog kind travels outside that list, in the low half of the head byte, and the two outer
// functions move it between there and the record. The flags lie in the high half.
inline constexpr uint8_t kDialogWithFonts = 0x10;
inline constexpr uint8_t kDialogWithHooks = 0x20;
inline constexpr uint8_t kDialogWithoutResources = 0x40;

// Actions: the first byte's low two bits say what, the second byte which.
enum class DialogAction : uint8_t { ClickHit, HoverHit, Key, ClickPoint };

struct DialogLayoutInput {
    uint8_t head = 0;
    std::string script;
    vm::Dialog dialog;
    std::vector<std::array<uint8_t, 2>> actions;
};

// Keeps a pointer to the caller's bytes and no copy, so they must outlive the reader. at_ never
// passes size_: u8 stops moving at the end and text cuts its length, which keeps size_ - at_ from
// wrapping around.
class DialogBytes {
public:
    DialogBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16); }
    std::string text(size_t length) {
        // With 10 bytes left, a length of 300 gives 10 characters, and later reads give zeros and
        // empty texts.
        length = std::min(length, size_ - at_);
        std::string out(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return out;
    }
    std::string str() { return text(u8()); }
    size_t left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class DialogWriter {
public:
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) { u8(static_cast<uint8_t>(v)), u8(static_cast<uint8_t>(v >> 8)); }
    // The shift works on the unsigned value, so a negative number splits into its two's complement
    // halves: -2 is 0xFFFFFFFE, written as FE FF FF FF.
    void i32(int32_t v) { u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16)); }
    void str(const std::string& s) {
        // The length byte holds 255 at most, so a text of 300 characters is written as 0xFF and
        // its first 255.
        const size_t n = std::min<size_t>(s.size(), 255);
        u8(static_cast<uint8_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::vector<uint8_t> out;
};

// The record's fields in one fixed order, for reading and writing alike.
template <class Io, class Dialog>
void dialogFields(Io& io, Dialog& d) {
    // Has to be known at compile time: the u8 of DialogBytes takes no argument and that of
    // DialogWriter needs one, so each helper may compile only the branch for its Io.
    constexpr bool reading = std::is_same_v<Io, DialogBytes>;
    const auto u8 = [&](auto& field) {
        if constexpr (reading) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(io.u8());
        } else {
            io.u8(static_cast<uint8_t>(field));
        }
    };
    const auto i16 = [&](auto& field) {
        if constexpr (reading) {
            // Going through int16_t extends the sign, so 0xFFFF gives -1 in a wider signed field
            // too, not 65535.
            field = static_cast<std::remove_reference_t<decltype(field)>>(static_cast<int16_t>(io.u16()));
        } else {
            io.u16(static_cast<uint16_t>(field));
        }
    };
    const auto i32 = [&](auto& field) {
        if constexpr (reading) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(io.i32());
        } else {
            io.i32(static_cast<int32_t>(field));
        }
    };
    const auto str = [&](std::string& field) {
        if constexpr (reading) {
            field = io.str();
        } else {
            io.str(field);
        }
    };
    const auto list = [&](auto& items, size_t most, auto&& each) {
        // Writing stores this size; reading replaces it with the stored count. Items past the
        // limit are not skipped: a count of 9 with a limit of 4 makes four items, and the next
        // field starts right after the fourth.
        size_t n = items.size();
        u8(n);
        if constexpr (reading) items.resize(std::min(n, most));
        for (auto& item : items) each(item);
    };
    // From here on the order is the byte layout: moving, adding or dropping a field shifts all
    // that follows it in inputs already stored.
    i16(d.id);
    i16(d.idHigh);
    i32(d.type);
    u8(d.hideFirstButton);
    i32(d.iconImageId);
    i16(d.iconObjectId);
    i16(d.iconPersonId);
    str(d.title);
    str(d.message);
    str(d.typeName);
    str(d.className);
    list(d.buttons, 4, [&](std::string& b) { str(b); });
    list(d.entries, 40, [&](vm::DialogEntry& e) {
        i16(e.id);
        str(e.name);
        str(e.text);
        i32(e.relationshipScore);
        u8(e.relationshipFlags);
        i32(e.price);
        str(e.text2);
        str(e.text3);
    });
    list(d.selection, 12, [&](int16_t& id) { i16(id); });
    i32(d.maxSelection);
    str(d.text1);
    str(d.text2);
    list(d.names, 5, [&](vm::DialogNameRow& row) {
        i16(row.neighborId);
        str(row.name);
        u8(row.flag);
    });
    i32(d.windowId);
    i32(d.focusedField);
    i16(d.personId);
    i32(d.outfitCategory);
    u8(d.categoryFlag);
    i32(d.itemPrice);
    list(d.purchases, 4, [&](ResourceKey& k) {
        i32(k.type);
        i32(k.instance);
    });
    i16(d.aspirationPersonId);
    i16(d.chosenAspiration);
    // No count is stored here, unlike the lists, so both directions rely on the number of elements
    // d already has.
    for (int& p : d.fillParams) i32(p);
    i32(d.fillValue);
    i32(d.funds);
    u8(d.selectFlag0);
    u8(d.selectFlag1);
    u8(d.aspirationFlag);
    str(d.enteredText);
}

// Takes the parts in the order the writer lays them down. Actions are read while two bytes are
// left, so a single last byte is dropped.
inline DialogLayoutInput readDialogLayoutInput(const uint8_t* data, size_t size) {
    DialogBytes in(data, size);
    DialogLayoutInput input;
    input.head = in.u8();
    input.script = in.text(in.u16());
    dialogFields(in, input.dialog);
    // dialogFields leaves the kind alone. A head of 0x35 gives kind 5, with the fonts and hooks
    // bits set.
    input.dialog.kind = input.head & 0x0F;
    while (in.left() >= 2) input.actions.push_back({in.u8(), in.u8()});
    return input;
}

inline std::vector<uint8_t> writeDialogLayoutInput(const DialogLayoutInput& input) {
    DialogWriter out;
    // The reader takes the kind from the head, so the record's goes there.
    out.u8(static_cast<uint8_t>((input.head & 0xF0) | (input.dialog.kind & 0x0F)));
    out.u16(static_cast<uint16_t>(input.script.size()));
    out.out.insert(out.out.end(), input.script.begin(), input.script.end());
    // The helpers in dialogFields take fields by non-const reference, so a const dialog would not
    // compile.
    vm::Dialog copy = input.dialog;
    dialogFields(out, copy);
    for (const auto& action : input.actions) out.u8(action[0]), out.u8(action[1]);
    return out.out;
}

}  // namespace qvt::seeds
