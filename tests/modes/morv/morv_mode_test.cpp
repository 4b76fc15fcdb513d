// Character creation: the member record, typing and undo, the screen and its buttons, the
// switches and status lines, the family screen's bin, ties and child, and saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "files/neighborhood_loader.h"
#include "modes/morv/morv_mode.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/appearance.h"
#include "res/resource_writers.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/property_set_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using Member = MorvMode::Member;

// A game of the fixtures, its index and a mode over them.
class Morv : public ::testing::Test {
protected:
    // One raw pointer holds the renderer for the whole suite. Each mode only borrows it by
    // reference, so every mode must be gone before TearDownTestSuite deletes it.
    static void SetUpTestSuite() { renderer_ = test::offscreenRenderer(64, 64).release(); }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    void SetUp() override {
        // Reports already given by an earlier test in the same process would otherwise still count
        // as given.
        resetReportOnceForTesting();
        data_ = test::writeMorvGame(dir_.path());
        // The index covers the parts package alone; the mode gets the game's root separately,
        // through dir_.path().
        index_ = std::make_unique<ResourceIndex>(std::vector<fs::path>{data_ / "Skins" / "MorvParts.package"}, nullptr);
    }
    // Builds a mode whose saved packages go to dir_/out, with the extra switches placed after the
    // common ones. The fixture owns the camera, so a second call in one test replaces the first
    // mode's camera.
    std::unique_ptr<MorvMode> mode(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"quolvet", "--morv", "--morv-out", (dir_ / "out").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto m = std::make_unique<MorvMode>(*renderer_, *index_, dir_.path(), args);
        camera_ = m->makeCamera();
        // The click coordinates used throughout assume this window size.
        m->resize(1280, 720);
        return m;
    }
    // A member ready to commit.
    static void complete(MorvMode& m, const std::string& name) {
        // A new member already has 25 personality points, so a name and an aspiration are all that
        // commitMember still asks for. The name may be "Ana,Lima": the part after the comma
        // becomes the family name. "q" fills the program's place in the argument list.
        m.applyScriptSwitches({"q", "--morv-name", name, "--morv-aspiration", "1"});
    }
    // Presses and releases at one point, as the screen's buttons expect of a full click.
    static void click(MorvMode& m, test::MorvPoint p) {
        m.mouseDown({p.x, p.y});
        m.mouseUp({p.x, p.y});
    }

    static Renderer* renderer_;
    test::TempDir dir_{"qvt-morv"};
    fs::path data_;
    std::unique_ptr<ResourceIndex> index_;
    std::unique_ptr<LotCamera> camera_;
};
Renderer* Morv::renderer_ = nullptr;

TEST(MorvMember, DefaultsAndCopiesShareTheFace) {
    Member m;
    EXPECT_EQ(m.character.age, 8u);
    EXPECT_EQ(m.character.gender, 1u);
    EXPECT_EQ(m.character.skinToneId, 1u);
    EXPECT_EQ(m.character.hairToneId, 2u);
    EXPECT_TRUE(m.character.firstName.empty());
    // Five fives make 25, exactly the total that commitMember demands, so an untouched personality
    // passes.
    EXPECT_EQ(m.personality, (std::array<int32_t, 5>{5, 5, 5, 5, 5}));
    EXPECT_EQ(m.sign, 1);
    EXPECT_EQ(m.thumbnailId, 0);
    m.character.face.faceStructure = std::make_shared<const morv::FaceStructure>();
    m.character.face.archetype = "a";
    Member copy = m;
    copy.character.face.archetype = "b";
    // Compares pointers, not contents: copying a member shares the immutable face structure, while
    // the archetype string beside it is copied and can change alone.
    EXPECT_EQ(copy.character.face.faceStructure, m.character.face.faceStructure);
    EXPECT_EQ(m.character.face.archetype, "a");
    Member moved = std::move(copy);
    EXPECT_EQ(moved.character.face.archetype, "b");
}

