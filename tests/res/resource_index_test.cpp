/*
 * Builds resource indexes from small packages, written to a temporary folder or kept in memory,
 * and checks what a lookup by key or by name returns. The text stored in a resource usually names
 * its source, so comparing text shows which package answered for a key that several hold. Disk
 * tests share a fixture that writes files before the index scans the folder. The others pass
 * explicit paths and a file opener to the index, and some wrap that opener to record or hold back
 * the threads that call it.
 */
#include "res/resource_index.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/package_builder.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::PackageResource;

// Group in which findByName looks for a name without a "!", and for a name such as "#foo!global"
// that is taken whole.
constexpr uint32_t kNameGroup = 0x1C0532FA;

// With type and group defaulted and the high instance fixed at 0, two keys in these tests are
// duplicates exactly when their instance numbers match.
ResourceKey key(uint32_t instance, uint32_t type = type::BHAV, uint32_t group = 0x7FD46CD0) {
    return {type, group, instance, 0};
}

using test::textOf;

// A missing key becomes a text of its own, so presence and content can be checked in one string
// comparison. No resource may therefore hold the text "(none)".
std::string loaded(const ResourceIndex& index, const ResourceKey& k) {
    const auto bytes = index.load(k);
    return bytes ? textOf(*bytes) : "(none)";
}

// Undoes the setting on scope exit, even when a failed ASSERT returns early or a build throws. The
// destructor sets false instead of restoring the earlier value, so nested objects would end the
// outer one's effect too soon.
struct SerialOpening {
    SerialOpening() { index_internal::setForceSerialOpening(true); }
    ~SerialOpening() { index_internal::setForceSerialOpening(false); }
};

// Upper and lower case must give the same ids, since the lookup of "ABC" further down has to reach
// the resource stored under the hashes of "abc".
TEST(NameHashes, MatchTheKnownValues) {
    EXPECT_EQ(nameInstanceId("abc"), 0xFFBA1C7Bu);
    EXPECT_EQ(nameInstanceHighId("abc"), 0x9B73448Cu);
    EXPECT_EQ(nameInstanceId("ABC"), 0xFFBA1C7Bu);
    EXPECT_EQ(nameInstanceHighId("ABC"), 0x9B73448Cu);
    EXPECT_EQ(nameInstanceId(""), 0xFFB704CEu);
    EXPECT_EQ(nameInstanceHighId(""), 0xFFFFFFFFu);
}

// This order decides which package answers for a duplicate key, so a change here changes which
// resource is loaded.
TEST(PathOrder, ComparesComponentsByUtf16Units) {
    struct Case {
        std::string a, b;
        bool less;
    };
    // A plain byte comparison would fail several of these: '.' is 0x2E and '/' is 0x2F, so it
    // would put "a.b" before "a/b". The truncated "\xE2\x82" reads as two U+FFFD units, and 0xFFFD
    // is above 0x20AC, so it does not sort before the complete character.
    const Case cases[] = {
        {"a/b", "a/c", true},
        {"a", "a/b", true},         // ends earlier
        {"a/b", "a.b", true},       // separator where the other has a character
        {"a/c", "ab", true},
        {"B.package", "a.package", true},  // case-sensitive: 'B' < 'a'
        {"x/a.package", "x/a.package", false},
        // U+10000 is a surrogate pair (0xD800 ...) and sorts before U+FF5E, unlike in UTF-8.
        {"\xF0\x90\x80\x80", "\xEF\xBD\x9E", true},
        {"\xEF\xBD\x9E", "\xF0\x90\x80\x80", false},
        // Invalid bytes read as U+FFFD, one for each byte.
        {"\xFF", "\xEF\xBF\xBD", false},
        {"\xEF\xBF\xBD", "\xFF", false},
        {"\xF0\x90\x80\x80", "\xFF", true},
        {"\xC0\x80", "\xEF\xBF\xBD", false},  // overlong: two replacement characters
        {"\xEF\xBF\xBD", "\xC0\x80", true},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},  // an encoded surrogate is three bytes wrong
        {"\xE2\x82", "\xE2\x82\xAC", false},                               // truncated sequence
    };
    // A pair that is false in both directions ranks as equal: "\xFF" and an encoded U+FFFD are
    // different names with the same place in the order.
    for (const Case& c : cases)
        EXPECT_EQ(index_internal::pathLess(c.a, c.b), c.less) << c.a << " vs " << c.b;
}

