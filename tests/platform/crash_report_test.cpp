/*
 * Checks the crash report by crashing child processes on purpose and reading the file they leave
 * behind. Environment variables, the current folder and the page to fault on are prepared before
 * the death test, so that the child inherits them. The parent then reads the report, where the
 * signal comes first and one numbered line per stack frame follows.
 */
#include "platform/crash_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "platform/environment.h"
#include "tests/support/temp_dir.h"

namespace qvt::platform {
namespace {

std::vector<std::string> reportLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Volatile, so that the compiler keeps the write that must fault.
volatile char* guardPage = nullptr;
int faultAt(int depth);
// Called through a pointer, so that the recursion stays real frames.
int (*volatile recurse)(int) = faultAt;

// Recurses `depth` frames before writing to a page that refuses writes.
[[gnu::noinline]] int faultAt(int depth) {
    // Adding 1 after the call leaves work for the return, so the call cannot become a jump that
    // reuses the frame.
    if (depth > 0) return recurse(depth - 1) + 1;
    *guardPage = 1;
    return 0;
}

char* mapGuardPage() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null, so it is turned into null for the
    // caller's check.
    return page == MAP_FAILED ? nullptr : static_cast<char*>(page);
}

TEST(CrashReport, AFaultWritesTheReportAndKillsByTheSignal) {
    test::TempDir state;
    env::ScopedOverride home("XDG_STATE_HOME", state.path().string());
    char* page = mapGuardPage();
    ASSERT_NE(page, nullptr);
    // Printed through a stream as a pointer, to get the text form expected in the report.
    std::ostringstream address;
    address << static_cast<void*>(page);

    EXPECT_EXIT(
        {
            installCrashReport();
            guardPage = page;
            faultAt(100);
        },
        testing::KilledBySignal(SIGSEGV), "");

    const std::vector<std::string> lines = reportLines(state / "quolvet/crash.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "signal " + std::to_string(SIGSEGV) + " at " + address.str());
    // A hundred frames deep: the walk is cut at 48, numbered from 0.
    ASSERT_EQ(lines.size(), 1u + kMaxCrashFrames);
    // Searching backwards from position 0 makes this a prefix test; the blank after the number
    // keeps 1 from matching 10.
    for (int i = 0; i < kMaxCrashFrames; ++i) EXPECT_EQ(lines[1 + i].rfind(std::to_string(i) + " ", 0), 0u) << lines[1 + i];
}

TEST(CrashReport, AnAbortIsReportedWithoutAnAddressAndGoesToTheCurrentFolderWithoutAHome) {
    test::TempDir folder;
    env::ScopedOverride state("XDG_STATE_HOME", std::nullopt);
    env::ScopedOverride home("HOME", std::nullopt);
    // The current folder belongs to the whole process, so it is put back once the child has ended.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_EXIT(
        {
            EXPECT_EQ(installCrashReport(), "crash.txt");
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    std::filesystem::current_path(previous);

    const std::vector<std::string> lines = reportLines(folder / "crash.txt");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("signal " + std::to_string(SIGABRT) + " at ", 0), 0u) << lines[0];
    // The stack under an abort may be shorter than the limit, so only an upper bound holds here.
    EXPECT_LE(lines.size(), 1u + kMaxCrashFrames);
}

}  // namespace
}  // namespace qvt::platform
