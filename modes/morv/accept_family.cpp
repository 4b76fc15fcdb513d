// Finishing a member and saving the family: into a neighborhood through the family writer
// (with the family's photo), or, without one, as one character package a member.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "files/character_names.h"
#include "files/family_writer.h"
#include "files/folder_paths.h"
#include "files/neighborhood_lock.h"
#include "lot/save/lot_save.h"
#include "media/image.h"
#include "media/ui_text.h"
#include "modes/morv/morv_mode.h"
#include "res/string_table.h"
#include "scene/character_export.h"
#include "scene/genetics.h"
#include "scene/part_selection.h"
#include "scene/personality.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

// validateMember refuses a first name that holds any one of these characters.
constexpr std::string_view kForbidden = "\\/:*<>|?,;";

// Ages whose members need no aspiration: validateMember does not ask for one, and commitMember
// overwrites whatever is set with 64.
bool ageWithoutAspiration(uint32_t age) { return age == 0 || age == 1 || age == 2 || age == 32; }

}  // namespace

namespace morv {

// Paints a vertical gradient, then blends the portraits over it in list order, so a later one
// covers an earlier one where they overlap. Up to three stand in one row; four or more are split
// over two. An empty list gives the gradient alone.
RgbaImage composeFamilyPhoto(const std::vector<std::shared_ptr<const RgbaImage>>& portraits) {
    constexpr int kSide = 512;
    RgbaImage photo;
    photo.width = photo.height = kSide;
    photo.pixels.resize(static_cast<size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        // f runs from 0 in the top row to 1 in the bottom one, so the colour goes from (150, 180,
        // 225) to (100, 130, 185).
        const float f = static_cast<float>(y) / 511.0f;
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &photo.pixels[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<uint8_t>(150 - 50 * f);
            p[1] = static_cast<uint8_t>(180 - 50 * f);
            p[2] = static_cast<uint8_t>(225 - 40 * f);
            p[3] = 255;
        }
    }
    const int n = static_cast<int>(portraits.size());
    if (n == 0) return photo;
    // r is the number of rows and g the tallest cell that lets them fit. Below, b is the number of
    // cells in a full row, c the side of a cell and d the side of the portrait drawn over it.
    const int r = n < 4 ? 1 : 2;
    const float g = static_cast<float>(kSide) / static_cast<float>(r);
    float c = 0, d = 0;
    int b = 0;
    if (n < 4) {
        // A portrait is up to 1.3 times its cell, so neighbours overlap. Two portraits get c = 256
        // and d = 332.8; a single one has c = 512, and d is held to 512.
        c = std::min(g, static_cast<float>(kSide) / static_cast<float>(n));
        b = n;
        d = std::min(1.3f * c, static_cast<float>(kSide));
    } else {
        // The first row takes the odd one: five portraits give b = 3 and c = 512 / 3, with three
        // above and two below. Here portraits are as large as their cells and do not overlap.
        b = (n + 1) / 2;
        d = c = std::min(g, static_cast<float>(kSide) / static_cast<float>(b));
    }
    for (int i = 0; i < n; ++i) {
        const RgbaImage* image = portraits[static_cast<size_t>(i)].get();
        // A missing or empty image leaves its place blank, because the positions follow the index
        // i. The size test also keeps the clamps below from getting an upper limit under 0.
        if (!image || image->width <= 0 || image->height <= 0) continue;
        const int m = i / b, t = i % b;
        // k counts the portraits in this row, so that a short second row is centred by itself:
        // with five, row 1 has k = 5 - 3 = 2.
        const int k = r == 2 && m == 1 ? n - b : std::min(b, n);
        // Subtracting (d - c) / 2 centres the larger portrait on its cell. With two portraits the
        // first starts at left = -38.4, and the columns outside the canvas are dropped by the tx
        // test below.
        const float left = (kSide - static_cast<float>(k) * c) / 2 + static_cast<float>(t) * c - (d - c) / 2;
        float top = (kSide - static_cast<float>(r) * c) / 2 + static_cast<float>(m) * c - (d - c) / 2;
        // A single row is moved down by 0.12 of the portrait's side: for two portraits top goes
        // from 89.6 to about 129.5.
        if (n < 4) top += 0.12f * d;
        const int size = static_cast<int>(d);
        const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
        for (int yy = 0; yy < size; ++yy) {
            const int ty = static_cast<int>(std::floor(top)) + yy;
            if (ty < 0 || ty >= kSide) continue;
            for (int xx = 0; xx < size; ++xx) {
                const int tx = static_cast<int>(std::floor(left)) + xx;
                if (tx < 0 || tx >= kSide) continue;
                // The half-pixel terms map pixel centres to pixel centres between the d-sized
                // square and the source image. At the borders sx and sy can fall outside the
                // image, so the sample positions are clamped to it.
                const float sx = (static_cast<float>(xx) + 0.5f) * w / d - 0.5f;
                const float sy = (static_cast<float>(yy) + 0.5f) * h / d - 0.5f;
                const int x0 = std::clamp(static_cast<int>(std::floor(sx)), 0, image->width - 1);
                const int y0 = std::clamp(static_cast<int>(std::floor(sy)), 0, image->height - 1);
                const int x1 = std::min(x0 + 1, image->width - 1), y1 = std::min(y0 + 1, image->height - 1);
                const float fx = std::clamp(sx - std::floor(sx), 0.0f, 1.0f), fy = std::clamp(sy - std::floor(sy), 0.0f, 1.0f);
                float sample[4];
                for (int ch = 0; ch < 4; ++ch) {
                    const auto at = [&](int px, int py) {
                        return static_cast<float>(
                            image->pixels[(static_cast<size_t>(py) * static_cast<size_t>(image->width) + static_cast<size_t>(px)) * 4 +
                                          static_cast<size_t>(ch)]);
                    };
                    sample[ch] = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                }
                uint8_t* p = &photo.pixels[(static_cast<size_t>(ty) * kSide + static_cast<size_t>(tx)) * 4];
                // The portrait's alpha weighs it against what is already there. Only three
                // channels are written, so the photo keeps the alpha of 255 it got from the
                // gradient.
                const float a = sample[3] / 255.0f;
                for (int ch = 0; ch < 3; ++ch)
                    p[ch] = static_cast<uint8_t>(std::lround(std::clamp(sample[ch] * a + (1 - a) * p[ch], 0.0f, 255.0f)));
            }
        }
    }
    return photo;
}

}  // namespace morv