// GoogleTest constructs a new fixture for each test, so files put by one test are not in the
// folder object of the next.
class IndexOnDisk : public ::testing::Test {
protected:
    // Keeps the resources in the order given, which a later check on entriesOfType relies on, and
    // returns the path of the package written.
    fs::path put(const fs::path& relative, const std::vector<std::pair<ResourceKey, std::string>>& resources) {
        std::vector<PackageResource> list;
        for (const auto& [k, text] : resources) list.push_back({k, test::bytesOf(text)});
        return test::writePackage(dir_ / relative, list);
    }
    // Writes raw bytes, so a test can plant a file that has a package's name but not its content.
    // The stream is a temporary that closes at the end of its statement, so the bytes are written
    // out before an index is built.
    void putFile(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << bytes;
    }
    const fs::path& root() const { return dir_.path(); }

private:
    test::TempDir dir_;
};

TEST_F(IndexOnDisk, FirstPathInOrderWinsAndShadowedEntriesAreListed) {
    put("b.package", {{key(1), "b1"}, {key(2), "b2"}});
    put("a.package", {{key(1), "a1"}});
    put("sub/x.package", {{key(7), "sub7"}});  // "sub" sorts before "sub.package"
    put("sub.package", {{key(7), "subpkg7"}, {key(3), "subpkg3"}});
    // The extension matches in upper case too, while the sort order stays case-sensitive: 'U'
    // comes before 'a', so this package is first.
    put("UPPER.PACKAGE", {{key(4), "upper"}});
    put("notes.txt", {{key(5), "txt"}});
    put("old.package.bak", {{key(5), "bak"}});

    const ResourceIndex index(root(), "English");
    EXPECT_EQ(index.locale(), "");  // no Locale folder
    // Seven files were written; the ".txt" and the ".package.bak" do not count, because the name
    // has to end in the package extension.
    EXPECT_EQ(index.packageCount(), 5u);
    EXPECT_EQ(loaded(index, key(1)), "a1");
    EXPECT_EQ(loaded(index, key(2)), "b2");
    EXPECT_EQ(loaded(index, key(7)), "sub7");
    EXPECT_EQ(loaded(index, key(3)), "subpkg3");
    EXPECT_EQ(loaded(index, key(4)), "upper");
    EXPECT_EQ(loaded(index, key(5)), "(none)");
    // The two are b1, hidden by a1, and subpkg7, hidden by sub7.
    EXPECT_EQ(index.shadowedCount(), 2u);

    std::vector<std::string> all;
    // Shadowed entries are listed as well, by package order and then by order within the package.
    // Reading through the reference gives that entry's own bytes, where a load by key would give
    // the winner's.
    for (const ResourceRef& ref : index.entriesOfType(type::BHAV)) all.push_back(textOf(index.readEntry(ref)));
    EXPECT_EQ(all, (std::vector<std::string>{"upper", "a1", "b1", "b2", "sub7", "subpkg7", "subpkg3"}));
    EXPECT_TRUE(index.entriesOfType(type::OBJD).empty());
}

