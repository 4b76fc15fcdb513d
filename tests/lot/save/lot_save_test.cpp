#include "lot/save/lot_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/neighborhood_loader.h"
#include "files/neighborhood_lock.h"
#include "platform/content_stamp.h"
#include "platform/file_faults.h"
#include "res/dbpf_package.h"
#include "res/warn_once.h"
#include "tests/support/child_process.h"
#include "tests/support/fault_steps.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/generated_lot.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/vm_fixture.h"
#include "vm/state/saved_state.h"

namespace qvt::vm::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kChairGuid = 0xA0000001;  // object 1 of the saved lot fixture
constexpr uint32_t kLotId = 1;

BhavAssembler idle() {
    BhavAssembler tree("Main");
    tree.expression(Operand::temp(0), op::Assign, Operand::literal(1), Target::returnTrue(), Target::returnTrue());
    return tree;
}

// The saved lot fixture's resources beside a plain house.
std::vector<test::PackageResource> lotResources() {
    std::vector<test::PackageResource> resources = test::lotPackageResources(test::plainLot(8, 8, 1));
    for (test::PackageResource& r : test::savedLotFixture().resources) resources.push_back(std::move(r));
    return resources;
}

std::vector<std::string> savingFiles(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".saving") out.push_back(entry.path().string());
    }
    return out;
}

// The file names a failed save's message lists after "; <label>: ".
std::vector<std::string> listedFiles(const std::string& error, const std::string& label) {
    const std::string start = "; " + label + ": ";
    const size_t at = error.find(start);
    if (at == std::string::npos) return {};
    std::string rest = error.substr(at + start.size());
    rest = rest.substr(0, rest.find("; "));
    std::vector<std::string> names;
    for (size_t from = 0;;) {
        const size_t comma = rest.find(", ", from);
        names.push_back(rest.substr(from, comma - from));
        if (comma == std::string::npos) return names;
        from = comma + 2;
    }
}

class LotSave : public ::testing::Test {
protected:
    void SetUp() override {
        resetReportOnceForTesting();
        lot_ = lotWithMain(idle()).objectType(kLotGroup, 0x90, kChairGuid, kMainTree).open();
        Object& chair = lot_.vm->createObject(kLotGroup, 0x90, 1);
        chair.x = 3.5f;
        chair.y = 2.5f;
        chair.level = 1;
        lot_.vm->globals[global::FundsLow] = 4321;
        lot_.vm->globals[global::FundsHigh] = 1;
    }
    void TearDown() override { file_faults::disarm(); }

    fs::path writeHood(const fs::path& parent) const {
        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(test::sampleNgbh()).lotPackage(kLotId, lotResources());
        return hood.write(parent);
    }
    fs::path lotOf(const fs::path& hood) const { return hood / "Lots" / test::lotFileName("N001", kLotId); }

    SaveResult save(const fs::path& hood) {
        return saveLotAndNeighborhood(*lot_.vm, lotOf(hood), dir_.path() / "game", dir_.path() / "chars");
    }
    // A character package of the neighborhood made during play, for the save to copy.
    fs::path putCharacter(const std::string& name, uint32_t guid) const {
        test::CharacterSpec spec;
        spec.guid = guid;
        spec.firstName = "Ana";
        spec.lastName = "Lima";
        return test::writePackage(dir_.path() / "chars" / name, test::characterResources(spec));
    }

    test::TempDir dir_{"qvt-lot-save"};
    LotVm lot_;
};

TEST_F(LotSave, WritesTheLotAndTheNeighborhoodAndLeavesNoTemporary) {
    const fs::path hood = writeHood(dir_.path());
    const SaveResult result = save(hood);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines[0],
              "lot N001_Lot1.package: 3 objects (1 updated, 0 added, 0 gone, 2 kept as read); cObjects 1 moved, 0 new; "
              "relationships 0 changed, 0 new");
    bool hoodLine = false;
    for (const std::string& line : result.lines) hoodLine = hoodLine || line.rfind("neighborhood N001_", 0) == 0;
    EXPECT_TRUE(hoodLine);
    EXPECT_TRUE(savingFiles(hood).empty());

    DbpfPackage written(lotOf(hood));
    const LotObjects state = readLotObjectStates(written);
    ASSERT_NE(state.find(1), nullptr);
    EXPECT_EQ(state.find(1)->x, 3.5f);
    EXPECT_EQ(state.householdFunds, 14321u);
    EXPECT_NE(state.find(5), nullptr);  // unknown to the game data: kept
}

