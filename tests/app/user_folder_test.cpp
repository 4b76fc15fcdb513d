/*
 * Checks the user folder and the game settings kept in it, working on real files in a temporary
 * folder. Most tests fill a game tree and a user tree through one fixture, open the user folder on
 * them and then compare files, messages and thrown text exactly. Copies of neighborhoods are also
 * broken off by injected write faults and raced between forked processes, where pipes hold the
 * children back until the parent lets them go. The settings tests sit on top: values go from
 * Options.txt through the folder's typed getters into the settings and back by a save. Warnings,
 * write faults, environment variables and the current folder are state of the whole process, so
 * tests reset or restore them.
 */
#include "app/user_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/game_settings.h"
#include "platform/environment.h"
#include "platform/file_faults.h"
#include "platform/file_write.h"
#include "res/warn_once.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"
#include "tests/support/fault_steps.h"
#include "tests/support/files.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::fileText;

// The paths are built from dir, so dir has to stay the first member: members are initialized in
// the order they are declared. Neither game nor user exists on disk until a test writes into it or
// opens the folder.
struct Folders {
    test::TempDir dir;
    fs::path game = dir / "Dovemere";
    fs::path user = dir / "user";

    // Gives a new object each time, so a test that wants its options read writes them before it
    // calls this. A second call stands for a second start of the program on the same folder.
    UserFolder open() { return UserFolder(game, user); }
    void options(std::string_view text) { dir.write("user/Options.txt", text); }
    // A game neighborhood with its package and one lot.
    void gameNeighborhood(const std::string& name) {
        // The package repeats its folder's name, as in N001/N001_Neighborhood.package. The
        // contents "pkg" and "lot" are what later tests look for to tell a fresh copy from a
        // changed one.
        dir.write("Dovemere/DVData/Res/UserData/Neighborhoods/" + name + "/" + name + "_Neighborhood.package", "pkg");
        dir.write("Dovemere/DVData/Res/UserData/Neighborhoods/" + name + "/Lots/" + name + "_Lot1.package", "lot");
    }
};

TEST(UserFolder, TheDefaultRootFollowsTheDataHome) {
    {
        // The inner scope ends this override before the next one sets the same variable.
        env::ScopedOverride data("XDG_DATA_HOME", "/x/share");
        EXPECT_EQ(defaultUserRoot(), "/x/share/quolvet");
    }
    // With neither variable set, the root falls back to the current folder.
    env::ScopedOverride data("XDG_DATA_HOME", std::nullopt);
    env::ScopedOverride home("HOME", std::nullopt);
    EXPECT_EQ(defaultUserRoot(), "./quolvet");
}

TEST(UserFolder, OptionsFileLinesAndTheirRewrite) {
    Folders f;
    // Each line is a case. A line splits at its first equals sign and both sides are trimmed of
    // blanks, tabs and the carriage return, so "a\t=  x = y \r" gives key "a" with value "x = y".
    // Of the two lines for b the later wins. An indented # with an equals sign is an option whose
    // key begins with #.
    f.options(
        "# comment\n"
        "  # not a comment = 1\n"
        "no equals sign\n"
        "\n"
        "b = 1\n"
        "a\t=  x = y \r\n"
        "b=2\n"
        "Unknown.Key = kept\n");
    UserFolder folder = f.open();
    const std::map<std::string, std::string> expected = {
        {"# not a comment", "1"}, {"Unknown.Key", "kept"}, {"a", "x = y"}, {"b", "2"}};
    EXPECT_EQ(folder.options(), expected);
    // Opening the folder has already made this one; the test wrote only Options.txt.
    EXPECT_TRUE(fs::is_directory(f.user / "Neighborhoods"));

    folder.set("c", 0.8f);
    // The rewrite sorts by key and drops comments and lines that are no option, but keeps keys it
    // does not know. The key that begins with # gets a leading space, without which the line would
    // be read back as a comment.
    EXPECT_EQ(fileText(f.user / "Options.txt"),
              "# quolvet options\n"
              " # not a comment = 1\n"
              "Unknown.Key = kept\n"
              "a = x = y\n"
              "b = 2\n"
              "c = 0.8\n");
    EXPECT_EQ(UserFolder(f.game, f.user).options(), folder.options());
    EXPECT_FALSE(fs::exists(f.user / "Options.txt.saving"));
}

