// menu_entries seeds: a neighborhood package with its display names, and a picture, each
// from the test writers.
#include "media/image.h"
#include "tests/support/front_end_package.h"
#include "tests/support/neighborhood_builder.h"
#include "tools/seeds/menu_entries_selector.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(menu_entries) {
    using namespace qvt;
    using S = seeds::MenuEntriesSelector;
    test::NeighborhoodBuilder builder("N002");
    builder.displayNames("Bairro Novo", "a story of the neighborhood");
    return {seeds::selectedSeed(S::Package, builder.buildPackage()),
            seeds::selectedSeed(S::Picture, encodePng(test::neighborhoodPicture("N002")))};
}