TEST_F(IndexOnDisk, LocalizedPackagesWinAndOtherLocalesAreNotEntered) {
    put("A.package", {{key(1), "base1"}, {key(2), "base2"}});
    put("Locale/English/ui.package", {{key(1), "english1"}});
    put("Locale/English/deeper/more.package", {{key(3), "english3"}});
    put("Locale/loose.package", {{key(4), "loose4"}});
    put("Locale/German/ui.package", {{key(2), "german2"}, {key(5), "german5"}});
    // Opening this file would make the constructor throw, so a successful English build proves
    // that the German folder was left alone.
    putFile("Locale/German/broken.package", "not a package");
    put("sub/Locale/German/nested.package", {{key(6), "nested6"}});  // only the root's Locale folder counts

    const ResourceIndex index(root(), "English");
    EXPECT_EQ(index.locale(), "English");
    EXPECT_EQ(loaded(index, key(1)), "english1");
    EXPECT_EQ(loaded(index, key(2)), "base2");
    EXPECT_EQ(loaded(index, key(3)), "english3");
    EXPECT_EQ(loaded(index, key(4)), "loose4");
    EXPECT_EQ(loaded(index, key(5)), "(none)");
    EXPECT_EQ(loaded(index, key(6)), "nested6");
    // Counted are A, the two under English, the loose one directly in Locale, and the nested one
    // under sub; the two German files are not.
    EXPECT_EQ(index.packageCount(), 5u);
    // Localized packages come first in package order.
    EXPECT_EQ(index.packages().back()->path(), root() / "sub/Locale/German/nested.package");

    // A locale without a folder enters none of them.
    fs::remove(root() / "Locale/German/broken.package");
    const ResourceIndex french(root(), "French");
    // The requested name is kept even though it has no folder of its own. It is empty only when,
    // as in the test before, the root has no Locale folder.
    EXPECT_EQ(french.locale(), "French");
    EXPECT_EQ(loaded(french, key(1)), "base1");
    EXPECT_EQ(loaded(french, key(3)), "(none)");
    EXPECT_EQ(loaded(french, key(4)), "loose4");
}

// Eleven packages are enough for several threads, so either broken file may fail first in time.
// The error reported must still be the one for the first path in order.
TEST_F(IndexOnDisk, BrokenPackageFailsTheBuildInPathOrder) {
    put("a.package", {{key(1), "a"}});
    putFile("c.package", "DBPX");
    // 96 bytes is the length of a DBPF header, so the failure is the wrong magic and not a short
    // file.
    putFile("b.package", std::string(96, '\0'));
    for (int i = 0; i < 8; ++i) put("good" + std::to_string(i) + ".package", {{key(10 + i), "good"}});  // parallel
    try {
        const ResourceIndex index(root(), "English");
        FAIL() << "no error";
    } catch (const DbpfError& e) {
        // The message starts with the path, which tells b.package's failure from c.package's.
        EXPECT_EQ(std::string(e.what()), (root() / "b.package").string() + ": bad magic");
    }
}

TEST_F(IndexOnDisk, MissingRootIsAFilesystemError) {
    // A root that does not exist must be reported and not pass for an empty index.
    EXPECT_THROW(ResourceIndex(root() / "absent", "English"), fs::filesystem_error);
}

TEST_F(IndexOnDisk, OddFileNamesDoNotStopTheBuild) {
    put("\xFF\xFE.package", {{key(1), "odd"}});
    put("\xEF\xBD\x9E.package", {{key(1), "ff5e"}});
    put("\xF0\x90\x80\x80.package", {{key(1), "10000"}, {key(2), "10000-2"}});
    const ResourceIndex index(root(), "English");
    EXPECT_EQ(index.packageCount(), 3u);
    // The names start with the units 0xD800, 0xFF5E and 0xFFFD (for the invalid byte 0xFF), so the
    // surrogate pair sorts first and its key 1 hides the other two.
    EXPECT_EQ(loaded(index, key(1)), "10000");
    EXPECT_EQ(index.shadowedCount(), 2u);
}

