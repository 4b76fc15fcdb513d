// What the neighborhood's panels show from other files: family pictures, lot pictures and
// lot values, Tavi portraits, decoration thumbnails and the neighborhood picture. Each is
// read once and cached, failures included; a reading error is reported once a key and
// never reaches the layout.
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

#include "modes/hood/hood_ui.h"
#include "modes/hood_world/hood_edits.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/warn_once.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kImageType = 0x856DDBAC;
constexpr uint32_t kFamilyPictureType = 0x8C3CE95A;
constexpr uint32_t kSimiType = 0x53494D49;
constexpr uint32_t kLotPictureInstance = 0x35CA0000;
constexpr uint32_t kDecorationThumbGroup = 0x499DB772;

// The error_code overload of exists does not throw, so a path that cannot be examined counts as
// absent, just as an empty one does.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

// A null pointer stored in a cache means the picture was looked for and not found. The cache keeps
// ownership, so callers must not delete the result or hold it past its entry.
const RgbaImage* cached(const std::unique_ptr<RgbaImage>& image) { return image.get(); }

}  // namespace

// Walks the record in order, since the fields before the values vary in number with the version,
// which sits at byte 68. Versions below 37 return default values, 37 to 172 fill two values, and
// 173 upward fill three.
LotSimValues readLotSimValues(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    reader.skip(64);
    reader.readU32();
    const uint32_t version = reader.readU32();
    reader.readU32();
    // Each table entry takes two bytes; widening before the multiplication keeps a large count
    // from wrapping.
    reader.skip(2 * static_cast<uint64_t>(simulatorGlobalsCount(version)));
    if (version < 18) reader.readU32();
    reader.readU32();
    reader.readU16();
    if (version > 1) reader.readU32();
    if (version > 13) reader.skip(8);
    if (version >= 15) reader.readU32();
    LotSimValues values;
    if (version < 37) return values;
    values.lotValue = reader.readU32();
    values.second = reader.readU32();
    if (version >= 173) values.third = reader.readU32();
    values.present = true;
    return values;
}

// Looks through one package for a decodable picture whose instance lies in low to high, both ends
// included. With firstWins the first in entry order is taken, not the lowest instance; without it
// a later match replaces an earlier one. Exceptions go to the caller, which must catch them.
std::unique_ptr<RgbaImage> HoodUi::scanPackage(const fs::path& path, uint32_t type, uint32_t low, uint32_t high,
                                               bool firstWins) const {
    if (!fileExists(path)) return nullptr;
    DbpfPackage package(path);
    std::unique_ptr<RgbaImage> picture;
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type != type || entry.instance < low || entry.instance > high) continue;
        // An entry that does not decode is passed over, so it neither ends the search nor replaces
        // a picture already found.
        if (auto image = decodeImage(package.read(entry))) {
            picture = std::make_unique<RgbaImage>(std::move(*image));
            if (firstWins) break;
        }
    }
    return picture;
}

const RgbaImage* HoodUi::familyPicture(uint32_t id) {
    if (const auto found = familyPictures.find(id); found != familyPictures.end()) return cached(found->second);
    std::unique_ptr<RgbaImage> picture;
    try {
        picture = scanPackage(familyThumbsPath, kFamilyPictureType, id, id, false);
    } catch (const std::exception& error) {
        reportOnce("family picture", std::to_string(id), error.what());
    }
    // Stored even when null, so a family without a picture costs one package scan and not one per
    // call.
    return cached(familyPictures[id] = std::move(picture));
}

const RgbaImage* HoodUi::lotPicture(const HoodLot& lot) {
    if (const auto found = lotPictures.find(lot.id); found != lotPictures.end()) return cached(found->second);
    std::unique_ptr<RgbaImage> picture;
    // A lot without a package skips the scan but still gets a null entry below.
    if (!lot.packagePath.empty()) {
        try {
            picture = scanPackage(lot.packagePath, kImageType, kLotPictureInstance, kLotPictureInstance, false);
        } catch (const std::exception& error) {
            reportOnce("lot picture", lot.packagePath.string(), error.what());
        }
    }
    return cached(lotPictures[lot.id] = std::move(picture));
}

