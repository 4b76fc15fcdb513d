/*
 * Builds a complete character package from a Character: face and overlay models for its life stage
 * and the next, skin materials, the AGED data with its key lists and skin sets, a definition,
 * names and portrait. Export::build fixes the order of the steps, since each reads what earlier
 * ones left in the members: names and tones, then overlays, then models_, then keys_. Resources
 * gather in writer_ and are written out only once build has succeeded. extractCharacterPackage
 * instead copies the group of a character already in the index, moving it to the local group.
 */
#include "scene/character_export.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <random>
#include <set>
#include <string_view>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/dbpf_writer.h"
#include "res/hex_string.h"
#include "res/object_definition.h"
#include "res/package_replace.h"
#include "res/text_config.h"
#include "res/warn_once.h"
#include "scene/default_parts.h"
#include "scene/face_assembly.h"
#include "scene/lxnr.h"
#include "scene/material_block.h"
#include "scene/part_filters.h"
#include "scene/part_models.h"
#include "scene/part_textures.h"
#include "scene/rcol.h"
#include "scene/sg_resource.h"
#include "scene/shape.h"

namespace qvt::morv {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kLocalGroup = 0xFFFFFFFF;
constexpr uint32_t kSkeletonGroup = 0x1C0532FA;
constexpr size_t kObjdNameSize = 64;
// The words follow the 64-byte name and a 4-byte version, so word w lies at byte 68 + 2w.
constexpr size_t kObjdWordsStart = kObjdNameSize + 4;
constexpr size_t kPlainObjdWords = 80;
constexpr uint16_t kPersonType = 2;
constexpr uint32_t kStringItemType = 0x0B8BEA18;
constexpr const char* kNoCreator = "00000000-0000-0000-0000-000000000000";
constexpr const char* kNoHairTone = "00000000-0000-0000-0000-000000000000";
constexpr ResourceKey kZeroKey{0, 0, 0, 0};

// The definition holds the GUID as two 16-bit words: low 0x1234 and high 0x0FD5 give 0x0FD51234.
uint32_t objdGuid(const Objd& objd) {
    return static_cast<uint32_t>(objd.word(objd_word::GuidLow)) | static_cast<uint32_t>(objd.word(objd_word::GuidHigh)) << 16;
}

// Stores the low byte first. A word that would pass the end is skipped, so the size of the
// definition never changes here.
void storeWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    if (at + 2 > bytes.size()) return;
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A person's definition with nothing but its name and GUID: the name, a version, 80 words.
std::vector<uint8_t> plainPersonDefinition() {
    std::vector<uint8_t> out(kObjdNameSize, 0);
    appendU32(out, 0x8C);
    // Brings the size to 64 + 4 + 160 = 228 bytes, with every word zero; four more zero bytes
    // follow.
    out.resize(kObjdWordsStart + 2 * kPlainObjdWords, 0);
    appendU32(out, 0);
    return out;
}

// The name, type and GUID of a character's copy of a definition.
void nameDefinition(std::vector<uint8_t>& objd, const std::string& name, uint32_t guid) {
    if (objd.size() < kObjdNameSize) objd.resize(kObjdNameSize, 0);
    // The whole field is cleared first so that no tail of a longer old name remains. The new name
    // is cut to 63 bytes, which leaves at least one terminating zero.
    std::fill(objd.begin(), objd.begin() + static_cast<std::ptrdiff_t>(kObjdNameSize), 0);
    const std::string cut = name.substr(0, kObjdNameSize - 1);
    std::copy(cut.begin(), cut.end(), objd.begin());
    storeWord(objd, kObjdWordsStart + 2 * objd_word::Type, kPersonType);
    storeWord(objd, kObjdWordsStart + 2 * objd_word::GuidLow, static_cast<uint16_t>(guid));
    storeWord(objd, kObjdWordsStart + 2 * objd_word::GuidHigh, static_cast<uint16_t>(guid >> 16));
}

// Every OBJD of the index in index order, each parsed one passed to visit until it says
// stop; those that do not parse are reported once under "OBJD".
template <typename Visit>
void forEachDefinition(const ResourceIndex& index, Visit&& visit) {
    for (const ResourceRef& ref : index.entriesOfType(type::OBJD)) {
        std::vector<uint8_t> bytes;
        Objd objd;
        // Only reading and parsing are guarded; an exception thrown by visit reaches the caller.
        try {
            bytes = index.readEntry(ref);
            objd = parseObjd(bytes);
        } catch (const std::exception& e) {
            reportOnce("OBJD", std::to_string(ref.entry->group) + ":" + std::to_string(ref.entry->instance), e.what());
            continue;
        }
        if (!visit(ref, objd, bytes)) return;
    }
}

// Reads every definition of the index to learn which GUIDs are in use, so it costs far more than
// the draw itself.
uint32_t drawGuid(const ResourceIndex& index) {
    std::set<uint32_t> taken;
    forEachDefinition(index, [&](const ResourceRef&, const Objd& objd, const std::vector<uint8_t>&) {
        taken.insert(objdGuid(objd));
        return true;
    });
    std::random_device device;
    std::mt19937 engine(device());
    return drawTaviGuid(taken, engine);
}

// Multiplying by an odd number modulo 2^32 is reversible, so two different GUIDs never get the
// same base name. GUID 1 gives "0x9e3779b1".
std::string baseName(uint32_t guid) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", guid * 0x9E3779B1u);
    return text;
}