TEST_F(IndexOnDisk, ParallelOpeningMatchesSerial) {
    // Enough packages for the parallel path; overlapping keys make the order visible.
    for (uint32_t p = 0; p < 24; ++p) {
        std::vector<std::pair<ResourceKey, std::string>> list;
        // Package p holds keys p to p + 9, so neighbours share nine keys and a wrong package order
        // changes what loads.
        for (uint32_t k = p; k < p + 10; ++k) list.push_back({key(k), "p" + std::to_string(p) + "k" + std::to_string(k)});
        // 7 and 24 have no common factor, so p * 7 % 24 yields each number from 0 to 23 once, in
        // an order unlike that of writing. Two of every three packages go to the English folder,
        // so localized and base packages overlap too.
        put((p % 3 ? "Locale/English/" : "") + std::string("pkg") + std::to_string(p * 7 % 24) + ".package", list);
    }
    const ResourceIndex parallel(root(), "English");
    std::unique_ptr<ResourceIndex> serial;
    {
        // The inner scope ends the forced mode, while the index, declared outside it, lives on for
        // the comparison.
        SerialOpening force;
        serial = std::make_unique<ResourceIndex>(root(), "English");
    }
    // These must be ASSERTs, because the loop below indexes both package lists up to 23.
    ASSERT_EQ(parallel.packageCount(), 24u);
    ASSERT_EQ(serial->packageCount(), 24u);
    EXPECT_EQ(parallel.shadowedCount(), serial->shadowedCount());
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(parallel.packages()[i]->path(), serial->packages()[i]->path());
    // The highest key written is 23 + 9 = 32, so key 33 checks that both indexes also agree on a
    // missing one.
    for (uint32_t k = 0; k < 34; ++k) EXPECT_EQ(loaded(parallel, key(k)), loaded(*serial, key(k))) << k;
}

