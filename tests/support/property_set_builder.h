// Builder of binary property sets: the exact bytes readPropertySet reads (magic, u16
// version, u32 count, then typed items). Items keep their order, duplicates included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvt::test {

class PropertySetBuilder {
public:
    PropertySetBuilder& string(std::string_view key, std::string_view value);
    PropertySetBuilder& int32(std::string_view key, int32_t value);
    PropertySetBuilder& uint32(std::string_view key, uint32_t value);
    PropertySetBuilder& float32(std::string_view key, float value);
    PropertySetBuilder& boolean(std::string_view key, uint8_t byte);
    // An item of any type id with the value bytes as given.
    PropertySetBuilder& raw(uint32_t typeId, std::string_view key, const std::vector<uint8_t>& value);
    PropertySetBuilder& version(uint16_t value);
    // Writes this count instead of the number of items.
    PropertySetBuilder& count(uint32_t value);

    std::vector<uint8_t> build() const;

private:
    std::vector<uint8_t> items_;
    uint32_t itemCount_ = 0;
    uint16_t version_ = 1;
    std::optional<uint32_t> count_;
};

}  // namespace qvt::test
