// Builders of OBJD and OBJf fixtures: the exact bytes that parseObjd and parseObjf read.
// Builders throw std::invalid_argument on input the format cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "res/object_definition.h"

namespace qvt::test {

class ObjdBuilder {
public:
    enum class TitleLength { U32, U8 };

    ObjdBuilder& name(std::string text);
    ObjdBuilder& version(uint32_t value);
    // Sets word `index`, growing the word block with zeros as needed.
    ObjdBuilder& word(size_t index, uint16_t value);
    // At least `count` words (zeros added at the end).
    ObjdBuilder& wordCount(size_t count);
    ObjdBuilder& guid(uint32_t value);  // words 12 (low) and 13 (high)
    ObjdBuilder& title(std::string text, TitleLength length = TitleLength::U32);

    std::vector<uint8_t> build() const;

private:
    std::string name_ = "object";
    uint32_t version_ = 138;
    std::vector<uint16_t> words_;
    std::string title_;
    TitleLength titleLength_ = TitleLength::U32;
};

// The OBJf with "fJBO" at offset 72.
std::vector<uint8_t> buildObjf(const Objf& objf);

}  // namespace qvt::test