// The resource name in the header of a geometry block.
std::string geometryBlockName(const std::vector<uint8_t>& gmdc, const std::string& what) {
    const Rcol rcol = parseRcol(gmdc);
    const RcolBlock* block = rcol.findBlock("cGeometryDataContainer");
    if (!block) throw FormatError(what + ": no cGeometryDataContainer");
    ByteReader reader(block->body.data(), block->body.size());
    // Skips the 32-bit value in front of the resource header.
    reader.readU32();
    return readSgResourceHeader(reader).resourceName;
}

// The shape of a model's CRES: its resource name, the GMND it draws (the last item of
// level 0, or the first) and its first part's material.
struct ShapeNames {
    std::vector<uint8_t> bytes;
    std::string shape, gmnd, material;
};

ShapeNames readShapeNames(const ResourceIndex& index, const ResourceKey& key, const std::string& notFound) {
    const std::optional<ResourceRef> ref = findWithoutHighId(index, key);
    if (!ref) throw FormatError(notFound);
    ShapeNames out;
    out.bytes = index.readEntry(*ref);
    const Rcol rcol = parseRcol(out.bytes);
    const RcolBlock* block = rcol.findBlock("cShape");
    if (!block) throw FormatError(notFound);
    const Shape shape = parseShapeBlock(block->body);
    out.shape = shape.resourceName;
    bool taken = false;
    for (const ShapeItem& item : shape.items) {
        // A level 0 item always replaces the choice, any other only when nothing is chosen yet.
        // Levels 1, 0, 0, 2 therefore end with the third item.
        if (item.level == 0 || !taken) out.gmnd = item.name, taken = true;
    }
    if (!shape.parts.empty()) out.material = shape.parts.front().material;
    return out;
}

// One chosen face overlay. The list holds at most one per bin and is sorted by layer; part points
// to a body part owned elsewhere, which must outlive the export.
struct SkinOverlay {
    const BodyPart* part;
    uint32_t layer, bin;
};

// A mesh overlay already written: cres is the key of the new copy, while category and family come
// from the source part and go into its property set.
struct MeshOverlay {
    ResourceKey cres;
    uint32_t category;
    std::string family;
};

// The models of one exported life stage. The first in models_ supplies the face and overlays that
// the AGED data refers to.
struct AgeModel {
    uint32_t age;
    ResourceKey faceCres;
    std::vector<MeshOverlay> overlays;
};

// Written in the binary form of a property set: the second 2 is the number of entries and must
// match the list below, in which each entry has a type and then its key and value, both preceded
// by their length.
std::vector<uint8_t> versionSet() {
    std::vector<uint8_t> out;
    appendU32(out, kPropertySetMagic);
    appendU16(out, 2);
    appendU32(out, 2);
    for (const auto& [key, value] : {std::pair<std::string_view, std::string_view>{"0", "Dovemere"}, {"1", "0.14.0.735"}}) {
        appendU32(out, kStringItemType);
        appendU32(out, static_cast<uint32_t>(key.size()));
        appendBytes(out, key);
        appendU32(out, static_cast<uint32_t>(value.size()));
        appendBytes(out, value);
    }
    return out;
}

// Serves a single run: build appends to the members and run moves the result out. The index,
// catalogue, builder and character are held by reference and must outlive it.
class Export {
public:
    Export(const ResourceIndex& index, const PartCatalog& catalog, FaceBuilder& builder, const Character& tavi)
        : index_(index), catalog_(catalog), builder_(builder), tavi_(tavi) {}

    TaviExportResult run(const std::string& fileStem, const fs::path& packagePath, bool withFaceData);
    // The package built into the temporary, its folder made already.
    TaviExportResult run(const std::string& fileStem, TemporaryFile& file, bool withFaceData);
    void build(const std::string& fileStem, bool withFaceData);

private:
    void chooseSkinOverlays();
    void exportFace(uint32_t stage);
    void exportMeshOverlays(uint32_t stage, const FittedFace& face, AgeModel& model);
    void writeSkinMaterial(uint32_t stage);
    void writeAgeData();
    void writeDefinition(const std::string& fileStem);
    void warn(std::string text) { result_.warnings.push_back(std::move(text)); }

    const ResourceIndex& index_;
    const PartCatalog& catalog_;
    FaceBuilder& builder_;
    const Character& tavi_;
    TaviExportResult result_;
    DbpfWriter writer_;
    std::string base_, skinTone_, hairTone_, code_;
    std::vector<SkinOverlay> skinOverlays_;
    std::vector<std::string> overlayFamilies_;
    std::vector<AgeModel> models_;
    // The AGED data refers to these keys by position, so entries may be appended but not moved or
    // removed.
    std::vector<ResourceKey> keys_;
};

