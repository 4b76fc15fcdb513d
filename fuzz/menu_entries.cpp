// The main menu's neighborhoods: of two folders, the second's package or picture is the
// input (the first byte says which), the other file the test writers'. Their entries are
// read as the menu reads them, and for half the inputs the menu of the front end's scripts
// shows them with the second one's details. A package that fails only leaves its entry without a title of its
// own; nothing may escape.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/choice.h"
#include "fuzz/memory_temp.h"
#include "media/image.h"
#include "res/resource_index.h"
#include "tests/ui/front/front_fixture.h"
#include "tests/support/front_end_package.h"
#include "tests/support/neighborhood_builder.h"
#include "tools/seeds/menu_entries_selector.h"
#include "ui/front/main_menu.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;
using seeds::MenuEntriesSelector;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

struct Fixture {
    test::FrontData front;
    fs::path hoods = front.data / "Neighborhoods";
    fs::path first, second;
    std::vector<uint8_t> package, picture;  // the second folder's own

    Fixture() {
        for (const char* name : {"N001", "N002"}) {
            test::NeighborhoodBuilder builder(name);
            builder.displayNames(std::string("Bairro ") + name, "uma historia");
            builder.file(std::string(name) + "_Neighborhood.png", encodePng(test::neighborhoodPicture(name)));
            (name[3] == '1' ? first : second) = builder.write(hoods);
            if (name[3] == '2') {
                package = builder.buildPackage();
                picture = encodePng(test::neighborhoodPicture(name));
            }
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void write(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::preferMemoryTemporaryFolder();
    (void)fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] >= seeds::kMenuEntriesSelectorCount) return 0;
    Fixture& f = fixture();
    const bool picture = static_cast<MenuEntriesSelector>(data[0]) == MenuEntriesSelector::Picture;
    const fs::path packagePath = f.second / "N002_Neighborhood.package", picturePath = f.second / "N002_Neighborhood.png";
    if (picture) {
        write(packagePath, f.package.data(), f.package.size());
        write(picturePath, data + 1, size - 1);
    } else {
        write(packagePath, data + 1, size - 1);
        write(picturePath, f.picture.data(), f.picture.size());
    }
    std::vector<MenuEntry> entries = buildMenuEntries({f.first, f.second, f.hoods / "N003"});
    expect(entries.size() == 3);
    for (const MenuEntry& entry : entries) {
        expect(!entry.title.empty());
        if (entry.picture) expect(entry.picture->pixels.size() == size_t(entry.picture->width) * entry.picture->height * 4);
    }
    // The details of the second entry over the page that lists them all: its fonts cost more
    // than the rest of the input, so half the inputs (by their hash) show it.
    if (fuzz::hashOf(data, size) % 2 == 0) {
        MainMenu menu(*f.front.index, f.front.data.path(), std::move(entries), false);
        menu.selectNeighborhood(1);
        (void)menu.screen(1280, 720);
    }
    return 0;
}
