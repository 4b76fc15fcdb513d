/*
 * Collects the parts of an object definition through chained setters and lays them out as bytes in
 * one pass at the end. The setters accept anything; the limits on name and title are checked only
 * while building, so call order matters only where two calls set the same part. A separate
 * function writes the related function table, sharing the fixed-width name field.
 */
#include "tests/support/object_definition_builder.h"

#include <stdexcept>

#include "res/byte_writer.h"

namespace qvt::test {
namespace {

void appendName(std::vector<uint8_t>& out, const std::string& name) {
    // A name of exactly 64 bytes is accepted and fills the field.
    if (name.size() > 64) throw std::invalid_argument("resource name longer than 64 bytes");
    appendFixedString(out, name, 64);
}

}  // namespace

ObjdBuilder& ObjdBuilder::name(std::string text) {
    name_ = std::move(text);
    return *this;
}

ObjdBuilder& ObjdBuilder::version(uint32_t value) {
    version_ = value;
    return *this;
}

ObjdBuilder& ObjdBuilder::word(size_t index, uint16_t value) {
    // Growing comes first so that the index exists: word 13 on an empty block makes 14 words, the
    // first 13 of them zero.
    wordCount(index + 1);
    words_[index] = value;
    return *this;
}

ObjdBuilder& ObjdBuilder::wordCount(size_t count) {
    // Never shrinks, so a smaller count after a word was set loses nothing.
    if (words_.size() < count) words_.resize(count, 0);
    return *this;
}

ObjdBuilder& ObjdBuilder::guid(uint32_t value) {
    // 0x12345678 is stored as 0x5678 in the low word and 0x1234 in the high one.
    word(objd_word::GuidLow, static_cast<uint16_t>(value));
    return word(objd_word::GuidHigh, static_cast<uint16_t>(value >> 16));
}

ObjdBuilder& ObjdBuilder::title(std::string text, TitleLength length) {
    title_ = std::move(text);
    titleLength_ = length;
    return *this;
}

std::vector<uint8_t> ObjdBuilder::build() const {
    for (const char c : title_) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
        // accented or UTF-8 titles would be refused.
        if (static_cast<unsigned char>(c) < 0x20) throw std::invalid_argument("OBJD title holds a control byte");
    }
    if (titleLength_ == TitleLength::U8 && title_.size() > 255) {
        throw std::invalid_argument("OBJD title too long for a u8 length");
    }
    std::vector<uint8_t> out;
    appendName(out, name_);
    appendU32(out, version_);
    // No word count is written, so the title length starts wherever the words end: with 80 words
    // at 64 + 4 + 160 = 228.
    for (const uint16_t w : words_) appendU16(out, w);
    if (titleLength_ == TitleLength::U32) {
        appendU32(out, static_cast<uint32_t>(title_.size()));
    } else {
        appendU8(out, static_cast<uint8_t>(title_.size()));
    }
    appendBytes(out, title_);
    return out;
}

std::vector<uint8_t> buildObjf(const Objf& objf) {
    std::vector<uint8_t> out;
    appendName(out, objf.name);
    appendU32(out, objf.headerWord1);
    appendU32(out, objf.headerWord2);
    appendBytes(out, "fJBO");
    appendU32(out, static_cast<uint32_t>(objf.entries.size()));
    for (const ObjfEntry& entry : objf.entries) {
        appendU16(out, entry.checkTree);
        appendU16(out, entry.functionTree);
    }
    return out;
}

}  // namespace qvt::test