// Sets message_ to text n, counted from 1, and goes to the step. The string is asked for at n - 1,
// with 140 and the MORV id in one order and then in the other; the first text that is not empty
// wins. With n below 1 or no text found the message becomes empty.
void MorvMode::showMorvText(int n, int step) {
    const uint32_t morvId = uiResourceId("MORV");
    std::string text;
    if (n >= 1) {
        for (const UiStringRef ref : {UiStringRef{140, morvId, static_cast<uint32_t>(n - 1)},
                                      UiStringRef{morvId, 140, static_cast<uint32_t>(n - 1)}}) {
            if (std::optional<std::string> found = uiResources_->string(ref, uiLanguageCode()); found && !found->empty()) {
                text = *found;
                break;
            }
        }
    }
    message_ = text;
    setStep(step);
}

// Tests edited_, not the copy in family_. The first rule that fails shows its text, moves to the
// step given with it and ends the checks, so one problem is reported at a time.
bool MorvMode::validateMember() {
    const Member& m = edited_;
    int sum = 0;
    for (const int32_t p : m.personality) sum += p;
    if (!ageWithoutAspiration(m.character.age) && m.aspiration == 0) {
        showMorvText(27, 5);
        return false;
    }
    // The personality points must add up to at least 25: a sum of 24 gives 2400 and is refused.
    if (100 * sum < 2500) {
        showMorvText(11, 5);
        return false;
    }
    if (m.character.firstName.empty()) {
        showMorvText(18, 0);
        textFocus_ = 1;
        return false;
    }
    if (m.character.firstName.find_first_of(kForbidden) != std::string::npos) {
        showMorvText(12, 0);
        return false;
    }
    return true;
}