void Export::chooseSkinOverlays() {
    const std::vector<BodyPart>& list = catalog_.list(part_list::TextureOverlays);
    // An elder takes tone 5 whatever hair tone the character has.
    const std::string wanted = tavi_.age == kElderAge ? guidText(5) : hairTone_;
    const auto add = [&](const BodyPart* part) {
        const uint32_t bin = property_set::uintField(part->properties, "bin");
        const uint32_t layer = property_set::uintField(part->properties, "layer");
        // A later overlay of the same bin takes the earlier one's place. The eyes are added first,
        // so a listed overlay that shares their bin replaces them; overlayFamilies_ still records
        // both families.
        const auto same = std::find_if(skinOverlays_.begin(), skinOverlays_.end(), [&](const SkinOverlay& o) { return o.bin == bin; });
        if (same != skinOverlays_.end()) {
            same->part = part, same->layer = layer;
        } else {
            skinOverlays_.push_back({part, layer, bin});
        }
        overlayFamilies_.push_back(partFamily(*part));
    };
    if (const BodyPart* eyes = findPartByFamily(list, tavi_.eyeColor)) add(eyes);
    for (const std::string& family : tavi_.skinOverlays) {
        const BodyPart* part = findPartByFamily(list, family);
        if (!part) {
            warn("no overlay " + family);
            continue;
        }
        // Subtypes 0 and 1 are exchanged for the variant in the wanted hair tone. A part without
        // the field reads as 0 and is included.
        if (property_set::uintField(part->properties, "subtype") <= 1) part = partInHairtone(catalog_, part, wanted);
        add(part);
    }
    // The order decides the texture numbers in writeSkinMaterial. Being stable, the sort leaves
    // overlays of equal layer in the order they were added.
    std::stable_sort(skinOverlays_.begin(), skinOverlays_.end(),
                     [](const SkinOverlay& a, const SkinOverlay& b) { return a.layer < b.layer; });
}

// Follows the named face from CRES through SHPE and GMND, then writes renamed copies linked to
// each other. The geometry alone does not come from the index: it is the mesh buildFaceMesh fitted
// to this character. Anything missing along the chain throws and ends the export.
void Export::exportFace(uint32_t stage) {
    const std::string n = std::to_string(ageNumber(stage));
    const FittedFace fitted = buildFaceMesh(builder_, tavi_.face, stage, tavi_.gender, false);
    const std::string& f = fitted.name;
    for (const std::string& note : fitted.notes) warn(f + ": " + note);

    const std::optional<ResourceRef> cres = index_.findByName(f + "_cres", type::CRES);
    if (!cres) throw FormatError(f + "_cres not found");
    const std::vector<uint8_t> cresBytes = index_.readEntry(*cres);
    const Rcol cresRcol = parseRcol(cresBytes);
    if (cresRcol.links.empty()) throw FormatError(f + "_cres has no shape link");
    const ShapeNames shape = readShapeNames(index_, cresRcol.links.front(), f + ": shape not found");
    const std::optional<ResourceRef> gmnd = index_.findByName(shape.gmnd, type::GMND);
    if (!gmnd) throw FormatError(f + ": " + shape.gmnd + " not found");
    const std::vector<uint8_t> gmndBytes = index_.readEntry(*gmnd);
    const std::string gmdcName = geometryBlockName(fitted.gmdcBytes, f);

    // For age 8 the number is 3, so the names end in "_age3_0_cres" and "_age3_00_shpe". Mesh
    // overlays count from 1 in the same place, which keeps their names apart from the face's.
    const std::string stem = base_ + "_age" + n + "_0";
    const std::string cresName = stem + "_cres", shapeName = base_ + "_age" + n + "_00_shpe";
    const std::string gmndName = stem + "_gmnd", gmdcName2 = stem + "_gmdc";
    // Has to agree with the name writeSkinMaterial builds, which is this one plus "_txmt";
    // otherwise the shape would refer to a material that was not written.
    const std::string material = "ss_" + base_ + "_" + n + "_cmpm";
    const ResourceKey cresKey = resourceKeyForName(type::CRES, cresName);
    const ResourceKey shapeKey = resourceKeyForName(type::SHPE, shapeName);
    const ResourceKey gmndKey = resourceKeyForName(type::GMND, gmndName);
    const ResourceKey gmdcKey = resourceKeyForName(type::GMDC, gmdcName2);
    // Inside the blocks the new names carry the local prefix, while the resource keys above are
    // computed without it. The material name is put in without a prefix.
    RenameMap renames;
    renames.emplace(scenegraphResourceName(index_, cres->entry->key()), kLocalNamePrefix + cresName);
    renames.emplace(shape.shape, kLocalNamePrefix + shapeName);
    renames.emplace(shape.gmnd, kLocalNamePrefix + gmndName);
    renames.emplace(gmdcName, kLocalNamePrefix + gmdcName2);
    renames.emplace(shape.material, material);
    // The new links replace the old ones entirely: the CRES points only to the new shape and the
    // GMND only to the new geometry, while the other two have no links.
    std::vector<uint8_t> newCres = rewriteRcol(cresBytes, {shapeKey}, renames);
    std::vector<uint8_t> newShape = rewriteRcol(shape.bytes, {}, renames);
    std::vector<uint8_t> newGmnd = rewriteRcol(gmndBytes, {gmdcKey}, renames);
    std::vector<uint8_t> newGmdc = rewriteRcol(fitted.gmdcBytes, {}, renames);
    writer_.add(cresKey, std::move(newCres), true);
    writer_.add(shapeKey, std::move(newShape), true);
    writer_.add(gmndKey, std::move(newGmnd), true);
    writer_.add(gmdcKey, std::move(newGmdc), true);

    writeSkinMaterial(stage);
    AgeModel model{stage, cresKey, {}};
    exportMeshOverlays(stage, fitted, model);
    models_.push_back(std::move(model));
}