TEST(UserFolder, FlagsAndNumbers) {
    // A warning is given once per process, so one already given by an earlier test would be
    // missing from the text compared below.
    resetReportOnceForTesting();
    Folders f;
    // The flags' true words are matched by case, so TRUE is false. An empty value is false as
    // well, even where the default is true: the default stands in for an absent key only.
    f.options("t1=1\nt2=true\nt3=on\nt4=yes\nf1=TRUE\nf2=0\nf3=\nn1=0.5x\nn2= 7 \nn3=abc\nn4=1e39\nn5=nan\nn6=inf\n");
    const UserFolder folder = f.open();
    for (const char* key : {"t1", "t2", "t3", "t4"}) EXPECT_TRUE(folder.getBool(key, false)) << key;
    for (const char* key : {"f1", "f2", "f3"}) EXPECT_FALSE(folder.getBool(key, true)) << key;
    EXPECT_TRUE(folder.getBool("absent", true));

    testing::internal::CaptureStderr();
    // Reading stops at the first character that is no part of the number, so "0.5x" is 0.5 and
    // gives no warning.
    EXPECT_EQ(folder.getFloat("n1", 9), 0.5f);
    EXPECT_EQ(folder.getFloat("n2", 9), 7.0f);
    EXPECT_EQ(folder.getFloat("absent", 9), 9.0f);
    // Values that are no finite float give the default: 1e39 is beyond a float's range of about
    // 3.4e38, and nan and inf are refused though stof itself can parse them. n3 is asked for twice
    // to show that its warning appears once.
    for (const char* key : {"n3", "n4", "n5", "n6", "n3"}) EXPECT_EQ(folder.getFloat(key, 9), 9.0f) << key;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quolvet: option (n3): invalid stof argument\n"
              "quolvet: option (n4): stof argument out of range\n"
              "quolvet: option (n5): invalid stof argument\n"
              "quolvet: option (n6): stof argument out of range\n");
}

