/*
 * Builds the demo's loading screens, its TV and its movies out of generated pictures, tones and
 * meshes. Two functions hand back resources for the caller to put in a package, and writeDemoMedia
 * writes movies, the broadcast settings and two text packages straight under the data folder. The
 * parts of the TV find each other by name: the mesh name, the channel name, the material names and
 * the model name each appear in more than one resource, so a rename has to reach all its uses.
 */
#include "tools/demo/media.h"

#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "media/audio/pcm.h"
#include "media/image.h"
#include "media/movie/reia.h"
#include "res/object_definition.h"
#include "res/resource_key.h"
#include "res/resource_writers.h"
#include "scene/mesh_data.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/house_scene.h"
#include "tests/support/movie_writer.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/ui_package.h"

namespace qvt::demo {
namespace {

namespace fs = std::filesystem;

// A picture of one colour with a light frame and a darker square in its middle.
RgbaImage framedPicture(int width, int height, std::array<uint8_t, 3> colour) {
    // The picture starts opaque, and the loops below write just the first three bytes of a pixel,
    // so alpha stays 255.
    RgbaImage image = test::solidImage(width, height, {colour[0], colour[1], colour[2], 255});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel, row by row; y is widened before the multiplication so that the
            // offset is computed in size_t.
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            const bool frame = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
            // The comparisons are strict: for 240 by 160 the square covers x 81 to 159 and y 55 to
            // 105.
            const bool middle = std::abs(x - width / 2) < width / 6 && std::abs(y - height / 2) < height / 6;
            if (frame) p[0] = p[1] = p[2] = 235;
            if (middle)
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(colour[c] / 2);
        }
    return image;
}

// Frames of one colour moving toward another, a key frame every 15.
std::vector<test::MovieFrameSpec> colourFrames(int width, int height, int count, std::array<uint8_t, 3> from,
                                               std::array<uint8_t, 3> to) {
    // These frames come with pictures of their own, which the loop tints instead of replacing, so
    // consecutive frames still differ where the two colours are close.
    std::vector<test::MovieFrameSpec> frames = test::movieFrames(width, height, count, 15);
    for (int i = 0; i < count; ++i) {
        RgbaImage& image = frames[static_cast<size_t>(i)].picture;
        // Runs from 0 on the first frame to exactly 1 on the last, so with 22 frames the divisor
        // is 21. A single frame would divide by zero and takes t = 0.
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        // Half the frame's own picture, half the blended colour: a byte of 100 under a target of
        // 240 at t = 1 becomes 170. The mean of two byte values fits a byte again, and alpha is
        // skipped.
        for (size_t p = 0; p < image.pixels.size(); p += 4)
            for (int c = 0; c < 3; ++c)
                image.pixels[p + c] = static_cast<uint8_t>((image.pixels[p + c] + from[c] * (1 - t) + to[c] * t) / 2);
    }
    return frames;
}

// A box from z0 to z1, centred on the tile; the +x face shows its square upright to a
// viewer in front of it.
MeshData boxMesh(const char* name, float depth, float width, float z0, float z1) {
    // Depth runs along x and width along y, so the set's body, 0.44 deep, has its front face at x
    // = 0.22.
    return test::boxMesh(name, {-depth / 2, -width / 2, z0}, {depth / 2, width / 2, z1});
}

// The screen: one quad a little in front of the set's +x face, 4:3 like the channel's
// pictures.
MeshData screenMesh() {
    MeshData mesh;
    mesh.name = kTvScreenMesh;
    // Taking kTvX off turns the screen's place on the lot into one relative to the object: x is
    // 0.23, which leaves 0.01 to the body's face at 0.22 so that the two do not fight for depth.
    // The quad is 0.64 wide and 0.48 high.
    constexpr float x = kTvScreenX - kTvX, y = 0.32f, z0 = kTvScreenZ - 0.24f, z1 = kTvScreenZ + 0.24f;
    mesh.positions = {{x, -y, z0}, {x, y, z0}, {x, y, z1}, {x, -y, z1}};
    mesh.normals.assign(4, {1, 0, 0});
    // Seen from +x, y grows to the right and z upward, so u follows y, and v is 0 along the top
    // edge.
    mesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Both triangles run counter-clockwise for a viewer on the +x side, in agreement with the
    // normals.
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// The parent folders come first because an ofstream does not create them. Binary mode keeps the
// line ends as given, and the temporary stream is flushed and closed at the end of its statement.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

std::vector<test::PackageResource> loadingScreenResources() {
    std::vector<test::PackageResource> out;
    const std::array<uint8_t, 3> tints[] = {{40, 50, 110}, {30, 90, 60}, {90, 60, 30}, {70, 40, 90},
                                            {30, 80, 100}, {100, 40, 50}, {60, 70, 80}};
    // The bound has to equal the number of tints, and the last instance, with i = 6, is
    // 0x8DA3ADED.
    for (uint32_t i = 0; i < 7; ++i) {
        // Declared inside the loop so that one animation's raw frames are freed before the next is
        // made: 30 frames of 818 by 600 at four bytes a pixel are about 59 million bytes.
        std::vector<RgbaImage> frames;
        for (int f = 0; f < 30; ++f) frames.push_back(test::reiaPicture(818, 600, f, 30, tints[i]));
        out.push_back({{0, kReiaGroup, 0x8DA3ADE7 + i, 0}, test::reiaBytes(frames)});
    }
    const std::array<uint8_t, 3> colours[] = {{200, 120, 60}, {80, 160, 90}, {70, 110, 190}, {160, 80, 150}, {190, 170, 60}};
    for (uint32_t i = 0; i < 5; ++i)
        out.push_back(test::uiImageResource(kReiaGroup, 0x8DA3ADF0 + i, framedPicture(240, 160, colours[i])));
    return out;
}

std::vector<test::PackageResource> tvResources() {
    // The tree numbers serve twice, in the function table and as BHAV instances, and so must stay
    // the same in both.
    constexpr uint16_t kInitTree = 0x1000, kMainTree = 0x1001, kNewMaterials = 136, kReplacedMaterials = 135;
    test::ObjdBuilder objd;
    // The two escaped bytes are one accented letter in UTF-8; the "o" after them is no hex digit,
    // so the escape ends there. ModelName 0 goes with the first string of STR# 0x85 below.
    objd.name("TV - Demo").title("Televis\xC3\xA3o").wordCount(100).guid(kTvGuid).word(objd_word::Type, 4).word(objd_word::ModelName, 0);
    Objf functions;
    functions.name = "TV - Demo";
    functions.entries = {{0, kInitTree}, {0, kMainTree}};
    test::BhavAssembler init("init");
    // Nothing needs preparing: the one step clears temp 0, and both its exits return true.
    init.expression(test::Operand::temp(0), test::op::Assign, test::Operand::literal(0), test::Target::returnTrue(),
                    test::Target::returnTrue());
    // Main: the screen takes the channel (material 0 over replaced material 0, on the
    // object whose id is its own object data 11) every tick, so that a lot resumed from a
    // save, whose VM keeps no overrides, tunes it again at once.
    test::OperandBytes tune{};
    tune[5] = 3;
    tune[6] = 11;
    test::BhavAssembler main("main");
    main.arguments(1).label("tune").instruction(109, tune);
    // Parameter 0 is the wait, 1 here against the mailbox's 100, and it is set again on each
    // round. Both exits of the wait lead back to "tune", so the loop does not end here.
    main.expression(test::Operand::param(0), test::op::Assign, test::Operand::literal(1))
        .instruction(0, {}, test::Target::label("tune"), test::Target::label("tune"));
    std::vector<test::PackageResource> out = {
        {{type::OBJD, kTvGroup, 0x80, 0}, objd.build()},
        {{type::OBJf, kTvGroup, 0x80, 0}, test::buildObjf(functions)},
        {{type::STR, kTvGroup, 0x85, 0}, writeStringTable({kTvModel})},
        {{type::STR, kTvGroup, kNewMaterials, 0}, writeStringTable({kTvChannel})},
        {{type::STR, kTvGroup, kReplacedMaterials, 0}, writeStringTable({kTvScreenMesh})},
        {{type::BHAV, kTvGroup, kInitTree, 0}, init.build()},
        {{type::BHAV, kTvGroup, kMainTree, 0}, main.build()},
    };
    // A dark set on a wooden stand; the screen is black until it is tuned.
    const struct {
        const char* material;
        std::array<uint8_t, 4> colour;
    } looks[] = {{"tv_demo_stand", {120, 85, 55, 255}}, {"tv_demo_body", {45, 45, 50, 255}}, {"tv_demo_screen", {5, 5, 5, 255}}};
    for (const auto& look : looks) {
        out.push_back(test::textureResource(look.material, test::solidImage(16, 16, look.colour)));
        out.push_back(test::standardMaterialResource(look.material, look.material));
    }
    // Meshes and materials pair up by position: stand, body, screen. A mesh added to one list
    // needs its material at the same place in the other.
    for (test::PackageResource& r :
         test::modelResources(kTvModel, {boxMesh("stand", 0.4f, 0.9f, 0, 0.4f), boxMesh("body", 0.44f, 0.8f, 0.4f, 1.0f), screenMesh()},
                              {"tv_demo_stand", "tv_demo_body", "tv_demo_screen"}))
        out.push_back(std::move(r));
    return out;
}

// A frame lasts 66.67 ms, which is 15 a second: the 22 frames of an intro take about 1.47 s under
// a tone of 1.5 s.
void writeDemoMedia(const fs::path& data) {
    const fs::path movies = data / "Movies";
    const Pcm tone = test::sineTone(440, 1.5, 22050, 2, -9);
    test::writeMovieFile(movies / "vantrellogo_audio.movie", colourFrames(128, 96, 22, {220, 200, 80}, {240, 240, 240}),
                         66.66666666666667, &tone);
    const Pcm lower = test::sineTone(330, 1.5, 22050, 2, -9);
    test::writeMovieFile(movies / "intro_eng_audio.movie", colourFrames(128, 96, 22, {60, 120, 200}, {200, 80, 60}),
                         66.66666666666667, &lower);
    // One channel: two programmes of 2 s and two commercials of 1 s, each with its tone.
    const struct {
        const char* path;
        std::array<uint8_t, 3> from, to;
        int frames;
        double hz;
    } tv[] = {{"TV/Novelas/novela_1.movie", {200, 60, 60}, {230, 120, 80}, 30, 262},
              {"TV/Novelas/novela_2.movie", {60, 180, 80}, {40, 120, 160}, 30, 294},
              {"TV/Comerciais/comercial_1.movie", {230, 210, 40}, {250, 250, 250}, 15, 523},
              {"TV/Comerciais/comercial_2.movie", {200, 60, 200}, {60, 60, 200}, 15, 587}};
    for (const auto& m : tv) {
        // Dividing by the 15 frames a second gives the sound the length of its pictures: 2 s for
        // 30 frames, 1 s for 15.
        const Pcm sound = test::sineTone(m.hz, m.frames / 15.0, 22050, 1, -12);
        test::writeMovieFile(movies / m.path, colourFrames(64, 48, m.frames, m.from, m.to), 66.66666666666667, &sound);
    }
    // The section [Novelas] bears the name in kTvChannel, which the TV's main tree tunes to, and
    // its folders are the ones the movies above were written to.
    writeText(data / "UserData" / "Config" / "Broadcast.ini",
              "; The demo's broadcasts\n[Broadcasts]\nchannels = 1\n\n[Novelas]\nfolder = TV\\Novelas\n"
              "commercialFolder = TV\\Comerciais\ncommercialInterval = 120\n");
    // Strings are found by index, so the two empty ones hold the places 0 and 1 and put the real
    // texts at 2 and 3.
    test::writePackage(data / "Text" / "UIText.package",
                       {test::uiStringsResource(0xFFFFFFFF, 7, {"", "", "Criar uma família", "A família %s"})});
    // 44 empty strings make 43 the last valid index; just the two set below have text.
    std::vector<std::string> hood(44, "");
    hood[15] = "Carregando o bairro";
    hood[43] = "Tutorial";
    test::writePackage(data / "Text" / "Neighborhood.package", {test::uiStringsResource(0xFFFFFFFF, 132, hood)});
}

}  // namespace qvt::demo