TEST_F(LotSave, Refusals) {
    const fs::path game = dir_.path() / "game";
    const fs::path inGame = writeHood(game / "DVData/Res/UserData/Neighborhoods");
    SaveResult result = save(inGame);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "refusing to save into the game's data (" + lotOf(inGame).string() + ")");

    // Through a step out of a folder beside the game.
    fs::create_directories(dir_.path() / "other");
    const fs::path dotted = dir_.path() / "other" / ".." / "game" / "DVData/Res/UserData/Neighborhoods" / "N001";
    result = saveLotAndNeighborhood(*lot_.vm, lotOf(dotted), game, dir_.path() / "chars");
    EXPECT_NE(result.error.find("refusing to save into the game's data"), std::string::npos);

    const fs::path missing = dir_.path() / "none" / "Lots" / "N001_Lot1.package";
    result = saveLotAndNeighborhood(*lot_.vm, missing, game, dir_.path() / "chars");
    EXPECT_EQ(result.error, "no lot file " + missing.string());
    EXPECT_TRUE(result.lines.empty());
}

TEST_F(LotSave, CharacterFilesOfTheNeighborhoodAreCopiedAndNamed) {
    const fs::path hood = writeHood(dir_.path());
    const fs::path temp = dir_.path() / "chars";
    fs::create_directories(temp / "NPCs");
    const auto put = [](const fs::path& path, uint32_t guid, std::string first) {
        test::CharacterSpec spec;
        spec.guid = guid;
        spec.firstName = std::move(first);
        spec.lastName = "Old";
        test::writePackage(path, test::characterResources(spec));
    };
    put(temp / "n001_user00007.package", 0x7001, "Before");  // ours, whatever the case
    put(temp / "N002_User00001.package", 0x7002, "Other");    // another neighborhood's: copied once
    put(temp / "NPCs" / "N002_User00002.package", 0x7003, "Npc");  // never
    put(temp / "NPCs" / "N001_User00008.package", 0x7004, "Npc");
    put(hood / "Characters" / "N001_User00009.package", 0x7005, "Kept");
    put(temp / "N001_User00009.package", 0x7006, "Stranger");  // holds another Tavi: not copied
    NeighborRecord& neighbor = lot_.vm->neighborhood.neighbors[4];
    neighbor.guid = 0x7001;
    neighbor.firstName = "Ana";
    neighbor.lastName = "Lima";

    const SaveResult result = save(hood);
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<std::string> characterLines;
    for (const std::string& line : result.lines) {
        if (line.rfind("character ", 0) == 0 || line.find("another Tavi") != std::string::npos) {
            characterLines.push_back(line);
        }
    }
    EXPECT_EQ(characterLines, (std::vector<std::string>{
                                  "warning: N001_User00009.package: holds another Tavi, not copied",
                                  "character N002_User00001.package (grown up or born)",
                                  "character n001_user00007.package named Ana",
                                  "character n001_user00007.package (grown up or born)",
                                  "character N001_User00008.package (NPC)",
                              }));
    EXPECT_EQ(characterPackageGuid(hood / "Characters" / "N001_User00009.package"), 0x7005u);
    EXPECT_TRUE(fs::exists(hood / "Characters" / "n001_user00007.package"));
    EXPECT_FALSE(fs::exists(hood / "Characters" / "N002_User00002.package"));
    EXPECT_TRUE(savingFiles(hood).empty());
}

