// A small saved lot that loads into a VM and plays on from where it was saved, for the
// end-to-end tests, the lot-load fuzz target's seeds and benchmarks: the game code it
// needs (a chair and a table of two tiles, each idling), the lot package (house blocks,
// object blocks and the saved state) and the Tavi's character package.
//
// The Tavi (object 5) was saved three frames deep in its own trees, using the chair:
//
//   Main  0x1000  0 global 30 := 1      (only a fresh start runs it)
//                 1 call 0x1001          <- saved here
//                 2 global 33 := temp 0
//                 3 param 0 := 30, 4 sleep, back to 3
//   0x1001        0 param 3 := 1, 1 sleep
//                 2 call 0x1002          <- saved here, param 0 = kSavedParam, using the chair
//                 3 global 31 := param 0, return
//   0x1002        0 sleep
//                 1 global 32 := local 0, return   <- saved here, local 0 = kSavedLocal
//
// with temp 0 = kSavedTemp. Resumed, it runs nodes 1 of 0x1002, 3 of 0x1001 and 2 of Main
// in its first tick, releasing the chair as 0x1001 returns. Its queue was saved holding
// "Sit" on the chair (unique id kSitId) and an interaction on an object no longer there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/package_builder.h"

namespace qvt::test {

struct PlayableLot {
    static constexpr int16_t kChair = 3, kTable = 4, kTavi = 5, kTablePart = 6;
    static constexpr uint32_t kChairGuid = 0xA1000001, kTableGuid = 0xA1000002, kTablePartGuid = 0xA1000003,
                              kTaviGuid = 0xB1000001;
    static constexpr int16_t kSavedTemp = 42, kSavedParam = 7, kSavedLocal = 5;
    static constexpr int16_t kHour = 9, kMinute = 41;
    static constexpr uint32_t kLotId = 1;
    static constexpr uint16_t kSit = 1, kSitId = 9;
    static constexpr int16_t kSitPriority = 60;

    std::vector<PackageResource> code;       // the game's data for the lot's objects
    std::vector<PackageResource> lot;        // "N001_Lot1.package"
    std::string characterFile;               // "N001_User00001.package"
    std::vector<PackageResource> character;  // the Tavi's package
    // The Tavi's relationship values toward the chair, as the lot's SREL holds them.
    std::vector<int16_t> relationshipValues;
};

PlayableLot playableLot();

// The three packages in one, the character's resources in their private group: a lot
// whose Tavi the game data knows by GUID.
std::vector<PackageResource> playableLotInOnePackage(const PlayableLot& lot);

}  // namespace qvt::test