LotSimValues HoodUi::lotSimValues(const HoodLot& lot) {
    if (const auto found = lotValues.find(lot.id); found != lotValues.end()) return found->second;
    LotSimValues values;
    if (fileExists(lot.packagePath)) {
        try {
            DbpfPackage package(lot.packagePath);
            for (const DbpfEntry& entry : package.entries()) {
                if (entry.type != kSimiType || entry.instance != 1) continue;
                values = readLotSimValues(package.read(entry));
                // The first matching record decides; later ones are not read.
                break;
            }
        } catch (const std::exception& error) {
            reportOnce("lot value", std::to_string(lot.id), error.what());
            values = {};
        }
    }
    return lotValues[lot.id] = values;
}

// The first answer stays for as long as its entry does, so a lot whose price changes keeps the old
// value until the entry is removed. An unknown lot is cached too, with present left at its
// default.
LotAppraisalValue HoodUi::lotAppraisal(uint32_t lotId) {
    if (const auto found = appraisals.find(lotId); found != appraisals.end()) return found->second;
    LotAppraisalValue value;
    if (const hood::Lot* lot = hood.lot(lotId)) value = {hood::appraiseLot(*lot).price, true};
    return appraisals[lotId] = value;
}

// Adds the family's funds to the price of the lot named in its own record, not of the lot passed
// in, which serves only to find the family. Funds of 20000 and a lot appraised at 35000 give
// 55000; with lot id 0 the funds stand alone.
int64_t HoodUi::familyWorth(const HoodLot& lot) {
    const hood::Family* family = hood.family(static_cast<uint32_t>(lot.familyId));
    if (!family) return 0;
    int64_t worth = static_cast<int64_t>(family->record.funds);
    if (family->record.lotId != 0) {
        const LotAppraisalValue appraisal = lotAppraisal(family->record.lotId);
        if (appraisal.present) worth += appraisal.value;
    }
    return worth;
}

const RgbaImage* HoodUi::taviPicture(const fs::path& path) {
    const std::string key = path.string();
    if (const auto found = taviPictures.find(key); found != taviPictures.end()) return cached(found->second);
    std::unique_ptr<RgbaImage> picture;
    // Tells an exception apart from a plain absence: after an exception, with a renderer set,
    // nothing is cached and a later call tries again, while reportOnce holds the message to one
    // per path.
    bool failed = false;
    try {
        // A stored picture is preferred unless renderHeads is set; only when none was found is a
        // portrait rendered.
        if (!renderHeads && fileExists(path)) picture = scanPackage(path, kImageType, 1, 255, true);
        if (!picture && renderingAllowed && renderPortrait && !path.empty())
            if (auto rendered = renderPortrait(path)) picture = std::make_unique<RgbaImage>(std::move(*rendered));
    } catch (const std::exception& error) {
        reportOnce("Tavi picture", key, error.what());
        failed = true;
    }
    // A portrait still to be rendered waits for the lot panel to open.
    if (!picture && renderPortrait && (!renderingAllowed || failed)) return nullptr;
    return cached(taviPictures[key] = std::move(picture));
}

// Fills the thumbnail cache for the decorations on the current page, so that the callback set here
// only has to look them up. The callback captures this and must not be called after this object is
// gone.
void HoodUi::prefetchDecorations() {
    bins->decorationPictures = [this](uint32_t id) { return decorationThumbnail(id); };
    for (const uint32_t id : bins->decorationsOnPage()) {
        if (decorationThumbs.count(id)) continue;
        const hood::DecorProduct* product = nullptr;
        for (const hood::DecorProduct& p : bins->decorationCatalog())
            if (p.guid == id) {
                product = &p;
                break;
            }
        // An id missing from the catalog gets no cache entry and is looked up again on the next
        // call.
        if (!product) continue;
        std::unique_ptr<RgbaImage> picture;
        try {
            if (product->thumbnailGroupId == kDecorationThumbGroup && product->thumbnailInstanceId != 0)
                if (const RgbaImage* image = resources_->image(kImageType, kDecorationThumbGroup, product->thumbnailInstanceId))
                    picture = std::make_unique<RgbaImage>(*image);
            if (!picture && renderDecoration)
                if (auto rendered = renderDecoration(*product)) picture = std::make_unique<RgbaImage>(std::move(*rendered));
        } catch (const std::exception& error) {
            reportOnce("decoration picture", std::to_string(id), error.what());
        }
        decorationThumbs[id] = std::move(picture);
    }
    dirty = true;
}

// Never loads anything: null means either not fetched yet or fetched without success.
const RgbaImage* HoodUi::decorationThumbnail(uint32_t id) const {
    const auto found = decorationThumbs.find(id);
    return found == decorationThumbs.end() ? nullptr : found->second.get();
}

}  // namespace qvt
