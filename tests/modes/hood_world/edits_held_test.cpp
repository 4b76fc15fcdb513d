// The neighborhood's edits against kills, files swapped in and a second program: each edit
// of several files is made whole or not at all, reads nothing back by name, and holds the
// neighborhood's lock, so that another program's edit is never lost.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/neighborhood_loader.h"
#include "files/neighborhood_lock.h"
#include "modes/hood_world/decoration_edits.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/lot_bin.h"
#include "modes/hood_world/lot_edits.h"
#include "platform/file_faults.h"
#include "res/dbpf_package.h"
#include "tests/modes/hood_world/hood_folder_fixture.h"
#include "tests/support/fault_steps.h"
#include "tests/support/folder_snapshot.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;
using testing::decorFlags;
using testing::HoodFolder;
using testing::kGround;

struct UserPaths {
    fs::path folder, bin;
    explicit UserPaths(const fs::path& user) : folder(user / "Neighborhoods/N001"), bin(user / "LotCatalog") {}
};

// The next start of the neighborhood: its lock taken once, which finishes what was left.
void nextStart(const fs::path& user) { NeighborhoodLock::acquire(UserPaths(user).folder); }

struct Edit {
    const char* name;
    std::function<void(HoodFolder&)> prepare;  // on the fixture, before the stepping
    std::function<EditResult(const fs::path& user, const HoodFolder&)> run;
};

TEST(EditsHeld, EveryEditOfSeveralFilesKilledOrFailedAtAnyStepIsMadeWholeOrNotAtAll) {
    const Edit edits[] = {
        {"move lot 1 to the bin", {},
         [](const fs::path& user, const HoodFolder& f) {
             return moveLotToBin(UserPaths(user).folder, 1, UserPaths(user).bin, f.game);
         }},
        {"place the bin lot",
         [](HoodFolder& f) { ASSERT_TRUE(moveLotToBin(f.folder, 1, f.bin, f.game).ok); },
         [](const fs::path& user, const HoodFolder& f) {
             const UserPaths paths(user);
             const test::LoadedWorld world(paths.folder, decorFlags());
             return placeLotFromBin(paths.folder, world.context, readLotCatalog(paths.bin).at(0), 2, 7, 3, f.game);
         }},
        {"bulldoze lot 1", [](HoodFolder& f) { ASSERT_TRUE(moveOut(f.folder, 1, f.game).ok); },
         [](const fs::path& user, const HoodFolder& f) { return bulldozeLot(UserPaths(user).folder, 1, f.game); }},
        {"place an empty lot with its file", {},
         [](const fs::path& user, const HoodFolder& f) {
             const UserPaths paths(user);
             const test::LoadedWorld world(paths.folder, decorFlags());
             return placeEmptyLot(paths.folder, world.context, {3, 3}, 9, 8, 3, f.game, "Nova", 0, f.templates);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        HoodFolder f;
        if (edit.prepare) edit.prepare(f);
        const fs::path user = f.dir / "user";
        test::expectEveryFaultLeavesChangeWhole(
            user, f.dir / "work",
            [&](const fs::path& copy) {
                const EditResult result = edit.run(copy, f);
                if (!result.ok) throw std::runtime_error(result.message);
                return true;
            },
            nextStart);
    }
}

// A hard link to another package put at the first temporary name of the edit's folders as
// soon as it appears, as a program watching the folders would: the staged bin package is
// never read back by name, and the user's lot never removed for it.
TEST(EditsHeld, APackageSwappedInAtAStagingNameNeverBecomesTheBinnedLot) {
    HoodFolder f;
    const fs::path outside = f.dir / "outside.package";
    test::writePackage(outside, test::lotTemplateResources(20, 40));
    bool swapped = false;
    file_faults::arm(0, [&] {
        for (const fs::path& folder : {f.bin, f.folder, f.folder / "Lots"}) {
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                if (swapped || !entry.path().string().ends_with(".saving")) continue;
                fs::remove(entry.path());
                fs::create_hard_link(outside, entry.path());
                swapped = true;
            }
        }
    });
    const EditResult result = moveLotToBin(f.folder, 1, f.bin, f.game);
    file_faults::disarm();
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("not the file written"), std::string::npos) << result.message;
    nextStart(f.dir / "user");
    EXPECT_TRUE(readLotCatalog(f.bin).empty());
    EXPECT_TRUE(fs::exists(f.folder / "Lots/N001_Lot1.package"));
    EXPECT_NE(loadNeighborhoodPackage(f.folder, false).lot(1), nullptr);
}