// Starts from the existing face material of this skin tone when there is one and overrides its
// properties. Template and face texture depend on code_, which is set for the character's own age,
// so the next stage's material differs only in its name and paramAge.
void Export::writeSkinMaterial(uint32_t stage) {
    const std::string n = std::to_string(ageNumber(stage));
    const std::string code = toLower(code_);
    const std::string tone = std::to_string(tavi_.skinToneId);
    MaterialDefinition material;
    // Resource id and version used when no template material is found.
    uint32_t a = 0, v = 2;
    if (const auto ref = index_.findByName(code + "face_s" + tone + "_txmt", type::TXMT)) {
        const std::vector<uint8_t> bytes = index_.readEntry(*ref);
        const Rcol rcol = parseRcol(bytes);
        if (const RcolBlock* block = rcol.findBlock("cMaterialDefinition")) {
            material = loadMaterialDefinition(block->body);
            a = material.resourceId;
            v = material.resourceVersion;
        }
    }
    // An empty type means that no template supplied one, so the version has to be set here.
    if (material.type.empty()) material.version = 11;
    material.type = "TaviSkin";

    // Texture 0 is the face itself and the overlays follow by layer, so two overlays make three
    // textures to composite.
    std::vector<std::string> textures = {faceTextureName(index_, code_, static_cast<int>(tavi_.skinToneId))};
    std::string composite = code + "face_s" + tone;
    for (const SkinOverlay& overlay : skinOverlays_) {
        std::string texture = overlayTextureName(index_, *overlay.part);
        std::string joined = texture;
        // Hyphens are replaced only for the composite's name; the texture property keeps the
        // original spelling.
        std::replace(joined.begin(), joined.end(), '-', '_');
        composite += "_" + joined;
        textures.push_back(std::move(texture));
    }
    for (size_t i = 0; i < textures.size(); ++i) material.setProperty("baseTexture" + std::to_string(i), textures[i]);
    material.setProperty("numTexturesToComposite", std::to_string(textures.size()));
    material.setProperty("compositeBaseTextureName", composite + "-diffuse");
    material.setProperty("stdMatBaseTextureName", textures.front());
    material.setProperty("cafSkinTone", skinTone_);
    material.setProperty("cafHairTone", hairTone_);
    material.setProperty("cafNumOverlays", std::to_string(overlayFamilies_.size()));
    for (size_t i = 0; i < overlayFamilies_.size(); ++i)
        material.setProperty("cafOverlay" + std::to_string(i), overlayFamilies_[i] + ",");
    material.setProperty("paramAge", n);
    material.setProperty("paramGender", tavi_.gender == 1 ? "1" : "0");
    material.setProperty("eyeGizmoEnable", "true");
    // Properties are ordered by name as text, so "baseTexture10" comes before "baseTexture2".
    std::stable_sort(material.properties.begin(), material.properties.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    material.textures.clear();
    const std::string name = "ss_" + base_ + "_" + n + "_cmpm_txmt";
    writer_.add(resourceKeyForName(type::TXMT, name),
                writeMaterialDefinition(material, a, v, kLocalNamePrefix + name), true);
}

// Copies each chosen overlay mesh for one stage, fitted to that stage's face. An overlay that
// fails is reported and skipped without stopping the export. k advances only after success, so the
// names, and later the instances, run without gaps.
void Export::exportMeshOverlays(uint32_t stage, const FittedFace& face, AgeModel& model) {
    const std::string n = std::to_string(ageNumber(stage));
    // Depends on the stage being written, not on the character's age, so an overlay for a
    // following elder stage also takes tone 5.
    const std::string wanted = stage == kElderAge ? guidText(5) : hairTone_;
    uint32_t k = 1;
    for (const std::string& family : tavi_.meshOverlays) {
        const BodyPart* chosen = nullptr;
        const BodyPart* first = nullptr;
        for (const BodyPart& part : catalog_.list(part_list::MeshOverlays)) {
            if (partFamily(part) != family || !partMatchesAgeGender(part, stage, tavi_.gender)) continue;
            if (!first) first = &part;
            const std::string tone = toLower(property_set::field(part.properties, "hairtone"));
            // The loop runs to the end, so the last part in the wanted tone wins; the first that
            // fits age and gender is only the fallback.
            if (tone != kNoHairTone && tone == wanted) chosen = &part;
        }
        if (!chosen) chosen = first;
        if (!chosen) {
            warn("no mesh overlay " + family + " for this age");
            continue;
        }
        try {
            const std::string p = property_set::name(chosen->properties);
            const std::optional<ResourceKey> cresField = chosen->keyField("resourcekeyidx");
            const std::optional<ResourceRef> cres = cresField ? findWithoutHighId(index_, *cresField) : std::nullopt;
            if (!cres) throw FormatError(p + ": no CRES");
            const std::vector<uint8_t> cresBytes = index_.readEntry(*cres);
            const Rcol cresRcol = parseRcol(cresBytes);
            if (cresRcol.links.empty()) throw FormatError(p + ": CRES without shape");
            const ShapeNames shape = readShapeNames(index_, cresRcol.links.front(), p + ": shape not found");
            const std::optional<ResourceRef> gmnd = index_.findByName(shape.gmnd, type::GMND);
            if (!gmnd) throw FormatError(p + ": " + shape.gmnd + " not found");
            const std::vector<uint8_t> gmndBytes = index_.readEntry(*gmnd);
            const Rcol gmndRcol = parseRcol(gmndBytes);
            std::optional<ResourceKey> gmdcLink;
            // If a GMND links several geometries, the last one is taken.
            for (const ResourceKey& link : gmndRcol.links)
                if (link.type == type::GMDC) gmdcLink = link;
            const std::optional<ResourceRef> gmdc = gmdcLink ? findWithoutHighId(index_, *gmdcLink) : std::nullopt;
            if (!gmdc) throw FormatError(p + ": GMDC not found");
            const std::vector<uint8_t> gmdcBytes = index_.readEntry(*gmdc);
            const std::string gmdcName = geometryBlockName(gmdcBytes, p);

            const std::string stem = base_ + "_age" + n + "_" + std::to_string(k);
            const ResourceKey cresKey = resourceKeyForName(type::CRES, stem + "_cres");
            const ResourceKey shapeKey = resourceKeyForName(type::SHPE, stem + "0_shpe");
            const ResourceKey gmndKey = resourceKeyForName(type::GMND, stem + "_gmnd");
            const ResourceKey gmdcKey = resourceKeyForName(type::GMDC, stem + "_gmdc");
            RenameMap renames;
            renames.emplace(scenegraphResourceName(index_, cres->entry->key()), kLocalNamePrefix + stem + "_cres");
            renames.emplace(shape.shape, kLocalNamePrefix + stem + "0_shpe");
            renames.emplace(shape.gmnd, kLocalNamePrefix + stem + "_gmnd");
            renames.emplace(gmdcName, kLocalNamePrefix + stem + "_gmdc");
            // All four resources are built before the first is added, so an exception in parsing
            // or fitting leaves no partial model in the writer.
            std::vector<uint8_t> newCres = rewriteRcol(cresBytes, {shapeKey}, renames);
            std::vector<uint8_t> newShape = rewriteRcol(shape.bytes, {}, renames);
            std::vector<uint8_t> newGmnd = rewriteRcol(gmndBytes, {gmdcKey}, renames);
            std::vector<uint8_t> newGmdc = rewriteRcol(fitMeshToFace(gmdcBytes, face), {}, renames);
            writer_.add(cresKey, std::move(newCres), true);
            writer_.add(shapeKey, std::move(newShape), true);
            writer_.add(gmndKey, std::move(newGmnd), true);
            writer_.add(gmdcKey, std::move(newGmdc), true);
            model.overlays.push_back({cresKey, property_set::uintField(chosen->properties, "category"), family});
            ++k;
        } catch (const std::exception& e) {
            warn(std::string("mesh overlay: ") + e.what());
            reportOnce("mesh overlay", family, e.what());
        }
    }
}

// Writes the AGED data, its key list and the property sets for skin and overlays. Each worn slot
// becomes a numbered entry: "lk" holds the category in the upper 16 bits and the slot in the
// lower, "ls" the number of parts, and "le" the position of each part in keys_. Category 1 with
// slot 4 gives 65540.
void Export::writeAgeData() {
    PropertyValueMap aged;
    const auto number = [&](const std::string& key, uint32_t value) {
        aged[key] = {PropertyValue::Kind::Uint32, std::to_string(value)};
    };
    const auto text = [&](const std::string& key, const std::string& value) {
        aged[key] = {PropertyValue::Kind::String, value};
    };
    const ResourceKey skinSet{type::VXPS, kLocalGroup, 1, 0};
    const std::vector<MeshOverlay>& overlays = models_.front().overlays;
    uint32_t entry = 0;
    for (const uint32_t category : outfitCategories(tavi_.age, tavi_.gender)) {
        Outfit outfit;
        if (const auto it = tavi_.outfits.find(category); it != tavi_.outfits.end()) outfit = it->second;
        // An outfit without hair borrows the hair of category 1, if that has one.
        if (!outfit.count(1)) {
            if (const auto everyday = tavi_.outfits.find(1); everyday != tavi_.outfits.end() && everyday->second.count(1))
                outfit[1] = everyday->second.at(1);
        }
        std::map<uint32_t, ResourceKey> slots;
        for (const auto& [slot, name] : outfit) {
            if (const BodyPart* part = bodyPartByName(catalog_, name)) {
                slots[slot] = part->key;
            } else {
                warn("no part " + name);
            }
        }
        // A category left empty, or holding nothing but hair, gets no entries; category 1 is
        // written even with hair alone.
        if (slots.empty() || (slots.size() == 1 && slots.count(1) && category != 1)) continue;
        // The character's own skin set replaces whatever part the outfit names for slot 2.
        // Category 128 keeps its own choice.
        if (category != 128) slots[2] = skinSet;
        for (const auto& [slot, key] : slots) {
            const std::string i = std::to_string(entry++);
            number("lk" + i, category << 16 | slot);
            number("le" + i + "_0", keyIndex(keys_, key));
            if (slot == 2 && !overlays.empty()) {
                // Instance 1 is the skin set, so overlay j is found at instance j + 1. This must
                // match the numbering of the sets written below.
                for (size_t j = 1; j <= overlays.size(); ++j)
                    number("le" + i + "_" + std::to_string(j),
                           keyIndex(keys_, {type::VXPS, kLocalGroup, static_cast<uint32_t>(j + 1), 0}));
                number("ls" + i, static_cast<uint32_t>(1 + overlays.size()));
            } else {
                number("ls" + i, 1);
            }
        }
    }
    number("activecat", 1);
    number("age", tavi_.age);
    text("creatorid", kNoCreator);
    text("eyecolor", tavi_.eyeColor);
    number("fitness", tavi_.fitness);
    number("gender", tavi_.gender);
    text("haircolor", hairTone_);
    // entry has counted every slot by now, so this line has to stay after the loop.
    number("listcnt", entry);
    number("skeletonkeyidx", 0);
    text("skincolor", skinTone_);
    number("species", 1);
    number("stretch", 1);
    number("validparts", 65535);

    const SkinSetContext context{tavi_, hairTone_, skinTone_};
    writer_.add({kAgedType, kLocalGroup, 1, 0}, writePropertySetXml(aged), true);
    // Written after the loop above because keyIndex may append to keys_ for each part. The AGED
    // and the skin set of instance 1 share this list, which is why that set uses positions 1 and
    // 2.
    writer_.add({type::IDR3, kLocalGroup, 1, 0}, writeResourceKeyList(keys_), true);
    writer_.add(skinSet, writePropertySetXml(skinPropertySet(context, models_.front().age, 1, 2)), true);
    // With two overlays per stage, 2 and 3 are the first model's overlays, 4 is the next stage's
    // face, and 5 and 6 are its overlays.
    uint32_t instance = 2;
    for (size_t m = 0; m < models_.size(); ++m) {
        if (m > 0) {
            // Sets after the first have a list of their own with the model at 0 and the zero key
            // at 1, hence the indices passed to skinPropertySet.
            writer_.add({type::IDR3, kLocalGroup, instance, 0}, writeResourceKeyList({models_[m].faceCres, kZeroKey}), true);
            writer_.add({type::VXPS, kLocalGroup, instance, 0},
                        writePropertySetXml(skinPropertySet(context, models_[m].age, 0, 1)), true);
            ++instance;
        }
        for (const MeshOverlay& overlay : models_[m].overlays) {
            // An overlay's set is a skin set apart from its category and family.
            PropertyValueMap set = skinPropertySet(context, models_[m].age, 0, 1);
            set["category"] = {PropertyValue::Kind::Uint32, std::to_string(overlay.category)};
            set["family"] = {PropertyValue::Kind::String, overlay.family};
            writer_.add({type::IDR3, kLocalGroup, instance, 0}, writeResourceKeyList({overlay.cres, kZeroKey}), true);
            writer_.add({type::VXPS, kLocalGroup, instance, 0}, writePropertySetXml(set), true);
            ++instance;
        }
    }
}

// Looks up the template definition by GUID and copies its group into the package under the
// character's name and GUID. It must run after the models and age data are added, since those take
// precedence over resources with the same key.
void Export::writeDefinition(const std::string& fileStem) {
    const uint32_t templateGuid = tavi_.templateGuid != 0 ? tavi_.templateGuid : kDefaultTemplateGuid;
    const std::string name = fileStem + " - " + tavi_.firstName;
    std::optional<ResourceRef> found;
    forEachDefinition(index_, [&](const ResourceRef& ref, const Objd& objd, const std::vector<uint8_t>&) {
        if (objdGuid(objd) != templateGuid) return true;
        found = ref;
        return false;
    });
    if (!found) {
        // The neighborhood loader refuses a character without a definition: a plain one.
        warn("template OBJD " + hexString(templateGuid) + " not found: a plain one written");
        std::vector<uint8_t> objd = plainPersonDefinition();
        nameDefinition(objd, name, result_.guid);
        writer_.add({type::OBJD, kLocalGroup, 1, 0}, std::move(objd), true);
        return;
    }
    const uint32_t group = found->entry->group;
    for (const DbpfEntry& entry : found->package->entries()) {
        if (entry.group != group) continue;
        const uint32_t t = entry.type;
        // These types are not taken from the template, even where the export writes none of its
        // own, so its face data and pictures do not end up in the character. Other definitions of
        // the group are left out too.
        if (t == type::VXPS || t == kAgedType || t == type::IDR3 || t == type::CTSS || t == type::IMG ||
            t == kLxnrType || t == kVersionSetType || (t == type::OBJD && &entry != found->entry))
            continue;
        const ResourceKey key{t, kLocalGroup, entry.instance, entry.instanceHigh};
        if (std::any_of(writer_.entries().begin(), writer_.entries().end(),
                        [&](const DbpfWriter::Entry& e) { return e.key == key; }))
            continue;
        std::vector<uint8_t> bytes = index_.readEntry({found->package, &entry});
        // The definition is recognised by its address, so the loop must go through the entries by
        // reference; a copy would never match.
        if (&entry == found->entry) nameDefinition(bytes, name, result_.guid);
        writer_.add(key, std::move(bytes), true);
    }
}

TaviExportResult Export::run(const std::string& fileStem, const fs::path& packagePath, bool withFaceData) {
    // Building comes first so that an export that fails there creates no folder and leaves an
    // existing package as it was.
    build(fileStem, withFaceData);
    const fs::path folder = packagePath.parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    writePackageReplacing(writer_, packagePath, ".saving");
    return std::move(result_);
}

TaviExportResult Export::run(const std::string& fileStem, TemporaryFile& file, bool withFaceData) {
    build(fileStem, withFaceData);
    writer_.writeTo(file);
    return std::move(result_);
}

void Export::build(const std::string& fileStem, bool withFaceData) {
    // A GUID the character already has is kept, even if the index uses it too; only 0 leads to a
    // draw.
    result_.guid = tavi_.guid != 0 ? tavi_.guid : drawGuid(index_);
    base_ = baseName(result_.guid);
    skinTone_ = !tavi_.skinToneText.empty() ? tavi_.skinToneText : guidText(tavi_.skinToneId);
    hairTone_ = guidText(tavi_.hairToneId);
    code_ = ageGenderCode(tavi_.age, tavi_.gender, true);
    chooseSkinOverlays();

    // Age 8 exports stages 8 and 16; an age without a following stage yields 0 there, which is
    // skipped. A stage without a suitable face part is skipped too, so the first model may belong
    // to the next stage.
    for (const uint32_t stage : {tavi_.age, nextLifeStage(tavi_.age)}) {
        if (stage == 0 || !firstGroup5PartForAgeGender(catalog_, stage, tavi_.gender)) continue;
        exportFace(stage);
    }
    if (models_.empty()) throw FormatError("no face for this age");
    const char* skeleton = tavi_.age == kBabyAge ? "buskel" : tavi_.age == kToddlerAge ? "puskel"
                           : tavi_.age == kChildAge                                  ? "cuskel"
                                                                                     : "auskel";
    // The positions are fixed: writeAgeData refers to the skeleton as 0, and to the face model and
    // zero key as 1 and 2. Keys for worn parts are appended from 3.
    keys_ = {{type::CRES, kSkeletonGroup, nameInstanceId(std::string(skeleton) + "_cres"), 0}, models_.front().faceCres,
             kZeroKey};
    writeAgeData();
    writeDefinition(fileStem);
    if (withFaceData) {
        const FaceStructure face = buildFaceStructure(builder_, tavi_.face, tavi_.gender);
        // A face structure without keys gets no LxNR resource at all.
        if (!face.keyOrder.empty()) writer_.add({kLxnrType, kLocalGroup, 1, 0}, writeLxnr(face), true);
    }
    if (!tavi_.portrait.empty()) {
        // The portrait is stored under two instances, the age and the age shifted left by 8 bits:
        // 8 and 2048 for age 8.
        writer_.add({type::IMG, kLocalGroup, tavi_.age, 0}, tavi_.portrait, true);
        writer_.add({type::IMG, kLocalGroup, tavi_.age << 8, 0}, tavi_.portrait, true);
    }
    writer_.add({type::CTSS, kLocalGroup, kCharacterNamesInstance, 0},
                writeStringTable({tavi_.firstName, tavi_.description, tavi_.familyName}), true);
    writer_.add({kVersionSetType, kLocalGroup, 1, 0}, versionSet(), true);
    result_.resourceCount = writer_.entries().size();
}

}  // namespace