// Whatever stands at the names the save's temporaries once had (a link to a file elsewhere,
// a FIFO, a folder) is neither followed, written, moved over a target nor removed, whether
// the save succeeds or fails.
TEST_F(LotSave, WhatStandsAtTheOldTemporaryNamesIsLeftAlone) {
    const fs::path hood = writeHood(dir_.path());
    putCharacter("N001_User00007.package", 0x7001);
    const fs::path secret = dir_.path() / "elsewhere" / "secret";
    fs::create_directories(secret.parent_path());
    { std::ofstream(secret) << "secret"; }
    const fs::path lotTemp = hood / "Lots" / "N001_Lot1.package.saving";
    const fs::path hoodTemp = hood / "N001_Neighborhood.package.saving";
    const fs::path characterTemp = hood / "Characters" / "N001_User00007.package.saving";
    fs::create_symlink(secret, lotTemp);
    ASSERT_EQ(::mkfifo(hoodTemp.c_str(), 0600), 0);
    fs::create_directories(characterTemp);
    const auto planted = [&] {
        EXPECT_EQ(fs::symlink_status(lotTemp).type(), fs::file_type::symlink);
        EXPECT_EQ(fs::symlink_status(hoodTemp).type(), fs::file_type::fifo);
        EXPECT_EQ(fs::symlink_status(characterTemp).type(), fs::file_type::directory);
        std::ifstream in(secret);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
        EXPECT_EQ(savingFiles(hood).size(), 3u);
    };

    const SaveResult saved = save(hood);
    EXPECT_TRUE(saved.ok) << saved.error;
    planted();
    for (const fs::path& target : {lotOf(hood), hood / "N001_Neighborhood.package",
                                   hood / "Characters" / "N001_User00007.package"})
        EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular) << target;

    // A save that fails at its first write cleans up only what it made.
    file_faults::arm(1, file_faults::Fault::fail);
    EXPECT_FALSE(save(hood).ok);
    file_faults::disarm();
    planted();
}

// Something put at a temporary's name while the save runs (by another program watching the
// folder), before any write, sync or rename of the save: a hard link to a file elsewhere,
// a FIFO, a link, another file or nothing. It is never written through nor moved over a
// target: each target stays a regular file of its own with its old or its new bytes, and a
// save that cannot finish says so. The next save goes through.
TEST_F(LotSave, WhatIsPutAtATemporarysNameIsNeitherWrittenNorMovedIn) {
    const fs::path fixture = writeHood(dir_.path() / "fixture");
    // The Tavi's file as the neighborhood holds it and as play left it, for the save to copy.
    const fs::path played = putCharacter("N001_User00007.package", 0x7001);
    fs::create_directories(fixture / "Characters");
    fs::copy_file(played, fixture / "Characters" / "N001_User00007.package");
    test::writePackage(played, test::characterResources([] {
                           test::CharacterSpec spec;
                           spec.guid = 0x7001;
                           spec.firstName = "Ana";
                           spec.lastName = "Souza";
                           return spec;
                       }()));
    const fs::path secret = dir_.path() / "elsewhere" / "secret";
    fs::create_directories(secret.parent_path());
    { std::ofstream(secret) << "secret"; }
    const test::FolderSnapshot before = test::snapshotFolder(fixture);
    const fs::path clean = dir_.path() / "clean" / "N001";
    test::copyFolder(fixture, clean);
    file_faults::arm(0, file_faults::Fault::fail);
    ASSERT_TRUE(save(clean).ok);
    const uint64_t steps = file_faults::operations();
    file_faults::disarm();
    const test::FolderSnapshot after = test::snapshotFolder(clean);
    const std::vector<fs::path> targets = {"Lots/N001_Lot1.package", "N001_Neighborhood.package",
                                           "Characters/N001_User00007.package"};

    struct Plant {
        const char* name;
        std::function<void(const fs::path&)> put;
    } const plants[] = {
        {"hard link to a file elsewhere", [&](const fs::path& at) { fs::create_hard_link(secret, at); }},
        {"FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"link to a file elsewhere", [&](const fs::path& at) { fs::create_symlink(secret, at); }},
        {"another file", [](const fs::path& at) { std::ofstream(at) << "planted"; }},
        {"nothing", [](const fs::path&) {}},
    };
    for (const Plant& plant : plants) {
        for (uint64_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(plant.name) + " before operation " + std::to_string(n));
            const fs::path folder = dir_.path() / "planted" / "N001";
            test::copyFolder(fixture, folder);
            file_faults::arm(n, [&] {
                for (const fs::path temporary : savingFiles(folder)) {
                    if (!fs::is_regular_file(fs::symlink_status(temporary))) continue;
                    fs::remove(temporary);
                    plant.put(temporary);
                }
            });
            const SaveResult result = save(folder);
            file_faults::disarm();

            std::ifstream in(secret);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
            const test::FolderSnapshot now = test::snapshotFolder(folder);
            for (const fs::path& target : targets) {
                EXPECT_EQ(fs::symlink_status(folder / target).type(), fs::file_type::regular) << target;
                EXPECT_FALSE(fs::equivalent(folder / target, secret)) << target;
                if (result.ok) {
                    EXPECT_TRUE(now.at(target) == after.at(target)) << target;
                }
            }
            const std::vector<std::string> torn = test::tornFiles(before, after, now, true);
            EXPECT_TRUE(torn.empty()) << torn.front();
            if (!result.ok) {
                EXPECT_TRUE(result.error.starts_with("cannot replace " + folder.string())) << result.error;
                EXPECT_NE(result.error.find(".saving: not the file written for the save"), std::string::npos)
                    << result.error;
                // It says which targets it had replaced and which it had not.
                const std::vector<std::string> written = listedFiles(result.error, "written");
                const std::vector<std::string> kept = listedFiles(result.error, "not written");
                for (const fs::path& target : targets) {
                    const std::string name = target.filename().string();
                    const bool saidWritten = std::find(written.begin(), written.end(), name) != written.end();
                    const bool saidKept = std::find(kept.begin(), kept.end(), name) != kept.end();
                    EXPECT_TRUE(saidWritten != saidKept || written.empty()) << name << ": " << result.error;
                    EXPECT_TRUE(now.at(target) == (saidWritten ? after : before).at(target)) << name << ": " << result.error;
                }
            }

            const SaveResult again = save(folder);
            EXPECT_TRUE(again.ok) << again.error;
            for (const fs::path left : savingFiles(folder))
                EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(left))) << left << " left after the next save";
            fs::remove_all(folder.parent_path());
        }
    }
}

