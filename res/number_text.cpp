/*
 * Wraps the standard string conversions so that their failures carry a fixed message whatever the
 * library's own wording. Each function passes its conversion to convert, which rethrows under the
 * conversion's name.
 */
#include "res/number_text.h"

#include <limits>
#include <stdexcept>

namespace qvt {
namespace {

// Rewords these two exception types and lets others through; the return type is whatever f
// returns.
template <typename Convert>
auto convert(const char* name, Convert&& f) {
    try {
        return f();
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument(std::string("invalid ") + name + " argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range(std::string(name) + " argument out of range");
    }
}

}  // namespace

double parseStod(const std::string& text) {
    return convert("stod", [&] { return std::stod(text); });
}

float parseStof(const std::string& text) {
    return convert("stof", [&] { return std::stof(text); });
}

int parseStoi(const std::string& text) {
    return convert("stoi", [&] { return std::stoi(text); });
}

long parseStol(const std::string& text) {
    return convert("stol", [&] { return std::stol(text); });
}

uint32_t parseStoulU32(const std::string& text) {
    return convert("stoul", [&] {
        const unsigned long value = std::stoul(text, nullptr, 10);
        // Needed where unsigned long has 64 bits: 4294967296 fits there but not in the result.
        // convert catches this throw too and replaces its text.
        if (value > std::numeric_limits<uint32_t>::max()) throw std::out_of_range("stoul");
        return static_cast<uint32_t>(value);
    });
}

}  // namespace qvt