uint32_t drawTaviGuid(const std::set<uint32_t>& taken, std::mt19937& engine) {
    // The draw has 2^20 values: one an OBJD of the index already has would make two Tavis
    // one. Bounded, for an index that holds them all.
    uint32_t guid = 0;
    // If every try hits a taken value, the last one drawn is returned, so the result is unique
    // only while free values remain.
    for (int tries = 0; tries < (1 << 24); ++tries) {
        // Keeps 20 random bits, so results lie between 0x0FD00000 and 0x0FDFFFFF.
        guid = (engine() & 0xFFFFF) | 0x0FD00000;
        if (!taken.count(guid)) break;
    }
    return guid;
}

ResourceKey resourceKeyForName(uint32_t type, std::string_view name) {
    // Both halves of the instance are computed from the same name, so any change to the name moves
    // the resource to another key.
    return {type, kLocalGroup, nameInstanceId(name), nameInstanceHighId(name)};
}

// The bits are not in order of age: the sequence is 32, 1, 2, 4, 8, 16. Any other value, 64 among
// them, has no next stage and gives 0.
uint32_t nextLifeStage(uint32_t age) {
    switch (age) {
        case 1: return 2;
        case 2: return 4;
        case 4: return 8;
        case 8: return 16;
        case 32: return 1;
        default: return 0;
    }
}