// Another program that played the same lot saved it after this one loaded it: this one's
// save would drop what that one bought. It is refused with nothing written, whether the
// other save came before this one began or, from a writer that takes no lock, while it ran.
TEST_F(LotSave, ALotChangedOnDiskSinceItWasLoadedIsNotSavedOver) {
    const fs::path hood = writeHood(dir_.path());
    const fs::path lot = lotOf(hood);
    const ContentStamp loaded = *contentStampOf(lot);
    const auto saveFrom = [&](const std::optional<ContentStamp>& asLoaded) {
        return saveLotAndNeighborhood(*lot_.vm, lot, dir_.path() / "game", dir_.path() / "chars", std::nullopt, nullptr,
                                      nullptr, asLoaded);
    };
    EXPECT_EQ(test::runInChild([&] {
                  lot_.vm->globals[global::FundsLow] = 2222;
                  if (!saveFrom(loaded).ok) throw std::runtime_error("the other program's save failed");
              }),
              0);
    const test::FolderSnapshot theirs = test::snapshotFolder(hood);
    const std::string refusal =
        lot.string() + " changed on disk since the lot was loaded (another program saved it); nothing was written";
    SaveResult mine = saveFrom(loaded);
    EXPECT_FALSE(mine.ok);
    EXPECT_EQ(mine.error, refusal);
    EXPECT_TRUE(mine.lines.empty());
    EXPECT_FALSE(mine.lotWritten);
    EXPECT_EQ(test::snapshotFolder(hood), theirs);

    file_faults::arm(1, [&] {
        const std::vector<uint8_t>& bytes = theirs.at("Lots/N001_Lot1.package");
        std::ofstream(lot.string() + ".other", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))
            .put('\0');
        fs::rename(lot.string() + ".other", lot);
    });
    mine = saveFrom(contentStampOf(lot));
    file_faults::disarm();
    EXPECT_EQ(mine.error, refusal);
    const test::FolderSnapshot during = test::snapshotFolder(hood);
    EXPECT_TRUE(during.at("N001_Neighborhood.package") == theirs.at("N001_Neighborhood.package"));
    EXPECT_TRUE(savingFiles(hood).empty());

    // The lot loaded again saves, and the save after it starts from what it wrote.
    const SaveResult again = saveFrom(contentStampOf(lot));
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.lotWritten, contentStampOf(lot));
    EXPECT_TRUE(saveFrom(again.lotWritten).ok);
}