TEST(UserFolder, NumbersAreWrittenInTheShortFloatForm) {
    // Six significant digits are kept, so 1234567 becomes 1.23457e+06 and loses its last digit.
    const std::pair<float, const char*> cases[] = {{1.0f, "1"}, {0.8f, "0.8"}, {1920.0f, "1920"}, {0.0f, "0"},
                                                   {1234567.0f, "1.23457e+06"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(optionNumberText(value), text);
}

TEST(UserFolder, AFailedWriteKeepsTheOldFile) {
    Folders f;
    f.options("a = 1\n");
    UserFolder folder = f.open();
    resetReportOnceForTesting();
    testing::internal::CaptureStderr();
    file_faults::arm(1, file_faults::Fault::fail);  // the temporary's write
    // A failed save does not throw: it is reported on stderr, and because the new text goes to a
    // temporary first, Options.txt still holds the old value.
    folder.set("a", std::string("2"));
    file_faults::disarm();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileText(f.user / "Options.txt"), "a = 1\n");
    EXPECT_NE(err.find("quolvet: options ("), std::string::npos) << err;
}

// Options.txt is read only when it is a regular file of at most 1 MiB: a link to a device,
// a FIFO, a folder or a larger file gives the defaults and one warning. Each runs in a
// child that an alarm ends, so that a read that blocks fails the test instead of holding it.
TEST(UserFolder, AnOptionsFileThatIsNoSmallRegularFileGivesTheDefaults) {
    // put makes the entry at the path of Options.txt, and reason is the middle of the expected
    // warning. The large file is 6 + 1048576 bytes, just over the limit, and starts with a valid
    // option, so reading even a part of it would show up as an option.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> put;
        std::string reason;
    } const cases[] = {
        {"link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "not a regular file"},
        {"FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "not a regular file"},
        {"folder", [](const fs::path& at) { fs::create_directory(at); }, "not a regular file"},
        {"larger than 1 MiB", [](const fs::path& at) { std::ofstream(at) << "a = 1\n" << std::string(1 << 20, '#'); },
         "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        // The entries are made directly and not through options(), so their parent folder has to
        // exist first.
        fs::create_directories(f.user);
        c.put(f.user / "Options.txt");
        const fs::path said = f.dir / "stderr.txt";
        // The child's stderr goes to a file, because the warning is written in another process and
        // the parent can compare it only after the child has ended. A throw in the body makes the
        // child's result other than 0.
        EXPECT_EQ(test::runInChild([&] {
                      ::alarm(20);
                      const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                      if (err < 0 || ::dup2(err, 2) < 0) throw std::runtime_error("stderr");
                      if (!f.open().options().empty()) throw std::runtime_error("options read");
                  }),
                  0);
        EXPECT_EQ(fileText(said),
                  "quolvet: " + (f.user / "Options.txt").string() + ": " + c.reason + "; the default options are used\n");
    }
}

TEST(UserFolder, AUserRootInsideTheGameRootIsRefusedBeforeAnythingIsCreated) {
    Folders f;
    fs::create_directories(f.game);
    struct Case {
        fs::path user;
        bool inside;
    };
    // Paths are compared by whole components after ".." is resolved: x/../y is inside although x
    // does not exist, while the game folder's own ".." is its parent and so outside.
    const Case cases[] = {
        {f.game, true},
        {f.game / "DVData/user", true},
        {f.game / "x/../y", true},
        {f.dir / "Dovemere/", true},
        {f.dir / "Dovemere2", false},  // a sibling whose name begins with the game's
        {f.dir / "user", false},
        {f.game / "..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInsideFolder(c.user, f.game), c.inside) << c.user;
        // Only the roots inside the game's folder are opened, since only those have a refusal to
        // check.
        if (!c.inside) continue;
        EXPECT_EQ(test::errorText<std::runtime_error>([&] { UserFolder(f.game, c.user); }),
                  "the user folder " + c.user.string() + " is inside the game's data");
        // The refusal has to come before the constructor makes its Neighborhoods folder, or the
        // game's data would already have been changed.
        EXPECT_FALSE(fs::exists(c.user / "Neighborhoods")) << c.user;
    }
    // Links are followed: a user root that links into the game's folder is inside it, and so
    // is one whose Neighborhoods does, or one inside a link to the game's folder.
    fs::create_directories(f.game / "DVData/Res/UserData/Neighborhoods");
    fs::create_directory_symlink(f.game / "DVData", f.dir / "into-game");
    fs::create_directory_symlink(f.game, f.dir / "game-link");
    fs::create_directories(f.dir / "linked-hoods");
    fs::create_directory_symlink(f.game / "DVData/Res/UserData/Neighborhoods", f.dir / "linked-hoods/Neighborhoods");
    EXPECT_TRUE(isInsideFolder(f.dir / "into-game/user", f.game));
    EXPECT_TRUE(isInsideFolder(f.game / "user", f.dir / "game-link"));
    // Each pair is the root given and the folder the message names. The root linked-hoods is
    // itself outside the game, so the message names its Neighborhoods link, which is what leads
    // in.
    const std::pair<fs::path, fs::path> refused[] = {{f.dir / "into-game", f.dir / "into-game"},
                                                     {f.dir / "linked-hoods", f.dir / "linked-hoods/Neighborhoods"}};
    for (const auto& [root, named] : refused) {
        const fs::path user = root;
        EXPECT_EQ(test::errorText<std::runtime_error>([&] { UserFolder(f.game, user); }),
                  "the user folder " + named.string() + " is inside the game's data");
    }
    EXPECT_TRUE(fs::is_empty(f.game / "DVData/Res/UserData/Neighborhoods"));

    // Relative roots count from the current folder.
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process and is put back below. The checks between
    // are EXPECTs, which go on after a failure, so the restore is still reached.
    fs::current_path(f.game);
    EXPECT_TRUE(isInsideFolder("sub", f.game));
    EXPECT_FALSE(isInsideFolder("../user", f.game));
    fs::current_path(previous);
}

TEST(UserFolder, GameNeighborhoodsAreListedByNameWithTheTutorialLast) {
    Folders f;
    for (const char* name : {"N003", "Tutorial", "N001", "A"}) f.gameNeighborhood(name);
    // A folder without its neighborhood package does not count as a neighborhood, so N009 is left
    // out of the list.
    f.dir.write("Dovemere/DVData/Res/UserData/Neighborhoods/N009/readme.txt", "no package");
    const UserFolder folder = f.open();
    EXPECT_EQ(folder.gameNeighborhoodNames(), (std::vector<std::string>{"A", "N001", "N003", "Tutorial"}));
    // With a trailing slash the path's last component is empty, yet the name N001 must still be
    // found to build the package's name.
    EXPECT_TRUE(hasNeighborhoodPackage(f.game / "DVData/Res/UserData/Neighborhoods/N001/"));
    EXPECT_FALSE(hasNeighborhoodPackage(f.game / "DVData/Res/UserData/Neighborhoods/N009"));
    // A game root that does not exist gives an empty list and no error.
    EXPECT_TRUE(Folders().open().gameNeighborhoodNames().empty());
}

TEST(UserFolder, ANeighborhoodIsCopiedOnceThroughATemporary) {
    Folders f;
    f.gameNeighborhood("N001");
    const UserFolder folder = f.open();
    const fs::path target = f.user / "Neighborhoods/N001";
    // Until the user has a copy, the game's own folder is the answer; after the copy below, the
    // same call gives the user's.
    EXPECT_EQ(folder.neighborhoodFolder("N001"), f.game / "DVData/Res/UserData/Neighborhoods/N001");
    // A killed copy's folder goes; one of the user's that only looks like a copy's stays.
    f.dir.write("user/Neighborhoods/N001.0123456789abcdef.copying/Lots/x", "left by a killed copy");
    // A copy's temporary has sixteen hex digits between the name and ".copying". This folder has
    // none, so the clean-up must not take it for one.
    f.dir.write("user/Neighborhoods/N001.copying/mine.txt", "the user's");

    testing::internal::CaptureStdout();
    EXPECT_EQ(folder.ensureUserNeighborhood("N001"), target);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: copied neighborhood N001 to " + target.string() + "\n");
    EXPECT_EQ(fileText(target / "Lots/N001_Lot1.package"), "lot");
    EXPECT_TRUE(leftoverTemporaries(target, ".copying").empty());
    EXPECT_EQ(fileText(f.user / "Neighborhoods/N001.copying/mine.txt"), "the user's");
    EXPECT_TRUE(folder.hasUserNeighborhood("N001"));
    EXPECT_EQ(folder.neighborhoodFolder("N001"), target);

    // A lot that the game does not have shows whether the second call copies again: it must find
    // the copy there, print nothing and leave this file alone.
    f.dir.write("user/Neighborhoods/N001/Lots/N001_Lot2.package", "the user's own");
    testing::internal::CaptureStdout();
    EXPECT_EQ(folder.ensureUserNeighborhood("N001"), target);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(fs::exists(target / "Lots/N001_Lot2.package"));
}

// Two programs started at once on a fresh user folder: one copies the neighborhood, the
// other waits for it and uses that copy; both start, and the copy is whole. Repeated, for a
// race to show.
TEST(UserFolder, TwoProgramsStartedAtOnceShareOneCopy) {
    Folders f;
    f.gameNeighborhood("N001");
    // Forty more files make the copy take longer, so that the two programs are more likely to
    // overlap.
    for (int i = 0; i < 40; ++i) {
        f.dir.write("Dovemere/DVData/Res/UserData/Neighborhoods/N001/Characters/N001_User" + std::to_string(i) +
                        ".package",
                    std::string(4096, 'c'));
    }
    const test::FolderSnapshot game = test::snapshotFolder(f.game / "DVData/Res/UserData/Neighborhoods/N001");
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        // Each trial gets its own user folder, so both programs always start without a copy.
        const fs::path user = f.dir / ("user" + std::to_string(trial));
        // Both children block reading this pipe. Nothing is ever written to it: when the parent
        // closes its ends, both reads see the end of the file and the children start together.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> programs;
        for (int program = 0; program < 2; ++program) {
            // Text still buffered at the fork would otherwise be printed by the parent and by the
            // child.
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            // The child must close its write end, or its own open end would keep the read below
            // from ever finishing. It leaves by _exit on each path, so that it neither runs the
            // rest of the tests nor destroys the parent's temporary folder.
            if (pid == 0) {
                ::close(gate[1]);
                const fs::path out = f.dir / ("out" + std::to_string(program) + ".txt");
                const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(2);
                char byte = 0;
                (void)!::read(gate[0], &byte, 1);
                int code = 0;
                // An exception must not leave this block, as it would unwind into the test
                // framework's code inside the child. It becomes exit code 1, which the parent
                // checks.
                try {
                    UserFolder(f.game, user).ensureUserNeighborhood("N001");
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "program %d: %s\n", program, error.what());
                    code = 1;
                }
                // _exit does not flush stdio, so without this the "copied" line that the parent
                // counts could be lost.
                std::fflush(nullptr);
                ::_exit(code);
            }
            programs.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t pid : programs) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        int copied = 0;
        for (int program = 0; program < 2; ++program)
            copied += fileText(f.dir / ("out" + std::to_string(program) + ".txt")).starts_with("quolvet: copied") ? 1 : 0;
        // Exactly one program reports a copy: 0 would mean that nobody made it, 2 that the second
        // did not use the first one's.
        EXPECT_EQ(copied, 1);
        EXPECT_TRUE(test::snapshotFolder(user / "Neighborhoods/N001") == game);
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(user / "Neighborhoods"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // The lock file stays after the copy, but no temporary does.
        EXPECT_EQ(names, (std::vector<std::string>{"N001", "N001.lock"}));
    }
}

// The tutorial's fresh copy replaces the user's played one whole: a start failed or killed at
// any step leaves the played copy or the fresh one, and the next start removes what the
// killed copy left.
TEST(UserFolder, ATutorialStartKilledAtAnyStepLeavesThePlayedCopyOrAFreshOne) {
    Folders f;
    f.gameNeighborhood("Tutorial");
    f.open().ensureUserNeighborhood("Tutorial");
    // The game's lot holds "lot", so the text "played" tells the user's copy from a fresh one.
    f.dir.write("user/Neighborhoods/Tutorial/Lots/Tutorial_Lot1.package", "played");
    // The first function is the change that is broken off at each step, the second the next start,
    // which has to clear up after it.
    test::expectEveryFaultLeavesChangeWhole(
        f.user, f.dir / "work",
        [&](const fs::path& user) {
            UserFolder(f.game, user).replaceUserNeighborhood("Tutorial");
            return true;
        },
        [&](const fs::path& user) { UserFolder(f.game, user).ensureUserNeighborhood("Tutorial"); });

    // Killed between its two renames: no copy at the name, the played one and the fresh one
    // both aside.
    const fs::path target = f.user / "Neighborhoods/Tutorial";
    // The new temporary folder is empty, and a rename may put a folder in the place of an empty
    // one.
    fs::rename(target, createTemporaryFolder(target, ".copying"));
    f.dir.write("user/Neighborhoods/Tutorial.0123456789abcdef.copying/Tutorial_Neighborhood.package", "fresh");
    EXPECT_EQ(f.open().ensureUserNeighborhood("Tutorial"), target);
    // The text "lot" can only come from the game: the played copy says "played" and the fresh one
    // set aside has no lot. The next start thus copies anew and removes both.
    EXPECT_EQ(fileText(target / "Lots/Tutorial_Lot1.package"), "lot");
    EXPECT_TRUE(leftoverTemporaries(target, ".copying").empty());
}

// The mode bits, as a number so that a failure shows them.
unsigned modeOf(const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask); }

// Every folder and file under root, with the write bits dropped or given back.
void setWritable(const fs::path& root, bool writable) {
    const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto apply = [&](const fs::path& path) {
        fs::permissions(path, write, writable ? fs::perm_options::add : fs::perm_options::remove);
    };
    // The paths are gathered before any mode changes, as a folder that changes during the walk
    // could end it early. The walk gives a folder before its contents, so the reversed list has
    // the contents first.
    std::vector<fs::path> paths = {root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
    // Folders last when dropping, first when giving back: their entries must stay reachable.
    if (!writable) std::reverse(paths.begin(), paths.end());
    for (const fs::path& path : paths) apply(path);
}

// The game's folder is read-only, as an installed game's often is: the player's copy is
// the player's own to save into. Root ignores the bits, so they are checked as modes too.
TEST(UserFolder, TheCopyOfAReadOnlyNeighborhoodIsWritable) {
    Folders f;
    f.gameNeighborhood("N001");
    const fs::path source = f.game / "DVData/Res/UserData/Neighborhoods/N001";
    const UserFolder folder = f.open();
    // What this process makes under its umask, cut to the modes a copy gets.
    fs::create_directory(f.dir / "fresh");
    std::ofstream(f.dir / "fresh.txt") << "";
    // Under a umask of 022 this gives 0755 for folders and 0644 for files; a umask of 002 gives
    // the same, because the mask takes the group's write bit away.
    const unsigned folderMode = modeOf(f.dir / "fresh") & 0755;
    const unsigned fileMode = modeOf(f.dir / "fresh.txt") & 0644;
    // If the umask took the owner's write bit, the modes compared below would say nothing about a
    // writable copy.
    ASSERT_NE(fileMode & 0200, 0u);

    setWritable(source, false);
    testing::internal::CaptureStdout();
    const fs::path target = folder.ensureUserNeighborhood("N001");
    testing::internal::GetCapturedStdout();
    // The bits are given back before the checks, so the temporary folder can be removed whatever
    // they find.
    setWritable(source, true);

    EXPECT_EQ(modeOf(target), folderMode);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(modeOf(entry.path()), entry.is_directory() ? folderMode : fileMode) << entry.path();
    }
    // One package and one lot: the count shows that the loop above really met the files.
    EXPECT_EQ(files, 2u);

    const std::string saved = "saved lot";
    // Replacing a file needs write access to its folder as well as to the file, so this tries both
    // on the copy.
    replaceFileAtomically(target / "Lots/N001_Lot1.package",
                          std::span(reinterpret_cast<const uint8_t*>(saved.data()), saved.size()));
    EXPECT_EQ(fileText(target / "Lots/N001_Lot1.package"), saved);
    EXPECT_EQ(fileText(source / "Lots/N001_Lot1.package"), "lot");
}

// A copy broken off half way leaves no temporary and no target, names what it was
// copying, and the next copy starts afresh.
TEST(UserFolder, ACopyThatFailsHalfWayLeavesNothingBehind) {
    Folders f;
    f.gameNeighborhood("N001");
    const UserFolder folder = f.open();
    // Each file copied is one write and one sync: the third operation is the second file's.
    file_faults::arm(3, file_faults::Fault::fail);
    const std::string error = test::errorText<fs::filesystem_error>([&] { folder.ensureUserNeighborhood("N001"); });
    file_faults::disarm();
    EXPECT_NE(error.find("copy: "), std::string::npos) << error;
    EXPECT_NE(error.find((f.game / "DVData/Res/UserData/Neighborhoods/N001").string()), std::string::npos) << error;
    EXPECT_TRUE(leftoverTemporaries(f.user / "Neighborhoods/N001", ".copying").empty());
    EXPECT_FALSE(fs::exists(f.user / "Neighborhoods/N001"));

    // The fault is disarmed, and the same object must now succeed. Both files are checked because
    // the order of a folder's entries is not fixed, so either could have been the one that failed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(folder.ensureUserNeighborhood("N001"), f.user / "Neighborhoods/N001");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fileText(f.user / "Neighborhoods/N001/N001_Neighborhood.package"), "pkg");
    EXPECT_EQ(fileText(f.user / "Neighborhoods/N001/Lots/N001_Lot1.package"), "lot");
}

TEST(UserFolder, ACopyWithoutItsPackageIsKeptAside) {
    Folders f;
    f.gameNeighborhood("N001");
    const UserFolder folder = f.open();
    // This folder has a lot but no neighborhood package, so it is not taken for a copy. Its saved
    // lot must not be lost either, so the folder is renamed before the game's is copied.
    f.dir.write("user/Neighborhoods/N001/Lots/N001_Lot1.package", "saved lot");
    // The name N001.old is taken, so the folder set aside has to become N001.old2.
    f.dir.write("user/Neighborhoods/N001.old/x", "an earlier one");
    testing::internal::CaptureStdout();
    folder.ensureUserNeighborhood("N001");
    const std::string out = testing::internal::GetCapturedStdout();
    const fs::path aside = f.user / "Neighborhoods/N001.old2";
    EXPECT_EQ(fileText(aside / "Lots/N001_Lot1.package"), "saved lot");
    EXPECT_EQ(fileText(f.user / "Neighborhoods/N001.old/x"), "an earlier one");
    EXPECT_EQ(fileText(f.user / "Neighborhoods/N001/Lots/N001_Lot1.package"), "lot");
    EXPECT_NE(out.find("kept it as " + aside.string()), std::string::npos) << out;
}

TEST(UserFolder, NeighborhoodNamesAndMissingNeighborhoods) {
    Folders f;
    const UserFolder folder = f.open();
    // Each of these would name something other than a single folder directly inside Neighborhoods,
    // so they are refused before any path is used.
    for (const char* name : {"", "a/b", "a\\b", ".", ".."}) {
        EXPECT_EQ(test::errorText<std::runtime_error>([&] { folder.ensureUserNeighborhood(name); }),
                  std::string("bad neighborhood name \"") + name + "\"");
    }
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { folder.ensureUserNeighborhood("N002"); }),
              "no neighborhood \"N002\" in " + (f.game / "DVData/Res/UserData/Neighborhoods").string());
}