uint32_t ageNumber(uint32_t age) {
    switch (age) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 16: return 4;
        case 32: return 5;
        case 64: return 7;
        // Age 8 lands here, as does any value without a case of its own.
        default: return 3;
    }
}

// Returns the position of the key and appends it only when it is new, so a part worn in several
// outfits takes one place in the list.
uint32_t keyIndex(std::vector<ResourceKey>& keys, const ResourceKey& key) {
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end()) return static_cast<uint32_t>(it - keys.begin());
    keys.push_back(key);
    return static_cast<uint32_t>(keys.size() - 1);
}

// Replaces names stored as a length byte and text, wherever they occur in the block. It does not
// parse the block but tries every byte as a possible length: for "abc" it looks for a 3 followed
// by those letters in either case. The new name may have another length, so the output can grow or
// shrink.
std::vector<uint8_t> renameInBlock(std::span<const uint8_t> body, const RenameMap& renames) {
    std::vector<uint8_t> out;
    out.reserve(body.size());
    size_t at = 0;
    while (at < body.size()) {
        bool renamed = false;
        for (const auto& [from, to] : renames) {
            const size_t length = from.size();
            // Up to 127 the length fits in one byte of the variable-length form, which is what
            // this comparison relies on. The last test keeps the match from reading past the end
            // of the block.
            if (length < 1 || length > 127 || body[at] != length || body.size() - at - 1 < length) continue;
            bool same = true;
            for (size_t i = 0; i < length && same; ++i) {
                const auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; };
                same = lower(body[at + 1 + i]) == lower(static_cast<uint8_t>(from[i]));
            }
            if (!same) continue;
            writeVarString(out, to);
            // Continues after the old name, so neither it nor its replacement is searched again.
            at += 1 + length;
            renamed = true;
            break;
        }
        if (!renamed) out.push_back(body[at++]);
    }
    return out;
}