// A save that fails once it has replaced some of its targets says which it wrote and which
// it did not, so that the player knows what the folder holds. A failure the journal makes
// good on its second try is no failure; one it cannot (the lot's temporary swapped for
// another file once the others were moved in) is.
TEST_F(LotSave, AFailedReplacementSaysWhichFilesWereWrittenAndWhichWereKept) {
    putCharacter("N001_User00007.package", 0x7001);
    const auto hoodAt = [&](const std::string& name) {
        const fs::path hood = writeHood(dir_.path() / name);
        fs::create_directories(hood / "Characters");
        return hood;
    };
    const fs::path counted = hoodAt("counted");
    file_faults::arm(0, file_faults::Fault::fail);
    ASSERT_TRUE(save(counted).ok);
    const uint64_t steps = file_faults::operations();
    file_faults::disarm();

    const fs::path first = hoodAt("first");
    file_faults::arm(1, file_faults::Fault::fail);
    const SaveResult early = save(first);
    file_faults::disarm();
    EXPECT_FALSE(early.ok);
    EXPECT_NE(early.error.find(first.string() + "/Lots/N001_Lot1.package."), std::string::npos) << early.error;
    EXPECT_EQ(early.error.find("; written"), std::string::npos) << early.error;
    EXPECT_FALSE(early.lotWritten);

    int partly = 0;
    for (uint64_t n = 2; n <= steps; ++n) {
        SCOPED_TRACE(n);
        const fs::path hood = hoodAt("swap" + std::to_string(n));
        const fs::path lot = lotOf(hood);
        file_faults::arm(n, [&] {
            for (const fs::path temporary : savingFiles(hood / "Lots")) {
                if (!fs::is_regular_file(fs::symlink_status(temporary))) continue;
                fs::remove(temporary);
                std::ofstream(temporary) << "another file";
            }
        });
        const SaveResult result = save(hood);
        file_faults::disarm();
        if (result.ok || result.error.find("; written") == std::string::npos) continue;
        ++partly;
        EXPECT_NE(result.error.find("; written: N001_User00007.package, N001_Neighborhood.package; not written: "
                                    "N001_Lot1.package"),
                  std::string::npos)
            << result.error;
        EXPECT_FALSE(result.lotWritten);
    }
    EXPECT_GT(partly, 0) << "no swap came after the journal";
}

// Two processes saving one neighborhood at once take turns: both saves succeed, and the
// lot and the neighborhood come whole from one of them, with no temporary left.
TEST_F(LotSave, TwoProcessesSavingAtOnceTakeTurns) {
    const fs::path fixture = writeHood(dir_.path() / "fixture");
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        const fs::path hood = dir_.path() / ("trial" + std::to_string(trial)) / "N001";
        test::copyFolder(fixture, hood);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> savers;
        for (const int16_t funds : {1111, 2222}) {
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(gate[1]);
                char byte = 0;
                (void)!::read(gate[0], &byte, 1);
                lot_.vm->globals[global::FundsLow] = funds;
                const SaveResult result = save(hood);
                if (!result.ok) std::fprintf(stderr, "saver %d: %s\n", funds, result.error.c_str());
                ::_exit(result.ok ? 0 : 1);
            }
            savers.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t pid : savers) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        DbpfPackage written(lotOf(hood));
        const uint32_t funds = readLotObjectStates(written).householdFunds;
        EXPECT_TRUE(funds == 11111 || funds == 12222) << funds;
        EXPECT_NO_THROW(hood::loadNeighborhoodPackage(hood / "N001_Neighborhood.package", true));
        EXPECT_TRUE(savingFiles(hood).empty());
    }
}

// While one process saves a neighborhood, another that tries fails once its wait is over
// and changes nothing; the first then finishes, its files whole and as a save alone writes
// them.
TEST_F(LotSave, ASecondProcessCannotSaveWhileOneIsSaving) {
    const fs::path hood = writeHood(dir_.path());
    const fs::path alone = dir_.path() / "alone" / "N001";
    test::copyFolder(hood, alone);
    ASSERT_TRUE(save(alone).ok);
    const test::FolderSnapshot expected = test::snapshotFolder(alone);

    std::fflush(nullptr);
    const pid_t first = ::fork();
    if (first == 0) {
        file_faults::arm(1, file_faults::Fault::stop);  // its first write, the lock held
        ::_exit(save(hood).ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(status));
    const test::FolderSnapshot during = test::snapshotFolder(hood);
    setSaveLockWaitForTesting(std::chrono::milliseconds(200));
    const SaveResult second = save(hood);
    setSaveLockWaitForTesting(kSaveLockWait);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.error, "neighborhood N001 is being saved by another process");
    EXPECT_TRUE(second.lines.empty());
    EXPECT_EQ(test::snapshotFolder(hood), during);

    ::kill(first, SIGCONT);
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(test::snapshotFolder(hood) == expected);
    EXPECT_TRUE(savingFiles(hood).empty());
}

