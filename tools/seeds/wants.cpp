// Wants seeds: want trees and a tuning document from the test builder of want documents,
// and SWAF records of every version from writeSwaf.
#include "tests/support/want_document_builder.h"
#include "tools/seeds/seeds.h"
#include "vm/interaction/swaf.h"

namespace {

using namespace qvt::test;
using qvt::wants::SwafInstance;
using qvt::wants::SwafRecord;

// Produces ten seeds: two want trees and one tuning document as XML text, then a SWAF record for
// each version from 0 to 6. The documents are filled in as plain structures first and turned into
// bytes only when pushed.
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

QVT_FUZZ_SEEDS(wants) {
    qvt::seeds::Seeds seeds;
    WantNodeDoc leaf{{{"id", "3"}, {"wantid", "0x20"}, {"subjecttype", "1"}, {"lifetime", "2"}}, {}, {}};
    leaf.ads.push_back(WantAds{"personality", 2, true, {"Nice", "Shy"}, std::nullopt, std::nullopt});
    leaf.ads.push_back(WantAds{"personData", 1, false, {}, std::pair{-100, 100}, 42});
    // The braces copy leaf, so its ads have to be added before this line; later changes to leaf
    // would not reach the tree.
    WantNodeDoc root{{{"id", "1"}, {"wantid", "0x10"}, {"regeneration", "true"}, {"adfrequency", "4"}}, {}, {leaf}};
    root.ads.push_back(WantAds{"age", 1, false, {"Adult", "Teen"}, std::nullopt, std::nullopt});
    seeds.push_back(text(wantTreeXml(WantTreeDoc{5, {{"id", "7"}, {"folder", "Fun"}}, root})));
    // This tree has attributes but no root node.
    seeds.push_back(text(wantTreeXml(WantTreeDoc{9, {{"id", "8"}}, std::nullopt})));
    WantTuningDoc tuning;
    tuning.ages = {{"Adult", {{"rock bottom", -1000}, {"neutral", 0}, {"perfect", 16000}}}};
    tuning.categories = {{1, "Fun", 2, 3}};
    tuning.skills = {{1, "Cooking"}};
    tuning.careers = {{2, "Science"}};
    tuning.lifetimeGoals = {{"Wealth", {0x10, 0x20}}};
    seeds.push_back(text(wantTuningXml(tuning)));
    const SwafInstance held{8, 3, 0x10, 1, 44, 2, 0, 10, 0, 1};
    const SwafInstance old{3, 3, 0x11, 6, 0x1234, -1, 1000, 0, 0, 0};
    for (uint32_t version = 0; version <= 6; ++version) {
        SwafRecord r;
        r.version = version;
        // The optional instance is set from version 3 on; versions 0 to 2 leave it empty.
        if (version >= 3) r.optionalInstance = held;
        r.wants = {held};
        r.fears = {old};
        r.history = {{0x10, {held, old}}};
        // Two extra bytes follow the record's own data, so a reader meets input that does not end
        // with the last field.
        r.trailingBytes = {0xEE, 0xEE};
        seeds.push_back(qvt::wants::writeSwaf(r));
    }
    return seeds;
}
