#include "tools/demo/media.h"

#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "media/audio/pcm.h"
#include "media/image.h"
#include "media/movie/reia.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tests/support/ui_package.h"

namespace qvt::demo {
namespace {

namespace fs = std::filesystem;

// A picture of one colour with a light frame and a darker square in its middle.
RgbaImage framedPicture(int width, int height, std::array<uint8_t, 3> colour) {
    RgbaImage image = test::solidImage(width, height, {colour[0], colour[1], colour[2], 255});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            const bool frame = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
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
    std::vector<test::MovieFrameSpec> frames = test::movieFrames(width, height, count, 15);
    for (int i = 0; i < count; ++i) {
        RgbaImage& image = frames[static_cast<size_t>(i)].picture;
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        for (size_t p = 0; p < image.pixels.size(); p += 4)
            for (int c = 0; c < 3; ++c)
                image.pixels[p + c] = static_cast<uint8_t>((image.pixels[p + c] + from[c] * (1 - t) + to[c] * t) / 2);
    }
    return frames;
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

std::vector<test::PackageResource> loadingScreenResources() {
    std::vector<test::PackageResource> out;
    const std::array<uint8_t, 3> tints[] = {{40, 50, 110}, {30, 90, 60}, {90, 60, 30}, {70, 40, 90},
                                            {30, 80, 100}, {100, 40, 50}, {60, 70, 80}};
    for (uint32_t i = 0; i < 7; ++i) {
        std::vector<RgbaImage> frames;
        for (int f = 0; f < 30; ++f) frames.push_back(test::reiaPicture(818, 600, f, 30, tints[i]));
        out.push_back({{0, kReiaGroup, 0x8DA3ADE7 + i, 0}, test::reiaBytes(frames)});
    }
    const std::array<uint8_t, 3> colours[] = {{200, 120, 60}, {80, 160, 90}, {70, 110, 190}, {160, 80, 150}, {190, 170, 60}};
    for (uint32_t i = 0; i < 5; ++i)
        out.push_back(test::uiImageResource(kReiaGroup, 0x8DA3ADF0 + i, framedPicture(240, 160, colours[i])));
    return out;
}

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
        const Pcm sound = test::sineTone(m.hz, m.frames / 15.0, 22050, 1, -12);
        test::writeMovieFile(movies / m.path, colourFrames(64, 48, m.frames, m.from, m.to), 66.66666666666667, &sound);
    }
    writeText(data / "UserData" / "Config" / "Broadcast.ini",
              "; The demo's broadcasts\n[Broadcasts]\nchannels = 1\n\n[Novelas]\nfolder = TV\\Novelas\n"
              "commercialFolder = TV\\Comerciais\ncommercialInterval = 120\n");
    test::writePackage(data / "Text" / "UIText.package",
                       {test::uiStringsResource(0xFFFFFFFF, 7, {"", "", "Criar uma família", "A família %s"})});
    std::vector<std::string> hood(44, "");
    hood[15] = "Carregando o bairro";
    hood[43] = "Tutorial";
    test::writePackage(data / "Text" / "Neighborhood.package", {test::uiStringsResource(0xFFFFFFFF, 132, hood)});
}

}  // namespace qvt::demo