TEST(GameSettings, DefaultsWithoutAnOptionsFile) {
    Folders f;
    const GameSettings settings = readGameSettings(f.open());
    EXPECT_EQ(settings.volume, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(settings.mute, (std::array<bool, 4>{}));
    EXPECT_TRUE(settings.edgeScrolling);
    EXPECT_TRUE(settings.reflection);
    // The Reflection level comes from the reflection flag: 2 when it is on, as here by default,
    // and 1 when it is off.
    EXPECT_EQ(settings.options, (std::map<std::string, int>{{"Reflection", 2}}));
    EXPECT_EQ(settings.screenWidth, 0);
    EXPECT_EQ(settings.refreshRate, 0);
}

TEST(GameSettings, StoredValuesAreClampedTruncatedAndCheckedBeforeConversion) {
    resetReportOnceForTesting();
    Folders f;
    // The arrays hold voice, sfx, music and ambience in that order. Volumes are clamped to 0 to 1,
    // so 1.7 becomes 1 and -2 becomes 0, while nan gives the default 1. TRUE is not one of the
    // true words, so music is not muted.
    f.options(
        "volume.music = 1.7\nvolume.voice = -2\nvolume.sfx = nan\nvolume.ambience = 0.25\n"
        "mute.music = TRUE\nmute.sfx = yes\nreflection = 0\nedgeScrolling = off\n"
        "option.Shadows = 0.5\noption.LightingQuality = 2.9\noption.Reflection = 3\noption.EffectsQuality = 1e30\n"
        "option.ObjectDetail = inf\nscreenWidth = -5\nscreenHeight = 1280.9\nrefreshRate = 1e30\n");
    testing::internal::CaptureStderr();
    const GameSettings s = readGameSettings(f.open());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.volume, (std::array<float, 4>{0.0f, 1.0f, 1.0f, 0.25f}));
    EXPECT_EQ(s.mute, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_FALSE(s.reflection);
    EXPECT_FALSE(s.edgeScrolling);
    // 2147483520 is the largest float below 2^31; 1e30 is brought down to it first, since
    // converting a float beyond int's range is undefined. Shadows truncates from 0.5 to 0 and is
    // left out, as is ObjectDetail, whose inf is no usable number. Reflection is 1 from the flag,
    // whatever option.Reflection says.
    EXPECT_EQ(s.options, (std::map<std::string, int>{
                             {"EffectsQuality", 2147483520}, {"LightingQuality", 2}, {"Reflection", 1}}));
    EXPECT_EQ(s.screenWidth, 0);
    EXPECT_EQ(s.screenHeight, 1280);
    EXPECT_EQ(s.refreshRate, 2147483520);
}

TEST(GameSettings, ShadowLevelsSetTheGraphicsSwitches) {
    struct Case {
        std::optional<int> shadows;
        bool lightMap, actor;
    };
    // Level 1 turns both kinds of shadow off, 2 keeps only the light map's and 3 has both; no
    // level at all acts as 3. The switches are shared by the whole process, and the last case
    // leaves both on.
    const Case cases[] = {{std::nullopt, true, true}, {1, false, false}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        GameSettings settings;
        if (c.shadows) settings.options["Shadows"] = *c.shadows;
        settings.applyGraphics();
        EXPECT_EQ(graphicsSwitches().lightMapShadows, c.lightMap);
        EXPECT_EQ(graphicsSwitches().actorShadows, c.actor);
    }
}

TEST(GameSettings, SavingWritesTheChangedSettingsAndKeepsTheOtherKeys) {
    Folders f;
    f.options("screenWidth = 800\nscreenHeight = 600\nother = x\n");
    UserFolder folder = f.open();
    GameSettings s = readGameSettings(folder);
    s.volume[2] = 0.8f;
    s.mute[3] = true;
    // A size of 0 means that none is set, so the save writes neither, and the file keeps its 800
    // and 600.
    s.screenWidth = 0;
    s.screenHeight = 0;
    s.refreshRate = 60;
    s.options["Shadows"] = 2;
    s.saveTo(folder);
    // Only what differs from the stored or default value is written: the three other volumes and
    // the reflection flag get no line.
    EXPECT_EQ(fileText(f.user / "Options.txt"),
              "# quolvet options\n"
              "mute.ambience = 1\n"
              "option.Shadows = 2\n"
              "other = x\n"
              "refreshRate = 60\n"
              "screenHeight = 600\nscreenWidth = 800\n"
              "volume.music = 0.8\n");
    const GameSettings back = readGameSettings(UserFolder(f.game, f.user));
    EXPECT_EQ(back.volume, s.volume);
    EXPECT_EQ(back.options, s.options);
    // The size read back is the file's, not the 0 that was in the saved settings.
    EXPECT_EQ(back.screenWidth, 800);
}

// Programs on one user folder, all opened before any changes an option, each change their
// own channel's volume again and again: Options.txt ends with every program's last value,
// as each program's save writes its change into the file as the others left it.
TEST(GameSettings, ProgramsChangingDifferentOptionsKeepEachOthersChanges) {
    Folders f;
    fs::create_directories(f.user);
    constexpr int kSaves = 5;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Values left by the round before would satisfy the final check even if this round lost a
        // change.
        fs::remove(f.user / "Options.txt");
        // Over ready each child tells that it has opened the folder; gate holds them all until the
        // parent closes it.
        int ready[2], gate[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> programs;
        for (int channel = 0; channel < kAudioChannels; ++channel) {
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(ready[0]);
                ::close(gate[1]);
                // Opened before any child saves, so each child's options in memory lack the
                // others' changes. A save that wrote only what it has in memory would wipe those
                // out.
                UserFolder folder = f.open();
                GameSettings settings = readGameSettings(folder);
                (void)!::write(ready[1], "r", 1);
                char byte = 0;
                (void)!::read(gate[0], &byte, 1);
                for (int save = 1; save <= kSaves; ++save) {
                    // The values go from 0.01 to 0.05, so each channel must end at 0.05.
                    settings.volume[channel] = static_cast<float>(save) / 100;
                    settings.saveTo(folder);
                }
                ::_exit(0);
            }
            programs.push_back(pid);
        }
        ::close(ready[1]);
        ::close(gate[0]);
        // Takes one byte for each child, so the gate opens only after all of them have read the
        // settings.
        for (int n = 0; n < kAudioChannels; ++n) {
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        }
        ::close(ready[0]);
        ::close(gate[1]);
        for (const pid_t pid : programs) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const GameSettings back = readGameSettings(f.open());
        for (int channel = 0; channel < kAudioChannels; ++channel)
            EXPECT_EQ(back.volume[channel], static_cast<float>(kSaves) / 100) << fileText(f.user / "Options.txt");
    }
}

}  // namespace
}  // namespace qvt
