/*
 * Runs short shell commands through runProcess and checks what comes back: both output streams,
 * exit code and signal.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/temp_dir.h"

namespace qvt::platform {
namespace {

TEST(Process, CollectsBothStreamsTheExitCodeAndTheEnvironment) {
    test::TempDir folder;
    ::setenv("QVT_TEST_GONE", "here", 1);
    // A nullopt value removes the variable for the child although the parent has it, so the shell
    // falls back to the word unset.
    const ProcessResult result = runProcess(
        {"/bin/sh", "-c", "echo \"$QVT_TEST_SET ${QVT_TEST_GONE:-unset}\"; pwd; echo oops >&2; exit 3"},
        {{"QVT_TEST_SET", "set"}, {"QVT_TEST_GONE", std::nullopt}}, folder.path());
    ::unsetenv("QVT_TEST_GONE");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.signal, 0);
    // The path is made canonical because pwd may print it with links resolved.
    EXPECT_EQ(result.out, "set unset\n" + std::filesystem::canonical(folder.path()).string() + "\n");
    EXPECT_EQ(result.err, "oops\n");
}

TEST(Process, ReportsTheSignalThatEndedTheChild) {
    const ProcessResult result = runProcess({"/bin/sh", "-c", "kill -TERM $$"});
    EXPECT_EQ(result.signal, SIGTERM);
}

TEST(Process, KnowsItsOwnExecutable) {
    // This name must follow the test program's name in the build.
    EXPECT_EQ(executablePath().filename(), "qvt_platform_tests");
}

}  // namespace
}  // namespace qvt::platform
