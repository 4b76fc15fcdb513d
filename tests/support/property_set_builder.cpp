/*
 * Appends each typed item to one byte buffer in call order and counts it, so the header can be
 * written last, when build() puts magic, version and count in front of the items. The setters
 * check nothing and return the builder for chaining. Version and count are independent of the
 * items, so a set whose header disagrees with its contents can be built.
 */
#include "tests/support/property_set_builder.h"

#include "res/byte_writer.h"
#include "res/property_set.h"

namespace qvt::test {
namespace {

void appendItemHeader(std::vector<uint8_t>& out, uint32_t typeId, std::string_view key) {
    appendU32(out, typeId);
    appendU32(out, static_cast<uint32_t>(key.size()));
    appendBytes(out, key);
}

}  // namespace

PropertySetBuilder& PropertySetBuilder::string(std::string_view key, std::string_view value) {
    appendItemHeader(items_, property_type::String, key);
    appendU32(items_, static_cast<uint32_t>(value.size()));
    appendBytes(items_, value);
    ++itemCount_;
    return *this;
}

PropertySetBuilder& PropertySetBuilder::int32(std::string_view key, int32_t value) {
    appendItemHeader(items_, property_type::Int32, key);
    appendU32(items_, static_cast<uint32_t>(value));
    ++itemCount_;
    return *this;
}

PropertySetBuilder& PropertySetBuilder::uint32(std::string_view key, uint32_t value) {
    appendItemHeader(items_, property_type::Uint32, key);
    appendU32(items_, value);
    ++itemCount_;
    return *this;
}

PropertySetBuilder& PropertySetBuilder::float32(std::string_view key, float value) {
    appendItemHeader(items_, property_type::Float32, key);
    appendF32(items_, value);
    ++itemCount_;
    return *this;
}

// The byte goes out as given, so values other than 0 and 1 can be stored.
PropertySetBuilder& PropertySetBuilder::boolean(std::string_view key, uint8_t byte) {
    appendItemHeader(items_, property_type::Bool, key);
    appendU8(items_, byte);
    ++itemCount_;
    return *this;
}

// No length is written before the value: a type that needs one must have it in the bytes passed.
PropertySetBuilder& PropertySetBuilder::raw(uint32_t typeId, std::string_view key, const std::vector<uint8_t>& value) {
    appendItemHeader(items_, typeId, key);
    items_.insert(items_.end(), value.begin(), value.end());
    ++itemCount_;
    return *this;
}

PropertySetBuilder& PropertySetBuilder::version(uint16_t value) {
    version_ = value;
    return *this;
}

PropertySetBuilder& PropertySetBuilder::count(uint32_t value) {
    count_ = value;
    return *this;
}

std::vector<uint8_t> PropertySetBuilder::build() const {
    std::vector<uint8_t> out;
    appendU32(out, kPropertySetMagic);
    appendU16(out, version_);
    // An explicit count wins even when it is 0: two items with count(5) write 5, without it 2.
    appendU32(out, count_.value_or(itemCount_));
    out.insert(out.end(), items_.begin(), items_.end());
    return out;
}

}  // namespace qvt::test
