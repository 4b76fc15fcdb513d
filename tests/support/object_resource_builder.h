// Builders of BCON, GLOB, FCNS and TPRP fixtures: the exact bytes their parsers read.
// Throw std::invalid_argument on input the format cannot hold.
#pragma once

#include <cstdint>
#include <vector>

#include "res/object_resources.h"

namespace qvt::test {

std::vector<uint8_t> buildBcon(const Bcon& bcon);

enum class GlobNameForm { Terminated, LengthPrefixed };
std::vector<uint8_t> buildGlob(const Glob& glob, GlobNameForm form = GlobNameForm::Terminated);

// Descriptions are written when the version is 75 or above.
std::vector<uint8_t> buildFcns(const Fcns& fcns);

// `paramFlags` must hold one byte per parameter name; the last, unkept word is 0.
std::vector<uint8_t> buildTprp(const Tprp& tprp);

}  // namespace qvt::test