// Moves the edited member into family_. When validation fails editedIndex_ stays at 0 or above,
// which is how acceptFamily learns that the member was not committed.
void MorvMode::commitMember() {
    if (editedIndex_ < 0 || !validateMember()) return;
    Member& m = edited_;
    // A sign picked by hand is kept; otherwise it is derived from the final personality points.
    if (!m.signChosen) {
        Personality points;
        points.traits = m.personality;
        m.sign = zodiacSignOf(points);
    }
    if (ageWithoutAspiration(m.character.age)) m.aspiration = 64;
    // Id 0 means not yet assigned. Ties refer to members by id, so a member gets one before it is
    // stored.
    if (m.id == 0) m.id = nextId();
    // A member with a thumbnail id gets its picture from the thumbnail cache in memberPicture, so
    // a portrait is made only for the others.
    if (m.thumbnailId == 0) m.portrait = tryPortrait(m, 256, 1);
    // An index inside the family replaces that member; one past its end adds a new member. m
    // refers to edited_, so push_back does not invalidate it for the lines below.
    if (static_cast<size_t>(editedIndex_) < family_.size()) family_[static_cast<size_t>(editedIndex_)] = m;
    else family_.push_back(m);
    if (camera_) camera_->resetZoom();
    editedIndex_ = -1;
    textFocus_ = 0;
    message_ = m.character.firstName + " entrou na fam\xC3\xADlia";
    dirty_ = true;
    rebuildPreview();
}