// Program A's edit stopped by the fault seam at its n-th operation (its rename), B's edit
// run meanwhile in another process; A continued once B has started.
void runWhileAnotherEditIsHeld(uint64_t n, const std::function<void()>& a, const std::function<void()>& b) {
    std::fflush(nullptr);
    const pid_t held = ::fork();
    ASSERT_GE(held, 0);
    if (held == 0) {
        file_faults::arm(n, file_faults::Fault::stop);
        a();
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    // Stopped: held at its write, with whatever it holds.
    ASSERT_EQ(::waitpid(held, &status, WUNTRACED), held);
    ASSERT_TRUE(WIFSTOPPED(status));
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        b();
        std::fflush(nullptr);
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(held, SIGCONT);
    ASSERT_EQ(::waitpid(held, &status, 0), held);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

DecorProduct bush(uint32_t guid) {
    DecorProduct p;
    p.guid = guid;
    p.name = "Arbusto";
    p.sort = "flora";
    return p;
}

TEST(EditsHeld, TwoProgramsEditingOneNeighborhoodKeepBothEdits) {
    HoodFolder f;
    // The operation of A's decoration at which it renames its package over the
    // neighborhood's.
    const auto place = [&](uint32_t guid, float x) {
        const test::LoadedWorld world(f.folder, decorFlags());
        const EditResult placed =
            placeDecoration(f.folder, world.context, bush(guid), test::placementAt(x, 45, kGround, 2), 0, f.game);
        if (!placed.ok) throw std::runtime_error(placed.message);
    };
    const fs::path fixture = f.dir / "fixture";
    test::copyFolder(f.dir / "user", fixture);
    file_faults::arm(0, file_faults::Fault::fail);
    place(0x80, 125);
    const uint64_t rename = file_faults::operations() - 1;  // the rename, before the folder sync
    file_faults::disarm();

    struct Second {
        const char* name;
        std::function<void()> edit;
        std::function<void(const Neighborhood&)> kept;
    };
    const Second seconds[] = {
        {"a decoration", [&] { place(0x81, 145); }, {}},
        {"a family moved out", [&] { ASSERT_TRUE(moveOut(f.folder, 1, f.game).ok); },
         [](const Neighborhood& hood) { EXPECT_EQ(hood.family(1)->record.lotId, 0u); }},
        {"the story", [&] { ASSERT_TRUE(setNeighborhoodStory(f.folder, "a new story", f.game).ok); },
         [](const Neighborhood& hood) { EXPECT_EQ(hood.storyText, "a new story"); }},
    };
    for (const Second& second : seconds) {
        SCOPED_TRACE(second.name);
        fs::remove_all(f.dir / "user");
        test::copyFolder(fixture, f.dir / "user");
        runWhileAnotherEditIsHeld(rename, [&] { place(0x80, 125); }, second.edit);
        const test::LoadedWorld world(f.folder);
        size_t ours = 0;
        for (const Decoration& d : world.occupants.flora) ours += d.guid == 0x80 || d.guid == 0x81;
        EXPECT_EQ(ours, second.kept ? 1u : 2u);
        if (second.kept) second.kept(world.hood);
    }
}

TEST(EditsHeld, ADecorationIsRemovedOnlyWhileItIsStillTheOneChosen) {
    HoodFolder f;
    const Decoration tree = test::LoadedWorld(f.folder, decorFlags()).occupants.flora.at(0);
    {  // Another program placed a bush and took the tree meanwhile: the bush is flora 0 now.
        const test::LoadedWorld world(f.folder, decorFlags());
        ASSERT_TRUE(placeDecoration(f.folder, world.context, bush(0x80), test::placementAt(125, 45, kGround, 2), 0, f.game).ok);
        ASSERT_TRUE(removeDecoration(f.folder, {}, true, 0, f.game).ok);
    }
    const EditResult stale = removeDecoration(f.folder, {}, true, 0, f.game, &tree);
    EXPECT_FALSE(stale.ok);
    EXPECT_EQ(stale.message, "the decoration 0 is no longer the one chosen: the neighborhood was changed by another program");
    const test::LoadedWorld after(f.folder);
    ASSERT_EQ(after.occupants.flora.size(), 1u);
    EXPECT_EQ(after.occupants.flora[0].guid, 0x80u);
}

TEST(EditsHeld, TheTemporariesOfKilledWritesGoAtTheNextEdit) {
    HoodFolder f;
    const fs::path left[] = {
        f.folder / "N001_Neighborhood.package.0123456789abcdef.saving",
        f.folder / "cx_00000001.package.0123456789abcdef.saving",
        f.folder / "Lots/N001_Lot1.package.0123456789abcdef.saving",
        f.folder / "Thumbnails/N001_FamilyThumbnails.package.0123456789abcdef.new",
        f.folder / "Characters/N001_User00001.package.0123456789abcdef.saving",
        f.folder / "quolvet-edit.journal.0123456789abcdef.saving",
    };
    for (const fs::path& path : left) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "left";
    }
    const fs::path fifo = f.folder / "Lots/N001_Lot2.package.0123456789abcdef.saving";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_TRUE(setNeighborhoodStory(f.folder, "story", f.game).ok);
    for (const fs::path& path : left) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(fs::symlink_status(fifo)));  // not a file of ours
    EXPECT_TRUE(fs::exists(f.folder / "Lots/N001_Lot1.package"));
    // The bin's, at the next edit of the bin.
    const fs::path binned = f.bin / "cx_00000001.package.0123456789abcdef.saving";
    fs::create_directories(f.bin);
    std::ofstream(binned) << "left";
    ASSERT_TRUE(moveLotToBin(f.folder, 1, f.bin, f.game).ok);
    EXPECT_FALSE(fs::exists(binned));
}

}  // namespace
}  // namespace qvt::hood