std::vector<uint8_t> rewriteRcol(std::span<const uint8_t> bytes, const std::vector<ResourceKey>& links,
                                 const RenameMap& renames) {
    const Rcol rcol = parseRcol(bytes);
    std::vector<std::vector<uint8_t>> bodies;
    // All bodies are complete before blocks is filled, and they live until writeRcol returns, so a
    // block that merely views its bytes stays valid.
    for (const RcolBlock& block : rcol.blocks) bodies.push_back(renameInBlock(block.body, renames));
    std::vector<RcolBlock> blocks;
    for (size_t i = 0; i < rcol.blocks.size(); ++i)
        blocks.push_back({rcol.blocks[i].className, rcol.blocks[i].typeId, bodies[i]});
    // The links given by the caller replace those of the source; an empty list leaves the resource
    // without any.
    return writeRcol(links, blocks);
}

// The two indices are positions in the 3IDR stored under the same instance as the set, so they
// must suit the list written alongside it.
PropertyValueMap skinPropertySet(const SkinSetContext& context, uint32_t age, uint32_t resourceKeyIndex,
                                 uint32_t shapeKeyIndex) {
    PropertyValueMap set;
    const auto number = [&](const std::string& key, uint32_t value) {
        set[key] = {PropertyValue::Kind::Uint32, std::to_string(value)};
    };
    const auto text = [&](const std::string& key, const std::string& value) {
        set[key] = {PropertyValue::Kind::String, value};
    };
    number("age", age);
    number("category", 0);
    text("creator", kNoCreator);
    text("family", kNoCreator);
    number("fitness", 0);
    number("flags", 1);
    number("gender", context.tavi.gender);
    set["genetic"] = {PropertyValue::Kind::Float32, "0"};
    // Decided by the age passed in, not the character's, so the set of a following elder stage
    // gets tone 5 too.
    text("hairtone", age == kElderAge ? guidText(5) : context.hairTone);
    text("name", "");
    number("numoverrides", 0);
    number("outfit", 2);
    number("resourcekeyidx", resourceKeyIndex);
    number("shapekeyidx", shapeKeyIndex);
    number("shoe", 0);
    text("skintone", context.skinTone);
    number("species", 1);
    text("type", "skin");
    return set;
}

