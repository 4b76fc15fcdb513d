// Object catalog seeds: a chair's OBJD, CTSS and model names as the target splits them
// (whole, with a short OBJD, with a title and no texts), and thumbnails packages of the
// chair's key (a PNG, bytes that decode to nothing, another type).
#include <string>

#include "media/image.h"
#include "modes/buy/object_catalog.h"
#include "res/dbpf_writer.h"
#include "res/resource_writers.h"
#include "tests/support/ui_package.h"
#include "tools/seeds/object_catalog_input.h"
#include "tools/seeds/seeds.h"

namespace {

using namespace qvt;
using namespace qvt::seeds::catalog_input;

std::vector<uint8_t> resources(const std::vector<uint8_t>& objd, const std::vector<uint8_t>& ctss,
                               const std::vector<uint8_t>& models) {
    std::vector<uint8_t> out{0};
    for (const std::vector<uint8_t>* part : {&objd, &ctss}) {
        out.push_back(static_cast<uint8_t>(part->size()));
        out.push_back(static_cast<uint8_t>(part->size() >> 8));
        out.insert(out.end(), part->begin(), part->end());
    }
    out.insert(out.end(), models.begin(), models.end());
    return out;
}

std::vector<uint8_t> thumbnailsPackage(uint32_t type, const std::vector<uint8_t>& image) {
    DbpfWriter writer;
    writer.add({type, 0, catalogThumbnailKey(kGroup, kModelName), 0}, image, false);
    std::vector<uint8_t> out{1};
    const std::vector<uint8_t> package = writer.serialize();
    out.insert(out.end(), package.begin(), package.end());
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(object_catalog) {
    const std::vector<uint8_t> models = writeStringTable({kModelName, "second_model"});
    const std::vector<uint8_t> png = encodePng(test::solidImage(8, 8, {200, 120, 40, 255}));
    return {
        resources(chairObjd().build(), chairStrings(), models),
        resources(test::ObjdBuilder().name("Short").wordCount(40).word(37, 1).build(), chairStrings(), models),
        resources(chairObjd().title("A title").word(8, 3).word(9, 0xFFFF).build(), {}, {}),
        thumbnailsPackage(kCatalogThumbnailType, png),
        thumbnailsPackage(kCatalogThumbnailType, {1, 2, 3, 4}),
        thumbnailsPackage(0x856DDBAC, png),
    };
}
