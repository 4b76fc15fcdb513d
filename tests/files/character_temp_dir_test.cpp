/*
 * Exercises the temporary folder a process keeps for character files, named by a prefix and the
 * process id under TMPDIR. The tests cover the sweep of folders left by ended processes, the
 * single creation within one process and the removal at exit. They need real process ids and a
 * real environment, so the fixture saves and restores TMPDIR, and a child process is used where a
 * process has to end.
 */
#include "files/character_temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

std::string named(const std::string& rest) { return std::string(kCharacterTempPrefix) + rest; }

// The id of a process that has ended.
int32_t deadProcessId() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output the child inherited from the test process.
    if (child == 0) ::_exit(0);
    // Until waitpid has collected it, an ended child still holds its id as a zombie and could pass
    // for a running process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<int32_t>(child);
}

// The standard library reads TMPDIR from the real environment; the fixture puts it back.
class CharacterTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The value stays unset when TMPDIR was absent, so TearDown can tell that from an empty
        // value and remove the variable again.
        if (const char* value = std::getenv("TMPDIR")) saved_ = value;
    }
    void TearDown() override {
        if (saved_) ::setenv("TMPDIR", saved_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    void useTemp(const test::TempDir& temp) { ::setenv("TMPDIR", temp.path().c_str(), 1); }

private:
    std::optional<std::string> saved_;
};

TEST_F(CharacterTempDir, StaleFoldersOfEndedProcessesGo) {
    test::TempDir temp;
    const std::string dead = std::to_string(deadProcessId());
    const std::string own = std::to_string(currentProcessId());
    // One folder qualifies, the one with the dead id. The rest have no number, a trailing letter,
    // this process's own id, a number too large for 32 bits or another prefix. The inner folder
    // makes the removal recursive.
    for (const std::string& folder : {named(""), named("12a"), named(dead), named(own), named("99999999999"),
                                     std::string("other-") + dead})
        fs::create_directories(temp / folder / "inside");
    temp.write(named("13"), "a file, not a folder");

    removeStaleCharacterTempDirs(temp.path());
    EXPECT_FALSE(fs::exists(temp / named(dead)));
    // The entry for 13 stays because it is a plain file, whether or not a process 13 is running.
    for (const std::string& kept : {named(""), named("12a"), named(own), named("99999999999"), named("13"),
                                   std::string("other-") + dead})
        EXPECT_TRUE(fs::exists(temp / kept)) << kept;
    removeStaleCharacterTempDirs(temp / "missing");  // an unreadable folder yields nothing
}

TEST_F(CharacterTempDir, MadeOnceAfresh) {
    test::TempDir temp;
    useTemp(temp);
    const fs::path expected = temp / named(std::to_string(currentProcessId()));
    // What an earlier process of this id left, and a link someone put in its place.
    fs::create_directories(temp / "elsewhere");
    temp.write("elsewhere/theirs.package", "x");
    fs::create_directory_symlink(temp / "elsewhere", expected);

    // This call must be the one that makes the folder, since later calls in the process return the
    // same path even if TMPDIR has changed.
    const fs::path first = characterTempDir();
    EXPECT_EQ(first, expected);
    // symlink_status does not follow links, so this fails if the planted link was kept instead of
    // being replaced by a real folder.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(first)));
    EXPECT_TRUE(fs::is_empty(first));
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
    // Clearing the way must remove the link itself and leave the contents of its target alone.
    EXPECT_TRUE(fs::exists(temp / "elsewhere" / "theirs.package"));

    fs::create_directory(first / "NPCs");
    EXPECT_EQ(characterTempDir(), first);
    EXPECT_TRUE(fs::exists(first / "NPCs"));  // not made again
}

TEST_F(CharacterTempDir, RemovedAtExit) {
    test::TempDir temp;
    // Removal happens when a process ends, so a child makes the folder and the parent looks
    // afterwards. A failed expectation in the child would not reach the parent's results, hence
    // the exception and the status.
    const int status = test::runInChild(
        [&] {
            useTemp(temp);
            const fs::path folder = makeCharacterTempDir();
            if (!fs::is_directory(folder)) throw std::runtime_error("not made");
        },
        true);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
}  // namespace qvt