TaviExportResult exportTavi(const ResourceIndex& index, const PartCatalog& catalog, FaceBuilder& builder,
                            const Character& tavi, const std::string& fileStem, const fs::path& packagePath,
                            bool withFaceData) {
    return Export(index, catalog, builder, tavi).run(fileStem, packagePath, withFaceData);
}

TaviExportResult exportTavi(const ResourceIndex& index, const PartCatalog& catalog, FaceBuilder& builder,
                            const Character& tavi, const std::string& fileStem, TemporaryFile& file,
                            bool withFaceData) {
    return Export(index, catalog, builder, tavi).run(fileStem, file, withFaceData);
}

// Returns false when the GUID has no definition or its group holds no AGED; in both cases nothing
// is written. Failures in reading or writing are thrown.
bool extractCharacterPackage(const ResourceIndex& index, uint32_t guid, const fs::path& packagePath) {
    std::optional<ResourceRef> found;
    forEachDefinition(index, [&](const ResourceRef& ref, const Objd& objd, const std::vector<uint8_t>&) {
        if (objdGuid(objd) != guid) return true;
        found = ref;
        return false;
    });
    if (!found) return false;
    const uint32_t group = found->entry->group;
    DbpfWriter writer;
    bool aged = false;
    for (const DbpfEntry& entry : found->package->entries()) {
        if (entry.group != group || (entry.type == type::OBJD && &entry != found->entry)) continue;
        std::vector<uint8_t> bytes = index.readEntry({found->package, &entry});
        if (entry.type == type::IDR3) {
            std::vector<ResourceKey> keys = read3idr(bytes);
            for (ResourceKey& key : keys)
                if (key.group == group) key.group = kLocalGroup;
            bytes = writeResourceKeyList(keys);
        }
        aged = aged || entry.type == kAgedType;
        writer.add({entry.type, kLocalGroup, entry.instance, entry.instanceHigh}, std::move(bytes), true);
    }
    // Known only once the whole group has been gone through, and tested before the folder is
    // created.
    if (!aged) return false;
    const fs::path folder = packagePath.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw fs::filesystem_error("create_directories", folder, error);
    }
    writePackageReplacing(writer, packagePath, ".saving");
    return true;
}

}  // namespace qvt::morv