// Records the threads that open files.
class ThreadRecordingFiles : public FileOpener {
public:
    explicit ThreadRecordingFiles(std::shared_ptr<const FileOpener> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<RandomAccessFile> open(const fs::path& path) const override {
        // The lock is held during the inner open as well, so opens run one at a time, though still
        // on whichever thread calls.
        std::lock_guard lock(mutex_);
        threads_.insert(std::this_thread::get_id());
        return inner_->open(path);
    }
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::set<std::thread::id> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::shared_ptr<const FileOpener> inner_;
    mutable std::mutex mutex_;
    mutable std::set<std::thread::id> threads_;
};

// The zero padding makes text order equal to number order ("p009" before "p010"), so package i of
// a sorted index is also path i. This holds up to 999.
std::string memoryName(size_t i) {
    char name[48];
    std::snprintf(name, sizeof name, "mem/p%03zu.package", i);
    return name;
}

// Packages "mem/p000.package"... each holding key(i) with its own name as the bytes.
std::vector<fs::path> memoryPackages(MemoryFiles& files, size_t count) {
    std::vector<fs::path> paths;
    for (size_t i = 0; i < count; ++i) {
        // Calling this again on the same MemoryFiles writes the earlier names once more with the
        // same bytes, so one store can serve several counts.
        test::putPackage(files, memoryName(i), {{key(static_cast<uint32_t>(i)), test::bytesOf(memoryName(i))}});
        paths.push_back(memoryName(i));
    }
    return paths;
}

TEST(ResourceIndex, SevenPackagesOpenOnTheCallingThread) {
    auto memory = std::make_shared<MemoryFiles>();
    auto recording = std::make_shared<ThreadRecordingFiles>(memory);
    const ResourceIndex index(memoryPackages(*memory, 7), nullptr, recording);
    EXPECT_EQ(index.packageCount(), 7u);
    // Seven is the largest count that opens without helper threads; the next test starts at eight.
    EXPECT_EQ(recording->threads(), std::set<std::thread::id>{std::this_thread::get_id()});

    // A recorder never clears its set, so the second build needs a new one. The forced mode then
    // keeps even 40 packages on the calling thread.
    auto forced = std::make_shared<ThreadRecordingFiles>(memory);
    SerialOpening force;
    const ResourceIndex serial(memoryPackages(*memory, 40), nullptr, forced);
    EXPECT_EQ(serial.packageCount(), 40u);
    EXPECT_EQ(forced->threads(), std::set<std::thread::id>{std::this_thread::get_id()});
}

// Holds each open until a second thread has opened something too (or a few seconds have
// passed), so that a build that can use several threads visibly does.
class MeetingFiles : public FileOpener {
public:
    explicit MeetingFiles(std::shared_ptr<const FileOpener> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<RandomAccessFile> open(const fs::path& path) const override {
        std::unique_lock lock(mutex_);
        threads_.insert(std::this_thread::get_id());
        met_.notify_all();
        // Waiting releases the mutex, which lets a second thread enter and register. Once two are
        // in the set the condition stays true and later opens pass at once; a build on one thread
        // would instead wait five seconds at every open.
        met_.wait_for(lock, std::chrono::seconds(5), [&] { return threads_.size() >= 2; });
        return inner_->open(path);
    }
    size_t threadCount() const {
        std::lock_guard lock(mutex_);
        return threads_.size();
    }

private:
    std::shared_ptr<const FileOpener> inner_;
    mutable std::mutex mutex_;
    mutable std::condition_variable met_;
    mutable std::set<std::thread::id> threads_;
};

TEST(ResourceIndex, EightPackagesOpenOnUpToEightThreads) {
    const unsigned cores = std::thread::hardware_concurrency();
    // The standard lets hardware_concurrency return 0 when the number is unknown, and that case is
    // skipped too.
    if (cores < 2) GTEST_SKIP() << "one processor";
    auto memory = std::make_shared<MemoryFiles>();
    for (const size_t count : {size_t{8}, size_t{40}}) {
        auto meeting = std::make_shared<MeetingFiles>(memory);
        const ResourceIndex index(memoryPackages(*memory, count), nullptr, meeting);
        EXPECT_EQ(index.packageCount(), count);
        EXPECT_GE(meeting->threadCount(), 2u) << count;
        // The limit is the smaller of processors and eight: 4 processors allow 4 threads, 16 allow
        // 8.
        EXPECT_LE(meeting->threadCount(), std::min(cores, 8u)) << count;
    }
}

// Holds the first open of one package until another thread has opened it too (or a few
// seconds have passed): an open that stalls on its thread is taken over by an idle one.
class StallingFiles : public FileOpener {
public:
    StallingFiles(std::shared_ptr<const FileOpener> inner, fs::path stalled)
        : inner_(std::move(inner)), stalled_(std::move(stalled)) {}
    std::unique_ptr<RandomAccessFile> open(const fs::path& path) const override {
        // The path is fixed at construction, so it can be compared without the lock, and opens of
        // other paths are not held up.
        if (path == stalled_) {
            std::unique_lock lock(mutex_);
            if (++opens_ == 1) {
                // With a predicate, wait_for returns the predicate's final value: true if the
                // second open came, false if the time ran out first.
                takenOver_ = met_.wait_for(lock, std::chrono::seconds(5), [&] { return opens_ >= 2; });
            } else {
                met_.notify_all();
            }
        }
        // The lock has been released by now. Both opens of the stalled path return a file, so the
        // build has to keep one result; the test sees this as exactly 40 packages in their usual
        // places.
        return inner_->open(path);
    }
    bool takenOver() const {
        std::lock_guard lock(mutex_);
        return takenOver_;
    }

private:
    std::shared_ptr<const FileOpener> inner_;
    fs::path stalled_;
    mutable std::mutex mutex_;
    mutable std::condition_variable met_;
    mutable int opens_ = 0;
    mutable bool takenOver_ = false;
};

TEST(ResourceIndex, AStalledOpenIsTakenOverAndTheIndexIsTheSame) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor";
    auto memory = std::make_shared<MemoryFiles>();
    const std::vector<fs::path> paths = memoryPackages(*memory, 40);
    // One of the first paths is stalled, leaving plenty of others for the remaining threads before
    // one of them becomes idle.
    auto stalling = std::make_shared<StallingFiles>(memory, paths[3]);
    const ResourceIndex index(paths, nullptr, stalling);
    EXPECT_TRUE(stalling->takenOver());
    ASSERT_EQ(index.packageCount(), 40u);
    for (uint32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(index.packages()[i]->path(), paths[i]);
        EXPECT_EQ(loaded(index, key(i)), memoryName(i));
    }
}

// A package added to a built index answers the keys no earlier package holds; one that
// cannot be read leaves the index as it was.
TEST_F(IndexOnDisk, APackageAddedLaterFillsWhatTheIndexLacks) {
    put("game.package", {{key(1), "game1"}});
    const fs::path added = put("later/character.package", {{key(1), "later1"}, {key(2), "later2"}});
    put("later/broken.package", {});
    putFile("later/broken.package", "not a package");
    // Built from an explicit list, so the files under "later" are not found by a folder scan and
    // enter only through load.
    ResourceIndex game(std::vector<fs::path>{root() / "game.package"}, nullptr);
    // Given a path, load adds a package; given a key, it reads a resource. The two checks after
    // this one show that the failed call added neither a package nor a key.
    EXPECT_THROW(game.load(root() / "later" / "broken.package"), DbpfError);
    EXPECT_EQ(game.packageCount(), 1u);
    EXPECT_EQ(loaded(game, key(2)), "(none)");
    game.load(added);
    EXPECT_EQ(game.packageCount(), 2u);
    EXPECT_EQ(loaded(game, key(1)), "game1");
    EXPECT_EQ(loaded(game, key(2)), "later2");
    // The added package's key 1 counts as shadowed, just as it would in a single build.
    EXPECT_EQ(game.shadowedCount(), 1u);
}

TEST(ResourceIndex, ExplicitPathsAreSortedAndFallBackToTheParent) {
    auto files = std::make_shared<MemoryFiles>();
    test::putPackage(*files, "game/base.package", {{key(1), test::bytesOf("parent1")}, {key(2), test::bytesOf("parent2")}});
    test::putPackage(*files, "hood/b.package", {{key(2), test::bytesOf("hood-b2")}, {key(3), test::bytesOf("hood-b3")}});
    test::putPackage(*files, "hood/a.package", {{key(3), test::bytesOf("hood-a3")}});
    const ResourceIndex parent(std::vector<fs::path>{"game/base.package"}, nullptr, files);
    // The paths are passed out of order: a.package must still win key 3 over b.package. The index
    // gets the parent by pointer, and the parent, declared first, is destroyed after it.
    const ResourceIndex child(std::vector<fs::path>{"hood/b.package", "hood/a.package"}, &parent, files);

    EXPECT_EQ(loaded(child, key(1)), "parent1");
    EXPECT_EQ(loaded(child, key(2)), "hood-b2");
    EXPECT_EQ(loaded(child, key(3)), "hood-a3");
    EXPECT_EQ(loaded(child, key(4)), "(none)");
    // The reference points at the parent's own package object, so a fallback hit needs the parent
    // to be alive.
    EXPECT_EQ(child.find(key(1))->package, parent.packages()[0].get());
    // These are the child's own entries, including the shadowed hood-b3; the parent's two are not
    // listed.
    EXPECT_EQ(child.entriesOfType(type::BHAV).size(), 3u);
    EXPECT_EQ(child.locale(), "");
}

TEST(ResourceIndex, ReopenQueueKeepsAtMost128FilesOpen) {
    auto files = std::make_shared<MemoryFiles>();
    const ResourceIndex index(memoryPackages(*files, 130), nullptr, files);
    const auto& packages = index.packages();
    // Building the index leaves each file closed again, so the queue starts empty and the count
    // below begins at zero.
    for (const auto& p : packages) ASSERT_FALSE(p->isOpen());

    for (uint32_t i = 0; i < 128; ++i) EXPECT_EQ(loaded(index, key(i)), memoryName(i));
    for (uint32_t i = 0; i < 128; ++i) EXPECT_TRUE(packages[i]->isOpen()) << i;

    index.load(key(128));  // the 129th closes the first reopened
    EXPECT_FALSE(packages[0]->isOpen());
    EXPECT_TRUE(packages[1]->isOpen());
    EXPECT_TRUE(packages[128]->isOpen());

    // The queue follows the order of reopening, not of last use. If use counted, this load would
    // save package 1 and the next would close package 2, which the checks below rule out.
    index.load(key(1));  // open already: not moved to the back
    index.load(key(0));  // reopened: the front (package 1) closes
    EXPECT_FALSE(packages[1]->isOpen());
    EXPECT_TRUE(packages[0]->isOpen());
    EXPECT_TRUE(packages[2]->isOpen());
}

TEST(ResourceIndex, FindByNameHashesGroupsAndFallbacks) {
    constexpr uint32_t T = type::BHAV;
    const auto named = [](std::string_view name, uint32_t group, bool high) {
        // With high false the entry is stored with a high instance of 0, so a lookup with the full
        // hash misses it and must fall back.
        return ResourceKey{T, group, nameInstanceId(name), high ? nameInstanceHighId(name) : 0};
    };
    auto files = std::make_shared<MemoryFiles>();
    test::putPackage(*files, "names.package",
                     {
                         {{T, kNameGroup, 0xFFBA1C7B, 0x9B73448C}, test::bytesOf("abc")},
                         {named("lowonly", kNameGroup, false), test::bytesOf("lowonly")},
                         {named("global", 0xFFFFFFFF, true), test::bytesOf("global")},
                         {named("tree", 0x7FD46CD0, true), test::bytesOf("tree")},
                         {named("#foo!global", kNameGroup, true), test::bytesOf("hash-name")},
                     });
    const ResourceIndex index(std::vector<fs::path>{"names.package"}, nullptr, files);
    const auto found = [&](std::string_view name) {
        const auto ref = index.findByName(name, T);
        return ref ? textOf(index.readEntry(*ref)) : "(none)";
    };
    EXPECT_EQ(found("abc"), "abc");
    EXPECT_EQ(found("ABC"), "abc");
    EXPECT_EQ(found("lowonly"), "lowonly");         // instance-high 0 fallback
    EXPECT_EQ(found("obj!global"), "global");       // group 0xFFFFFFFF fallback
    EXPECT_EQ(found("!global"), "global");
    // Without a "!" the search stays in the name group, so the entry in group 0xFFFFFFFF is not
    // reached.
    EXPECT_EQ(found("global"), "(none)");
    EXPECT_EQ(found("obj!"), "(none)");             // nothing after the "!"
    // After "##0x" the hexadecimal digits up to the "!" give the group itself, in either case, and
    // the rest is the name to hash.
    EXPECT_EQ(found("##0x7FD46CD0!tree"), "tree");
    EXPECT_EQ(found("##0x7fd46cd0!TREE"), "tree");
    EXPECT_EQ(found("##0x7FD46CD0!global"), "(none)");  // that group only
    EXPECT_EQ(found("#0x12!global"), "global");         // digits not read
    EXPECT_EQ(found("#0x12!tree"), "(none)");
    EXPECT_EQ(found("#foo!global"), "hash-name");       // whole name
    EXPECT_EQ(found("#bar!global"), "(none)");          // a "#" name has no fallback
    // A name that is not found gives an empty optional; exceptions are kept for names whose group
    // number cannot be read.
    EXPECT_EQ(index.findByName("x", type::OBJD), std::nullopt);

    EXPECT_THROW(index.findByName("##0x!foo", T), std::invalid_argument);
    EXPECT_THROW(index.findByName("##0xzz!foo", T), std::invalid_argument);
    // 0x100000000 is one more than 32 bits can hold. It must be refused, since cutting it to 32
    // bits would silently search group 0.
    EXPECT_THROW(index.findByName("##0x100000000!foo", T), std::out_of_range);
}

}  // namespace
}  // namespace qvt