TEST(MorvText, TypingKeepsWholeCharactersWithinTheLimit) {
    // 30 bytes plus the two of the first accented letter make exactly 32; the second letter would
    // need 34.
    std::string name(30, 'a');
    // "é" fits (two bytes), "ç" would pass 32 bytes: left out whole, never cut.
    morv::appendTyped(name, "\xC3\xA9\xC3\xA7", 32);
    EXPECT_EQ(name, std::string(30, 'a') + "\xC3\xA9");
    std::string text = "a";
    // The literal is split because b and c are hex digits: written together, "\x7Fb" would be read
    // as one escape. The bytes are 01, 7F, b, 80 and c, hence the length 5.
    morv::appendTyped(text, std::string("\x01\x7F" "b\x80" "c", 5), 32);  // controls and a stray byte dropped
    EXPECT_EQ(text, "abc");
    // One call removes both bytes of the accented letter, taking the name from 32 bytes back to
    // 30.
    morv::eraseLastCharacter(name);
    EXPECT_EQ(name, std::string(30, 'a'));
    // Erasing from an empty string must do nothing rather than step before its start.
    std::string empty;
    morv::eraseLastCharacter(empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(Morv, StartsOnANewMemberAndTypesIntoTheFocusedField) {
    auto m = mode();
    EXPECT_EQ(m->editedIndex(), 0);
    EXPECT_EQ(m->edited().character.gender, 1u);
    EXPECT_EQ(m->edited().character.face.archetype, test::kFaceArchetypeFamily);
    EXPECT_EQ(m->title(), "quolvet - Criar um Tavi");
    EXPECT_TRUE(fs::is_directory(m->tempFolder()));
    // rfind from position 0 can only match at the start, so this checks the prefix; the rest of
    // the folder's name is left open.
    EXPECT_EQ(m->tempFolder().filename().string().rfind("quolvet-morv-", 0), 0u);

    click(*m, test::kMorvFirstName);
    ASSERT_EQ(m->textFocus(), 1);
    // The undo step is pushed by hand because typing adds none: the depth is still 1 after three
    // letters, and one undo later takes back the whole name.
    m->pushUndo();
    for (const char* part : {"A", "n", "a"}) m->keyDown(-1, part, false);
    m->keyDown(6, "", true);  // Ctrl+Z with a focus types nothing and undoes nothing
    EXPECT_EQ(m->edited().character.firstName, "Ana");
    EXPECT_EQ(m->undoDepth(), 1u);
    // Key 51 erases the last character and key 36 ends the focus. Only without a focus does Ctrl
    // with key 6 undo.
    m->keyDown(51, "", false);
    EXPECT_EQ(m->edited().character.firstName, "An");
    m->keyDown(36, "", false);
    EXPECT_EQ(m->textFocus(), 0);
    m->keyDown(6, "", true);
    EXPECT_EQ(m->edited().character.firstName, "");
    // Redo returns to the state at the moment of the undo, "An" with its erased letter, not to the
    // longest text typed.
    m->keyDown(16, "", true);
    EXPECT_EQ(m->edited().character.firstName, "An");

    // The path is copied first because the mode is destroyed on the next line, and its temporary
    // folder has to go with it.
    const fs::path temp = m->tempFolder();
    m.reset();
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(Morv, TheUndoHistoryHoldsFifty) {
    auto m = mode();
    // Ten pushes beyond the limit drop ten steps, leaving 50. Of the 55 undos that follow, the
    // last five find an empty history and do nothing, so 50 steps can be redone.
    for (int i = 0; i < 60; ++i) m->pushUndo();
    EXPECT_EQ(m->undoDepth(), 50u);
    for (int i = 0; i < 55; ++i) m->undo();
    EXPECT_EQ(m->undoDepth(), 0u);
    EXPECT_EQ(m->redoDepth(), 50u);
    // A new step starts another line of history, so everything that could be redone is dropped.
    m->pushUndo();
    EXPECT_EQ(m->redoDepth(), 0u);
}

TEST_F(Morv, ScreenBindsTheScriptAndShowsTheMessage) {
    auto m = mode();
    UiScreen screen;
    // The result tells whether the screen was rebuilt: true the first time, false when neither the
    // size nor the state has changed since.
    EXPECT_TRUE(m->refreshScreen(1280, 720, screen));
    EXPECT_FALSE(m->refreshScreen(1280, 720, screen));  // nothing changed
    // Resizing to the size already in use must not mark the mode dirty, or an idle window would be
    // rebuilt for nothing.
    m->resize(1280, 720);
    EXPECT_FALSE(m->dirty());
    EXPECT_FALSE(m->buttons().empty());
    // A click outside every button and blocker ends a focus.
    click(*m, test::kMorvFirstName);
    EXPECT_EQ(m->textFocus(), 1);
    // Pressing is enough to end the focus; no release is needed.
    m->mouseDown({450, 300});
    EXPECT_EQ(m->textFocus(), 0);

    // A long message is cut to 600 pixels.
    m->setMessage(std::string(400, 'W'));
    // 400 wide letters are far more than the message line can hold, so the cut must take effect.
    screen = m->screen(1280, 720);
    bool found = false;
    // The message is recognised by its corner: a 1024 frame centred in 1280 starts at (1280 -
    // 1024) / 2 = 128, and 128 + 206 = 334. The found flag keeps the test from passing when no
    // item lies there.
    for (const UiDrawItem& item : screen.items)
        if (item.image && item.x0 == 334 && item.y0 == 11) {  // 200 + 6 in the game's 1024 frame, centred
            found = true;
            // Two pixels of slack over the 600 allow for the edges of the drawn text image.
            EXPECT_LE(item.x1 - item.x0, 602);
        }
    EXPECT_TRUE(found);

    // Exit without a callback says so; with one, calls it.
    click(*m, test::kMorvExit);
    EXPECT_EQ(m->message(), "Sair do MORV");
    bool left = false;
    m->onExit = [&] { left = true; };
    std::vector<std::string> sounds;
    m->onPlaySound = [&](const std::string& name) { sounds.push_back(name); };
    click(*m, test::kMorvExit);
    EXPECT_TRUE(left);
    // The sound callback was set after the first click on exit, so only the second is recorded,
    // and a press with its release gives one sound.
    EXPECT_EQ(sounds, std::vector<std::string>{"ui_button_click"});
}

// The screen is laid for the 1280 by 720 window the scene composes: its bars run from
// edge to edge, none of the studio is left bare beside them.
TEST_F(Morv, TheScreensBarsSpanTheWindow) {
    auto m = mode();
    const UiScreen screen = m->screen(1280, 720);
    // Each value keeps the furthest right edge among the items that start at the left edge and
    // touch the top or the bottom of the window.
    float top = 0, bottom = 0;
    for (const UiDrawItem& item : screen.items) {
        if (item.y0 <= 0 && item.x0 <= 0) top = std::max(top, item.x1);
        if (item.y1 >= 720 && item.x0 <= 0) bottom = std::max(bottom, item.x1);
    }
    EXPECT_EQ(top, 1280);
    EXPECT_EQ(bottom, 1280);
}

TEST_F(Morv, WithoutTheMainScriptTheScreenIsEmpty) {
    // The package is removed before the mode is built, so that nothing from it can have been read.
    fs::remove(data_ / "UI" / "ui.package");
    auto m = mode();
    const UiScreen screen = m->screen(800, 600);
    // An empty screen still carries the size that was asked for.
    EXPECT_EQ(screen.width, 800);
    EXPECT_TRUE(screen.items.empty());
    EXPECT_TRUE(m->buttons().empty());
}

TEST_F(Morv, SwitchesAndStatusLines) {
    auto m = mode();
    m->applyScriptSwitches({"q", "--morv-name", ""});
    EXPECT_TRUE(m->dirty());
    EXPECT_EQ(m->statusLines().at(1).rfind("morv: (no name) adult female, skin s1, hair tone 2, outfit:", 0), 0u);
    EXPECT_NE(m->statusLines().at(0).find("family of 0, editing step 1"), std::string::npos);
    m->applyScriptSwitches({"q", "--morv-aspiration", "7"});  // an adult's cannot be 7
    EXPECT_EQ(m->edited().aspiration, 0);
    // The refusal works both ways: 7 is closed to adults, and 1 to 6 are closed to a child. A
    // refused value leaves the aspiration at 0.
    m->applyScriptSwitches({"q", "--morv-age", "child", "--morv-aspiration", "3"});
    EXPECT_EQ(m->edited().aspiration, 0);
    m->applyScriptSwitches({"q", "--morv-aspiration", "7"});
    // The aspiration is stored as a bit, not as its number: 7 becomes 1 << 6 = 64, while 1 stays
    // 1.
    EXPECT_EQ(m->edited().aspiration, 64);
    // The comma splits the value into first and family name. A switch takes effect only when
    // another argument follows it, so the closing "--morv-new" starts no member.
    m->applyScriptSwitches({"q", "--morv-name", "Bia,Lima", "--morv-new"});  // last: no value, no effect
    EXPECT_EQ(m->edited().character.firstName, "Bia");
    EXPECT_EQ(m->familyName(), "Lima");
    EXPECT_EQ(m->editedIndex(), 0);
    m->applyScriptSwitches({"q", "--morv-type", "na\xC3\xA9", "--morv-gender", "male"});
    EXPECT_EQ(m->edited().character.firstName, "Bia");  // no field has the focus
    // The click gives the first-name field the focus before the text is typed, so the typed letter
    // is added to "Bia".
    m->applyScriptSwitches({"q", "--morv-click", "130,105", "--morv-type", "\xC3\xA9", "--morv-gender", "male"});
    EXPECT_EQ(m->edited().character.firstName, "Bia\xC3\xA9");
    EXPECT_EQ(m->edited().character.gender, 2u);
    // The seed "x1" is no number and makes the call throw instead of being taken as some default.
    EXPECT_THROW(m->applyScriptSwitches({"q", "--morv-baby-seed", "x1", "--morv-done"}), std::invalid_argument);
}

TEST_F(Morv, MembersAreCheckedBeforeTheyJoin) {
    auto m = mode();
    struct Case {
        const char* name;
        int points;
        int aspiration;
        const char* text;
        int step;
    } cases[] = {{"Ana", 25, 0, "Escolha uma aspiração", 5},
                 {"Ana", 24, 1, "A personalidade precisa de 25 pontos", 5},
                 {"", 25, 1, "Escreva um nome", 0},
                 {"Ana,B", 25, 1, "O nome tem um caractere proibido", 0}};
    for (const Case& c : cases) {
        m->edited().character.firstName = c.name;
        // Four fives make 20, so the last trait carries the rest: 5 for a total of 25, 4 for 24.
        m->edited().personality = {5, 5, 5, 5, c.points - 20};
        m->edited().aspiration = c.aspiration;
        // Step 2 is neither of the steps expected below, so arriving at 5 or 0 shows that the
        // refused commit moved to the panel where the fault can be mended.
        m->setStep(2);
        m->commitMember();
        EXPECT_EQ(m->message(), c.text) << c.text;
        EXPECT_EQ(m->step(), c.step) << c.text;
        EXPECT_TRUE(m->family().empty());
    }
    // The last case left 25 points behind, so the member is complete once its name is valid.
    complete(*m, "Ana");
    m->commitMember();
    ASSERT_EQ(m->family().size(), 1u);
    EXPECT_EQ(m->message(), "Ana entrou na fam\xC3\xADlia");
    // -1 means that nobody is being edited and the family screen is shown.
    EXPECT_EQ(m->editedIndex(), -1);
    // Ties between members are keyed by this id, and joining must give each one a value other than
    // 0.
    EXPECT_NE(m->family()[0].id, 0);
}

TEST_F(Morv, AFamilyNeedsATeenOrOlder) {
    auto m = mode();
    m->acceptFamily();
    // The new member has no name: it stays edited and nothing is saved.
    EXPECT_EQ(m->editedIndex(), 0);
    // Both the aspiration and the name are lacking; the message shows that the aspiration is
    // checked first.
    EXPECT_EQ(m->message(), "Escolha uma aspiração");
    // "--morv-done" and "--morv-new" need only some argument after them, and the next switch
    // serves, still taking effect itself. The last one has none, hence the closing "1".
    m->applyScriptSwitches({"q", "--morv-age", "toddler", "--morv-name", "Lu", "--morv-done", "--morv-new", "--morv-age",
                            "toddler", "--morv-name", "Bo", "--morv-done", "1"});
    ASSERT_EQ(m->family().size(), 2u);
    // No aspiration was chosen for the toddlers; they get 64 without asking, where an adult at 0
    // would be refused.
    EXPECT_EQ(m->family()[0].aspiration, 64);
    m->acceptFamily();
    EXPECT_EQ(m->message(), "Adicione um adulto ou idoso \xC3\xA0 fam\xC3\xADlia");
    // The family is checked before anything is written, so not even the folder appears.
    EXPECT_FALSE(fs::exists(dir_ / "out" / "MORV"));
}

TEST_F(Morv, WithoutANeighborhoodMembersBecomeNumberedPackages) {
    auto m = mode();
    for (const char* name : {"Ana", "Bia", "Caio"}) {
        // The mode starts with a new member already being edited, so only the second and third
        // passes need one.
        if (m->editedIndex() < 0) m->newTavi();
        complete(*m, name);
        m->commitMember();
    }
    m->acceptFamily();
    const fs::path folder = dir_ / "out" / "MORV";
    EXPECT_EQ(m->message(), "Tavis salvos em " + folder.string());
    for (const char* file : {"MORV_User00000.package", "MORV_User00001.package", "MORV_User00002.package"})
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    // Each reads back as its member.
    DbpfPackage second(folder / "MORV_User00001.package");
    const morv::PartCatalog catalog = morv::loadPartCatalog(*index_);
    EXPECT_EQ(morv::readCharacter(second, 0xFFFFFFFF, catalog, 1).firstName, "Bia");
    // A second family is numbered after the first, never over it.
    m->acceptFamily();
    // The three members are still in the family, so accepting again writes numbers 3 to 5 and
    // nothing beyond.
    EXPECT_TRUE(fs::is_regular_file(folder / "MORV_User00005.package"));
    EXPECT_FALSE(fs::exists(folder / "MORV_User00006.package"));
}

TEST_F(Morv, TheFamilyIsSavedIntoTheNeighborhood) {
    test::NeighborhoodBuilder builder("N001");
    // Family 1 is already taken in the neighborhood, which is why the saved one gets id 2.
    builder.family(1, test::sampleFamily(1, {}));
    const test::TempDir user("qvt-morv-user");  // outside the game: saved in place
    const fs::path hood = builder.write(user.path());
    auto m = mode({"--morv-hood", hood.string()});
    std::optional<uint32_t> saved;
    m->onFamilySaved = [&](uint32_t id) { saved = id; };
    complete(*m, "Ana,Lima");
    m->commitMember();
    m->newTavi();
    complete(*m, "Rui");
    m->commitMember();
    // The tie is set before saving so that the loaded neighborhood has family ties to show.
    m->setTie(0, 1, 2);
    testing::internal::CaptureStdout();
    m->acceptFamily();
    const std::string out = testing::internal::GetCapturedStdout();
    // Stops before the empty optional is read, and prints the mode's message to tell why the save
    // failed.
    ASSERT_TRUE(saved) << m->message();
    EXPECT_EQ(*saved, 2u);
    EXPECT_NE(out.find("quolvet: morv: family 2 \"Lima\" written to " + hood.string() + ": N001_User00000.package N001_User00001.package"),
              std::string::npos)
        << out;
    const hood::Neighborhood loaded = hood::loadNeighborhoodPackage(hood, false);
    ASSERT_NE(loaded.family(2), nullptr);
    EXPECT_EQ(loaded.descriptions.size(), 2u);
    EXPECT_FALSE(loaded.familyTies.empty());
    // The lock file stays in the folder after the save has finished.
    EXPECT_TRUE(fs::exists(hood / "quolvet-save.lock"));
}

TEST_F(Morv, TheBinListsItsTavisInSortOrderAndOpensOne) {
    auto m = mode();
    m->loadTaviBin();
    ASSERT_EQ(m->binEntries().size(), 2u);
    EXPECT_EQ(m->binEntries()[0].key, static_cast<int32_t>(test::kBinAdultGroup));
    EXPECT_EQ(m->binEntries()[1].age, 2);
    EXPECT_EQ(m->binEntries()[1].gender, 2);

    EXPECT_FALSE(m->openTaviPackage(dir_ / "no-such.package", -1));
    EXPECT_EQ(m->message().rfind("N\xC3\xA3o abriu ", 0), 0u);
    // A package that cannot be opened leaves the member being edited in place.
    EXPECT_EQ(m->editedIndex(), 0);

    // One package holds several Tavis; the entry's key picks which of them is opened.
    ASSERT_TRUE(m->openTaviPackage(m->binPackagePath(), m->binEntries()[1].key));
    EXPECT_EQ(m->edited().character.age, 2u);
    EXPECT_EQ(m->message(), "Editando Tavi do estoque");
}

TEST(MorvBin, EntriesPointingAwayAreLeftOutAndTiesKeepPackageOrder) {
    std::vector<test::PackageResource> resources = test::taviBinResources();
    // A third entry whose index is past its list, a fourth pointing at no AGED.
    test::PropertySetBuilder entry;
    // Index 3 points past a list of a single key. That key has the type a good entry points at, so
    // the index alone rules the entry out.
    entry.string("objectidx", "3");
    resources.push_back({{0x0C560F39, 0x7F0B1003, 0x100, 0}, entry.build()});
    resources.push_back({{0xAC506764, 0x7F0B1003, 0x100, 0}, writeResourceKeyList({{0xAC598EAC, 0x7F0B1001, 1, 0}})});
    test::PropertySetBuilder other;
    // This index is within its list, but the key it reaches has another type, so the entry falls
    // at the second check.
    other.string("objectidx", "0");
    resources.push_back({{0x0C560F39, 0x7F0B1004, 0x100, 0}, other.build()});
    resources.push_back({{0xAC506764, 0x7F0B1004, 0x100, 0}, writeResourceKeyList({{0xEBCF3E27, 0x7F0B1001, 1, 0}})});
    DbpfPackage package = test::memoryPackage(resources);
    std::vector<morv::TaviBinEntry> entries;
    morv::readTaviBin(package, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].sortIndex, 1);
    EXPECT_EQ(entries[1].sortIndex, 5);
}

TEST_F(Morv, TheFamilyScreenOpensTheBinAndTakesATavi) {
    auto m = mode();
    complete(*m, "Ana");
    m->commitMember();
    // The first argument is the current size of the family, the second picks the button: 1 opens
    // the bin and 2 the child window.
    click(*m, test::morvFamilyButton(1, 1));
    ASSERT_TRUE(m->binOpen());
    click(*m, test::morvBinCell(0));
    click(*m, test::kMorvBinAccept);
    EXPECT_FALSE(m->binOpen());
    // A member being added has the index just past the family, 1 after Ana at 0, until it is
    // committed.
    EXPECT_EQ(m->editedIndex(), 1);
    EXPECT_EQ(m->edited().character.age, 8u);
    EXPECT_NE(m->edited().thumbnailId, 0);
    // The Tavi from the bin takes the name of the family it is added to.
    EXPECT_EQ(m->edited().character.familyName, m->familyName());
}

TEST_F(Morv, AChildOfTwoAdults) {
    auto m = mode();
    complete(*m, "Ana");
    m->commitMember();
    // One adult: no child.
    click(*m, test::morvFamilyButton(1, 2));
    EXPECT_FALSE(m->childOpen());
    EXPECT_EQ(m->message(), "Fazer um Filho precisa de dois adultos ou idosos na fam\xC3\xADlia");
    m->newTavi();
    complete(*m, "Rui");
    // The elder shows that a parent need not be of adult age.
    m->applyScriptSwitches({"q", "--morv-age", "elder", "--morv-done", "1"});
    ASSERT_EQ(m->family().size(), 2u);

    // With a fixed seed, parents and gender, two calls of makeChild must draw the same child.
    m->setChildSeed(7);
    m->setParents(0, 1);
    m->setChildGender(2);
    m->makeChild();
    ASSERT_TRUE(m->hasChildPreview());
    // This is a copy because the next makeChild replaces the preview; a reference would compare
    // the second child with itself.
    const Member first = *m->childPreview();
    m->makeChild();
    const Member& second = *m->childPreview();
    EXPECT_EQ(second.personality, first.personality);
    EXPECT_EQ(second.character.hairToneId, first.character.hairToneId);
    EXPECT_EQ(second.character.outfits, first.character.outfits);
    int sum = 0;
    for (const int32_t p : first.personality) {
        // Traits are drawn singly but must stay within 10 each and add up to 25, the same budget
        // as for a member made by hand.
        EXPECT_LE(p, 10);
        sum += p;
    }
    EXPECT_EQ(sum, 25);
    EXPECT_EQ(first.character.gender, 2u);
    EXPECT_EQ(m->message().rfind("Filho: ", 0), 0u);

    m->acceptChild();
    ASSERT_EQ(m->family().size(), 3u);
    const Member& child = m->family()[2];
    EXPECT_EQ(child.character.firstName, "Filho");
    EXPECT_EQ(child.aspiration, 64);
    // The child holds 0 for its first parent and 1 for its second, and each parent holds 4 for the
    // child.
    EXPECT_EQ(child.ties.at(m->family()[0].id), 0);
    EXPECT_EQ(child.ties.at(m->family()[1].id), 1);
    EXPECT_EQ(m->family()[0].ties.at(child.id), 4);
    EXPECT_EQ(m->family()[1].ties.at(child.id), 4);
}

TEST_F(Morv, AChildIsMadeThroughItsWindow) {
    auto m = mode();
    m->applyScriptSwitches({"q", "--morv-name", "Ana,Lima", "--morv-aspiration", "1", "--morv-done", "--morv-new",
                            "--morv-name", "Rui", "--morv-aspiration", "1", "--morv-done", "1"});
    ASSERT_EQ(m->family().size(), 2u);
    click(*m, test::morvFamilyButton(2, 2));
    ASSERT_TRUE(m->childOpen());
    // Neither parents nor a seed are set first: with two adults in the family, the window's own
    // choices are enough to make a child.
    click(*m, test::kMorvChildMake);
    ASSERT_TRUE(m->hasChildPreview());
    click(*m, test::kMorvChildAccept);
    EXPECT_EQ(m->family().size(), 3u);
    EXPECT_FALSE(m->childOpen());
}

TEST_F(Morv, TiesAreSetBothWays) {
    auto m = mode();
    m->applyScriptSwitches({"q", "--morv-name", "Ana", "--morv-aspiration", "1", "--morv-done", "--morv-new",
                            "--morv-name", "Rui", "--morv-aspiration", "1", "--morv-done", "--morv-new", "--morv-name",
                            "Lia", "--morv-aspiration", "1", "--morv-done", "1"});
    ASSERT_EQ(m->family().size(), 3u);
    // Ties are looked up by the other member's id, not by position; at() throws when there is no
    // tie, which fails the test.
    const auto tie = [&](size_t a, size_t b) { return m->family()[a].ties.at(m->family()[b].id); };
    m->setTie(0, 1, 2);
    EXPECT_EQ(tie(0, 1), 2);
    EXPECT_EQ(tie(1, 0), 2);
    // The kinds passed to setTie are not the stored values. Kind 3 stores 0 for the first parent
    // and 1 for the second, as 0 is then taken, with 4 on the parent's side; kind 0 removes the
    // tie.
    m->setTie(2, 0, 3);  // Lia is Ana's child
    m->setTie(2, 1, 3);  // and Rui's
    EXPECT_EQ(tie(2, 0), 0);
    EXPECT_EQ(tie(2, 1), 1);
    EXPECT_EQ(tie(0, 2), 4);
    m->setTie(0, 1, 0);  // untied
    EXPECT_EQ(m->family()[0].ties.count(m->family()[1].id), 0u);
    m->setTie(0, 0, 2);  // one member: nothing
    // Index 7 is outside a family of three and must be ignored.
    m->setTie(0, 7, 2);
    // Only Ana's tie to Lia is left.
    EXPECT_EQ(m->family()[0].ties.size(), 1u);
}

TEST_F(Morv, TheTiesWindowSetsARelationThroughItsChooser) {
    auto m = mode();
    m->applyScriptSwitches({"q", "--morv-name", "Ana,Lima", "--morv-aspiration", "1", "--morv-done", "1", "--morv-new",
                            "1", "--morv-name", "Rui", "--morv-aspiration", "1", "--morv-done", "1"});
    ASSERT_EQ(m->family().size(), 2u);
    click(*m, test::kMorvTies);
    ASSERT_TRUE(m->tiesOpen());
    click(*m, {334, 294});  // Ana's tile, then Rui's
    click(*m, {414, 294});
    // The kinds run from 0 to 4 and wrap around, so one step back from 0 gives 4.
    click(*m, {528, 403});  // the kind's left half: back from 0 to 4, "parent"
    click(*m, {570, 465});  // apply
    // Ana is picked first and so becomes the parent: she holds 4 for Rui, who holds 0 for her as
    // first parent.
    EXPECT_EQ(m->family()[0].ties.at(m->family()[1].id), 4);
    EXPECT_EQ(m->family()[1].ties.at(m->family()[0].id), 0);
    // The window is modal: the family buttons behind it take no click.
    click(*m, test::morvFamilyButton(2, 0));
    EXPECT_EQ(m->editedIndex(), -1);
    click(*m, {975, 230});  // close
    EXPECT_FALSE(m->tiesOpen());
}

TEST_F(Morv, TheBinFiltersToggleAndEightMembersHideTheFamilyButtons) {
    auto m = mode();
    complete(*m, "Ana");
    m->commitMember();
    click(*m, test::morvFamilyButton(1, 1));
    ASSERT_TRUE(m->binOpen());
    click(*m, {66, 160});  // women only: the child's cell is gone
    click(*m, test::morvBinCell(1));
    click(*m, test::kMorvBinAccept);
    // With the filter on, only one cell is left, so the click on cell 1 selects nothing; accepting
    // without a selection opens nobody and keeps the window open.
    EXPECT_EQ(m->editedIndex(), -1);
    EXPECT_TRUE(m->binOpen());
    click(*m, {66, 160});  // the same filter again clears it
    click(*m, test::morvBinCell(1));
    click(*m, test::kMorvBinAccept);
    EXPECT_EQ(m->edited().character.age, 2u);
    EXPECT_EQ(m->editedIndex(), 1);

    m->setFamilyName("Lima");
    // The first pass names and commits the child just taken from the bin; six new members follow.
    // With Ana that makes eight.
    for (int i = 1; i < 8; ++i) {
        if (m->editedIndex() < 0) m->newTavi();
        complete(*m, "T" + std::to_string(i));
        m->commitMember();
    }
    ASSERT_EQ(m->family().size(), 8u);
    // Only first names were given in the loop, so the family name came from setFamilyName.
    EXPECT_EQ(m->family()[3].character.familyName, "Lima");
    // At eight members the button is gone, so a click where it would lie starts no ninth.
    click(*m, test::morvFamilyButton(8, 0));
    EXPECT_EQ(m->editedIndex(), -1);
}

TEST_F(Morv, TheFamilyNameShowsItsCursorOnlyWhileTyped) {
    auto m = mode();
    // The width of the text drawn in the family-name field; 0 for none.
    const auto fieldText = [&] {
        // The text is found by its place, within x 540 to 740 and y 78 to 102, since drawn items
        // carry no name.
        const UiScreen screen = m->screen(1280, 720);
        float width = 0;
        for (const UiDrawItem& item : screen.items)
            if (item.image && item.x0 >= 540 && item.x0 < 740 && item.y0 >= 78 && item.y0 < 102) width = item.x1 - item.x0;
        return width;
    };
    complete(*m, "Ana");
    m->commitMember();
    click(*m, test::kMorvFamilyName);
    EXPECT_EQ(m->textFocus(), 2);
    EXPECT_EQ(fieldText(), 0);  // an empty name shows no cursor
    m->keyDown(-1, "L", false);
    // The typed family name reaches members who have already joined, not only the field.
    EXPECT_EQ(m->family()[0].character.familyName, "L");
    // This width must be measured before key 36 ends the focus, while the cursor is still drawn.
    const float typing = fieldText();
    m->keyDown(36, "", false);
    const float done = fieldText();
    EXPECT_GT(done, 0);
    EXPECT_GT(typing, done);  // "L|" while typed, "L" after
}

TEST(MorvPhoto, OnePortraitFillsThePhotoAndFourLieInTwoRows) {
    // 4 by 4 pixels of four bytes make 64; at 255 each the portrait is opaque white and stands out
    // from the backdrop.
    const auto portrait = std::make_shared<const RgbaImage>(RgbaImage{4, 4, std::vector<uint8_t>(64, 255)});
    const RgbaImage empty = morv::composeFamilyPhoto({});
    ASSERT_EQ(empty.width, 512);
    EXPECT_EQ(empty.pixels[0], 150);
    // Row 511, first column, third channel: the blue of the bottom left pixel, where the line
    // above reads the red of the top left one.
    EXPECT_EQ(empty.pixels[(511 * 512) * 4 + 2], 185);
    const RgbaImage one = morv::composeFamilyPhoto({portrait});
    EXPECT_EQ(one.pixels[(300 * 512 + 256) * 4], 255);  // white over the middle
    const RgbaImage four = morv::composeFamilyPhoto({portrait, portrait, portrait, portrait});
    // One point near each corner shows that the two rows of two reach all four quarters of the
    // photo.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {500, 10}, {10, 500}, {500, 500}})
        EXPECT_EQ(four.pixels[(static_cast<size_t>(y) * 512 + static_cast<size_t>(x)) * 4], 255) << x << "," << y;
}

TEST(MorvConstants, CaptionsGiveNumbersWithTheirDefaults) {
    // The element's own caption counts as well as those of its children. The caption "k" has no
    // equals sign and so defines no value.
    const UiScriptElement element{"LEGACY",
                                  {{"caption", "kA=0x10"}},
                                  {{"LEGACY", {{"caption", "kB=010"}}, {}},
                                   {"LEGACY", {{"caption", "kC=x"}}, {}},
                                   {"LEGACY", {{"caption", "k"}}, {}},
                                   {"LEGACY", {{"caption", "kD=99999999999"}}, {}}}};
    std::map<std::string, std::string> constants;
    morv::uiConstants(element, constants);
    EXPECT_EQ(morv::uiConstantInt(constants, "kA", 0), 16);
    // A leading 0 means octal, so "010" is 8 and not 10, just as 0x10 is 16.
    EXPECT_EQ(morv::uiConstantInt(constants, "kB", 0), 8);
    EXPECT_EQ(morv::uiConstantInt(constants, "kC", 3), 3);
    // 99999999999 does not fit in 32 bits, so the default is returned rather than a cut-off
    // number; text that is no number and a missing name also give the default.
    EXPECT_EQ(morv::uiConstantInt(constants, "kD", 4), 4);
    EXPECT_EQ(morv::uiConstantInt(constants, "kE", 5), 5);
    // Only the first placeholder is filled; the second stays for a later call.
    EXPECT_EQ(morv::replaceFirstPlaceholder("Make %s a %s", "Ana"), "Make Ana a %s");
}

}  // namespace
}  // namespace qvt