// Commits a member still being edited, checks the family, then saves by one of two routes: with
// --morv-hood as a family in a neighborhood, without it as separate character packages. An
// exception derived from std::exception on either route becomes the message on screen.
void MorvMode::acceptFamily() {
    if (editedIndex_ >= 0) {
        commitMember();
        // Still set means commitMember refused the member; its message is already showing and must
        // not be replaced.
        if (editedIndex_ >= 0) return;
    }
    dirty_ = true;
    if (family_.empty()) {
        message_ = "A fam\xC3\xADlia precisa de pelo menos um Tavi";
        return;
    }
    // At least one member must have age 4, 8 or 16, so a family made only of the other ages is not
    // saved.
    if (std::none_of(family_.begin(), family_.end(), [](const Member& m) {
            const uint32_t a = m.character.age;
            return a == 4 || a == 8 || a == 16;
        })) {
        message_ = "Adicione um adulto ou idoso \xC3\xA0 fam\xC3\xADlia";
        return;
    }
    // Settled before the records are built, since a member without a family name of its own takes
    // this one.
    if (familyName_.empty()) setFamilyName(!family_.front().character.familyName.empty() ? family_.front().character.familyName
                                                                                      : std::string("Fam\xC3\xADlia"));
    // Finds the value that follows a named argument; the first match wins. The bound i + 1 < size
    // means that a name standing last, with no value after it, counts as absent.
    const auto option = [this](std::string_view name) -> std::optional<std::string> {
        for (size_t i = 1; i + 1 < arguments_.size(); ++i)
            if (arguments_[i] == name) return arguments_[i + 1];
        return std::nullopt;
    };
    try {
        const fs::path outFolder = option("--morv-out") ? fs::path(*option("--morv-out")) : hood::userNeighborhoodsFolder().parent_path();
        if (const std::optional<std::string> hoodValue = option("--morv-hood")) {
            fs::path source = *hoodValue;
            std::error_code error;
            // A value that is not an existing folder is taken as the name of one of the game's
            // neighborhoods. The error_code overload reports failure as false instead of throwing.
            if (!fs::is_directory(source, error)) source = gameRoot_ / "DVData" / "Res" / "UserData" / "Neighborhoods" / *hoodValue;
            const bool insideGame = isWithinFolder(source, gameRoot_);
            // A neighborhood under the game's folder is written to a folder of the same name in
            // outFolder, so the game's own files stay as they are; one from elsewhere is edited in
            // place.
            const fs::path target = insideGame ? outFolder / source.filename() : source;
            // The first family saved from the game's neighborhood copies it; another program
            // doing the same at once uses that copy.
            if (insideGame) hood::ensureNeighborhoodCopy(source, target);
            // Another process saving the neighborhood would write the same files.
            std::optional<hood::NeighborhoodLock> lock;
            // The optional is declared outside this test so that a lock taken here is held to the
            // end of the branch, through the family, its photo and the callback. Without a target
            // folder no lock is taken.
            if (fs::is_directory(target, error)) lock = hood::NeighborhoodLock::acquire(target, kSaveLockWait);

            // One engine serves the whole family, so the members' genomes come from successive
            // draws and not from the same sequence.
            std::mt19937 engine(std::random_device{}());
            const genetics::RandomBelow random = genetics::randomBelow(engine);
            std::vector<hood::NewFamilyMember> records;
            std::vector<std::shared_ptr<const RgbaImage>> portraits;
            for (Member& m : family_) {
                hood::NewFamilyMember r;
                const Character& c = m.character;
                r.firstName = c.firstName;
                r.lastName = !c.familyName.empty() ? c.familyName : familyName_;
                r.ageFlag = static_cast<int32_t>(c.age);
                r.gender = static_cast<int32_t>(c.gender);
                r.kindCode = static_cast<int32_t>(c.fitness);
                r.personality = m.personality;
                r.personValue46 = m.aspiration;
                r.personValue70 = m.sign;
                r.genetics = genetics::genomeFromCharacter(morv::guidText(c.hairToneId), morv::guidText(c.skinToneId),
                                                           c.eyeColor, c.gender == 1, random)
                                 .toProperties();
                // Members tie to each other by id, while the record wants the position in family_.
                // If family_[1] has id 9, a tie to 9 becomes {1, kind}. A tie to an id no longer
                // in the family is dropped.
                for (const auto& [otherId, kind] : m.ties) {
                    for (size_t k = 0; k < family_.size(); ++k)
                        if (family_[k].id == otherId) r.ties.emplace_back(static_cast<uint64_t>(k), kind);
                }
                r.clothing = morv::outfitPartKeys(catalog_, c);
                // The package gets the last name settled above and an encoded portrait; both go
                // into a copy so that the member being saved keeps its own character unchanged.
                Character copy = c;
                copy.familyName = r.lastName;
                if (std::shared_ptr<const RgbaImage> portrait = ensurePortrait(m)) {
                    copy.portrait = encodePng(*portrait);
                    // Only portraits that exist are collected, so the family photo has no blank
                    // places for members without one.
                    portraits.push_back(portrait);
                }
                // copy is captured by value because the record outlives this pass of the loop, at
                // whose end the local is destroyed.
                r.writeCharacter = [this, copy](const std::string& stem, TemporaryFile& file) {
                    return morv::exportTavi(resources_, catalog_, faceBuilder(), copy, stem, file, true).guid;
                };
                records.push_back(std::move(r));
            }
            const hood::FamilyWriteResult written = hood::writeFamily(source, target, familyName_, "", records, 1, !insideGame);
            // By now the family is written, so a failed photo is only logged. Let through to the
            // outer handler, it would report the whole save as failed.
            if (!portraits.empty()) {
                try {
                    hood::writeFamilyThumbnail(written.folder, written.familyId, encodePng(morv::composeFamilyPhoto(portraits)));
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "quolvet: morv: family photo: %s\n", error.what());
                }
            }
            message_ = "Fam\xC3\xADlia " + familyName_ + " (" + std::to_string(written.familyId) + ") salva em " +
                       written.folder.string();
            std::printf("quolvet: morv: family %u \"%s\" written to %s:", written.familyId, familyName_.c_str(),
                        written.folder.string().c_str());
            for (const fs::path& file : written.characterPaths) std::printf(" %s", file.filename().string().c_str());
            std::printf("\n");
            std::fflush(stdout);
            // Runs after the write has succeeded, and while any neighborhood lock taken above is
            // still held.
            if (onFamilySaved) onFamilySaved(written.familyId);
        } else {
            const fs::path folder = outFolder / "MORV";
            fs::create_directories(folder);
            // Numbered after what an earlier save left there, never over it.
            const std::vector<fs::path> folders{folder};
            // The free number is looked up once; the loop then counts on from it, so the members
            // get consecutive numbers.
            uint32_t number = hood::nextCharacterNumber("MORV", folders);
            for (const Member& m : family_) {
                const std::string stem = hood::characterFileStem("MORV", number++);
                const fs::path path = folder / (stem + ".package");
                morv::exportTavi(resources_, catalog_, faceBuilder(), m.character, stem, path, true);
                std::printf("quolvet: morv: wrote %s\n", path.string().c_str());
            }
            message_ = "Tavis salvos em " + folder.string();
        }
    } catch (const std::exception& error) {
        // Failures of both routes end here. family_ is not emptied, so the user can try to save
        // again.
        message_ = std::string("Erro ao salvar: ") + error.what();
        std::fprintf(stderr, "quolvet: morv: %s\n", error.what());
    }
    std::fflush(stdout);
    dirty_ = true;
}

}  // namespace qvt