// Kills at random instants of a real save: every file is old or new, and a save after the
// kill goes through.
TEST_F(LotSave, AKillAtAnyInstantLeavesEachFileOldOrNew) {
    const fs::path fixture = writeHood(dir_.path() / "fixture");
    const test::FolderSnapshot before = test::snapshotFolder(fixture);
    const fs::path clean = dir_.path() / "clean" / "N001";
    test::copyFolder(fixture, clean);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(save(clean).ok);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const test::FolderSnapshot after = test::snapshotFolder(clean);

    std::mt19937 random(27);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const fs::path folder = dir_.path() / ("kill" + std::to_string(trial)) / "N001";
        test::copyFolder(fixture, folder);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        std::fflush(nullptr);
        const pid_t saver = ::fork();
        if (saver == 0) {
            ::close(started[0]);
            (void)!::write(started[1], "s", 1);
            save(folder);
            ::_exit(0);
        }
        ::close(started[1]);
        char byte = 0;
        (void)!::read(started[0], &byte, 1);
        ::close(started[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (took.count() * 3 / 2 + 1)));
        ::kill(saver, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);

        const std::vector<std::string> torn = test::tornFiles(before, after, test::snapshotFolder(folder), true);
        EXPECT_TRUE(torn.empty()) << torn.front();
        const SaveResult again = save(folder);
        EXPECT_TRUE(again.ok) << again.error;
        fs::remove_all(folder.parent_path());
    }
}

// A save that cannot write says which file and why: a full disk, a read-only folder and a
// folder in the way each give their own reason.
TEST_F(LotSave, AFailedSaveNamesTheFileAndTheReason) {
    {
        const fs::path hood = writeHood(dir_.path() / "full");
        const test::FileSizeLimit full(1024);
        const SaveResult result = save(hood);
        EXPECT_NE(result.error.find("N001_Lot1.package"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("File too large"), std::string::npos) << result.error;
    }
    {
        const fs::path hood = writeHood(dir_.path() / "in-the-way");
        putCharacter("N001_User00003.package", 0x7003);
        fs::create_directories(hood / "Characters" / "N001_User00003.package" / "child");
        const SaveResult result = save(hood);
        EXPECT_NE(result.error.find("N001_User00003.package"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("Is a directory"), std::string::npos) << result.error;
    }
    {
        // As root the modes would not stop the write: the save runs under another user.
        const fs::path hood = writeHood(dir_.path() / "read-only");
        fs::permissions(hood, fs::perms::all);
        fs::permissions(hood / "Lots", fs::perms(0555));
        const fs::path said = dir_.path() / "said" / "error.txt";
        fs::create_directories(said.parent_path());
        fs::permissions(said.parent_path(), fs::perms::all);
        EXPECT_EQ(test::runInChild([&] {
                      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) throw std::runtime_error("setuid");
                      std::ofstream(said) << save(hood).error;
                  }),
                  0);
        fs::permissions(hood / "Lots", fs::perms(0755));
        std::ifstream in(said);
        const std::string error(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(error.find("N001_Lot1.package"), std::string::npos) << error;
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    }
}

TEST_F(LotSave, EveryFaultLeavesEachFileOldOrNew) {
    test::expectEveryFaultLeavesFilesOldOrNew(
        writeHood(dir_.path() / "fixture"), dir_.path(), [this](const fs::path& folder) { return save(folder).ok; },
        true);
}

// The characters, the neighborhood and the lot are one change: the next holder of the
// neighborhood's lock finds all of them saved or none.
TEST_F(LotSave, ASaveFailedOrKilledAtAnyStepIsMadeWholeOrNotAtAll) {
    test::expectEveryFaultLeavesChangeWhole(
        writeHood(dir_.path() / "fixture"), dir_.path() / "whole", [this](const fs::path& folder) { return save(folder).ok; },
        [](const fs::path& folder) { hood::NeighborhoodLock::acquire(folder); });
}

}  // namespace
}  // namespace qvt::vm::testing
