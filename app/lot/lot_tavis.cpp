/*
 * Keeps a drawn actor for the VM's persons on the lot. taviArrivals drops the actors whose person
 * is gone, finds a character file for each newcomer and has placeTaviActor build, pose and
 * register it; update then poses the actors and passes their matrices and meshes to the renderer.
 * actors_, characterFiles_ and joined_ are filled together for an id and emptied together by
 * leave, while undrawn_ holds the ids that failed, so that taviArrivals passes them over. A file
 * is looked for by the person's name, then by GUID in the folder index, and last written from the
 * game data.
 */
#include "app/lot/lot_tavis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "res/dbpf_package.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "scene/aged_data.h"
#include "scene/character_export.h"
#include "scene/matrix.h"
#include "vm/vm.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kDefaultCategory = 1;

bool censorRequested() {
    const char* value = std::getenv("QVT_CENSOR");
    return value && value[0] == '1';
}

// The model-space box turned into the world by the placement, as an axis-aligned box.
CensorBox worldBox(const Box3& box, const Xform& at) {
    // Starts inside out, so that the first corner replaces both ends whatever its coordinates.
    CensorBox out{{1e30f, 1e30f, 1e30f, 0}, {-1e30f, -1e30f, -1e30f, 0}};
    // Bits 0, 1 and 2 of the number choose max over min for x, y and z: corner 5 is max x, min y,
    // max z. All eight are turned, since after a rotation a different corner may be the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const simd_float3 local{corner & 1 ? box.max[0] : box.min[0], corner & 2 ? box.max[1] : box.min[1],
                                corner & 4 ? box.max[2] : box.min[2]};
        const simd_float3 turned = Quat::rotate(at.rotation, local);
        const simd_float3 p{turned.x + at.translation.x, turned.y + at.translation.y, turned.z + at.translation.z};
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z), 0};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z), 0};
    }
    return out;
}

}  // namespace

// Looks twice with a scan between, so packages written since the last scan are found. A GUID that
// no package has costs a walk through the folders on each call, but only paths not yet in opened_
// are read.
std::optional<fs::path> CharacterFileIndex::findCharacterFile(uint32_t guid) {
    if (const auto it = byGuid_.find(guid); it != byGuid_.end()) return it->second;
    scan();
    if (const auto it = byGuid_.find(guid); it != byGuid_.end()) return it->second;
    return std::nullopt;
}

void CharacterFileIndex::scan() {
    for (const fs::path& folder : folders_) {
        // With an error code a folder that does not exist, such as "NPCs" before the first export,
        // ends its own loop without a throw and the next folder is tried.
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            // The path is marked before the package is read, so one that throws is marked too. The
            // extension is tested first, which keeps other files out of the set.
            if (path.extension() != ".package" || !opened_.insert(path).second) continue;
            try {
                DbpfPackage package(path);
                for (const DbpfEntry& entry : package.entries()) {
                    if (entry.type != type::OBJD) continue;
                    const Objd objd = parseObjd(package.read(entry));
                    if (objd.words.size() <= objd_word::GuidHigh) continue;
                    // The GUID is stored as two 16-bit halves: low word 0x5678 and high word
                    // 0x1234 give 0x12345678. The size test above guards both reads, as long as
                    // the high word is the later one.
                    const uint32_t guid = objd.words[objd_word::GuidLow] | uint32_t{objd.words[objd_word::GuidHigh]} << 16;
                    // emplace keeps an entry that is already there, so within one scan the earlier
                    // folder wins: a package in the "Characters" folder goes before one of the
                    // same GUID in the temporary folder.
                    byGuid_.emplace(guid, path);
                }
            } catch (const std::exception&) {
                // A package that cannot be read names no Tavi; it is not opened again.
            }
        }
    }
}

std::string idleAnimationName(char ageLetter) {
    switch (ageLetter) {
        case 'c': return "c-idle-neutral-armsSide-wtC-breatheLoop50";
        case 'p': return "p-idle-neutral-breatheLoop-MORV";
        case 'b': return "b-floor-idle-loopBreathe";
        default: return "a-idle-neutral-armsSide-wtC-breatheLoop";
    }
}

// files_ is built from the members charactersFolder_ and tempFolder_, not from the parameters,
// which have been moved from by then. Both members must therefore stay declared before files_ in
// the class.
LotTavis::LotTavis(const ResourceIndex& index, Renderer& renderer, std::vector<BodyPart> parts,
                   fs::path charactersFolder, fs::path tempFolder)
    : index_(index),
      renderer_(renderer),
      parts_(std::move(parts)),
      charactersFolder_(std::move(charactersFolder)),
      tempFolder_(std::move(tempFolder)),
      files_({charactersFolder_, tempFolder_, tempFolder_ / "NPCs"}) {}

// Everything that may fail for want of good data, the body, the package and the skeleton key, is
// done in the outer try before the renderer or the maps are touched, so a failure leaves only the
// id in undrawn_.
TaviActor* LotTavis::placeTaviActor(int16_t id, const std::string& name, const fs::path& file, simd_float3 position,
                                    float facing, double time) {
    std::string idle;
    std::unique_ptr<TaviActor> actor;
    Character character;
    try {
        TaviBody body = TaviBody::build(index_, parts_, file, kDefaultCategory);
        DbpfPackage package(file);
        const AgedData aged = skeletonKeyFor(package);
        idle = idleAnimationName(aged.ageGenderCode(false)[0]);
        character.age = aged.age;
        // Only bit 0 of the package's gender counts: 1 and 3 give 1, while 0 and 2 give 2.
        character.gender = (aged.gender & 1) != 0 ? 1 : 2;
        for (const std::string& warning : body.model.warnings)
            std::fprintf(stderr, "quolvet: Tavi %d: %s\n", id, warning.c_str());
        body.x = position.x;
        body.y = position.y;
        body.z = position.z;
        body.facing = facing;
        // The inner try keeps a missing idle from costing the whole body: the message is printed
        // and the Tavi is still placed, without that track.
        try {
            TrackRequest request;
            request.loop = true;
            body.queueTimedEvent(time, body.animation(index_, idle), request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quolvet: Tavi %d: %s\n", id, e.what());
        }
        actor = std::make_unique<TaviActor>(std::move(body));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quolvet: Tavi %d (%s): %s, not drawn\n", id, file.filename().c_str(), e.what());
        undrawn_.insert(id);
        return nullptr;
    }
    actor->id = id;
    // Posed before addModel, because the renderer's model is made from actor->posed, which this
    // call fills.
    actor->update(time);
    actor->rendererModel = renderer_.addModel(actor->posed, index_, true);
    actor->rendererInstance = renderer_.addInstance(actor->rendererModel, actor->body.placementMatrix());
    characterFiles_[id] = file;
    std::printf("quolvet: Tavi %s (%s) at (%.2f, %.2f, %.2f), %zu parts, idle %s\n", name.c_str(),
                file.filename().c_str(), position.x, position.y, position.z, actor->body.model.parts.size(),
                idle.c_str());
    // The plain pointer is taken before the move empties `actor`; the object itself stays at its
    // address in the map. The maps are filled before onJoined runs, so a hook that asks for the
    // id's file or visits the joined Tavis finds this one.
    TaviActor* placed = actor.get();
    actors_[id] = std::move(actor);
    joined_[id] = {character, idle};
    if (onJoined) onJoined(id, *placed, character, idle);
    return placed;
}

// The new body is finished in a local variable and the actor is first changed by setBody, which is
// why an exception from build leaves it untouched. A missing idle is caught and reported, and the
// new outfit is still put on.
bool LotTavis::rebuildTaviActor(int16_t id, uint32_t category, double time) {
    const auto found = actors_.find(id);
    const auto file = characterFiles_.find(id);
    if (found == actors_.end() || file == characterFiles_.end()) return false;
    TaviActor& actor = *found->second;
    TaviBody body = TaviBody::build(index_, parts_, file->second, category);
    // Both ways of placing a body are carried over, the position with its facing and the explicit
    // placement, or the Tavi would jump when it changes clothes.
    body.x = actor.body.x;
    body.y = actor.body.y;
    body.z = actor.body.z;
    body.facing = actor.body.facing;
    body.explicitPlacement = actor.body.explicitPlacement;
    body.placement = actor.body.placement;
    try {
        DbpfPackage package(file->second);
        TrackRequest request;
        request.loop = true;
        const std::string idle = idleAnimationName(skeletonKeyFor(package).ageGenderCode(false)[0]);
        body.queueTimedEvent(time, body.animation(index_, idle), request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quolvet: Tavi %d: %s\n", id, e.what());
    }
    actor.setBody(std::move(body));
    actor.update(time);
    actor.rendererModel = renderer_.addModel(actor.posed, index_, true);
    // The instance is kept and only pointed at the new model, so the rendererInstance that update
    // and leave use stays valid.
    renderer_.setInstanceModel(actor.rendererInstance, actor.rendererModel);
    return true;
}

bool LotTavis::leave(int16_t id) {
    const auto found = actors_.find(id);
    if (found == actors_.end()) return false;
    // The instance is sunk to height -1000 and not removed. This has to come before the erase,
    // which destroys the actor that knows the instance's number.
    renderer_.setInstanceTransform(found->second->rendererInstance, placementMatrix({}, {0, 0, -1000}));
    actors_.erase(found);
    characterFiles_.erase(id);
    joined_.erase(id);
    undrawn_.erase(id);
    std::printf("quolvet: Tavi %d leaves the lot (its object is gone)\n", id);
    return true;
}

std::optional<fs::path> LotTavis::characterFile(int16_t id) const {
    const auto found = characterFiles_.find(id);
    if (found == characterFiles_.end()) return std::nullopt;
    return found->second;
}

void LotTavis::forEachJoined(
    const std::function<void(int16_t, TaviActor&, const Character&, const std::string&)>& visit) const {
    for (const auto& [id, actor] : actors_) {
        const auto found = joined_.find(id);
        if (found != joined_.end()) visit(id, *actor, found->second.character, found->second.idle);
    }
}

// Tries the cheapest source first: a file named after the person, then the GUID index, then an
// earlier export, then a new export. A GUID of 0 ends the search after the name.
std::optional<fs::path> LotTavis::characterFileFor(const vm::VM& vm, int16_t id, int16_t neighbor, uint32_t guid) {
    const vm::Object* object = vm.objectById(id);
    const std::string name = object ? object->name() : std::string();
    // "Ada - guest" gives the stem "Ada" and so "Ada.package". Without " - " find returns npos and
    // substr keeps the whole name; an empty name skips this step.
    if (const std::string stem = name.substr(0, name.find(" - ")); !stem.empty()) {
        const fs::path named = charactersFolder_ / (stem + ".package");
        std::error_code error;
        if (fs::is_regular_file(named, error)) return named;
    }
    if (guid == 0) return std::nullopt;
    if (auto found = files_.findCharacterFile(guid)) return found;
    // The entry may be an empty optional, left by an export that failed, so a GUID is extracted at
    // most once and a failure is remembered as well as a success.
    if (const auto it = exports_.find(guid); it != exports_.end()) return it->second;
    char file[40];
    // Padded to eight digits: GUID 0x1A2B gives "Unique_00001A2B.package", 23 characters, so the
    // buffer of 40 is ample.
    std::snprintf(file, sizeof file, "Unique_%08X.package", guid);
    const fs::path path = tempFolder_ / "NPCs" / file;
    std::optional<fs::path> written;
    try {
        if (morv::extractCharacterPackage(index_, guid, path)) written = path;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quolvet: Tavi %d (neighbor %d): %s\n", id, neighbor, e.what());
    }
    exports_[guid] = written;
    return written;
}

void LotTavis::taviArrivals(const vm::VM& vm, double time) {
    // The ids are gathered first, since leave erases from actors_ and would break a loop running
    // over that map.
    std::vector<int16_t> stale;
    if (staleActors) {
        stale = staleActors();
    } else {
        for (const auto& [id, actor] : actors_) {
            const vm::Object* object = vm.objectById(id);
            if (!object || !object->isPerson()) stale.push_back(id);
        }
    }
    // onLeave is called only when leave really removed an actor, so an id that staleActors names
    // twice or without need causes no second call.
    for (const int16_t id : stale)
        if (leave(id) && onLeave) onLeave(id);
    for (const auto& [id, object] : vm.objects) {
        if (!object->isPerson() || actors_.count(id) != 0 || undrawn_.count(id) != 0) continue;
        // On a tile of the lot, or held by something (a toddler carried has no tile).
        const int16_t holder = object->data[vm::data::Container];
        // isfinite is needed beside the sign test, because infinity is also >= 0.
        const bool onTile = std::isfinite(object->x) && std::isfinite(object->y) && object->x >= 0 && object->y >= 0;
        // A person whose holder is 0 or itself is held by nothing; off the tiles it is passed over
        // without a mark in undrawn_, so it can join on a later call.
        if (!onTile && (holder == 0 || holder == id)) continue;
        const int16_t neighbor = object->person->data[vm::person::NeighborId];
        // The neighborhood's GUID for this neighbor takes precedence over the object's own, unless
        // it is 0.
        uint32_t guid = object->guid();
        if (const auto it = vm.neighborhood.neighbors.find(neighbor);
            it != vm.neighborhood.neighbors.end() && it->second.guid != 0)
            guid = it->second.guid;
        const std::optional<fs::path> file = characterFileFor(vm, id, neighbor, guid);
        if (!file) {
            std::fprintf(stderr, "quolvet: Tavi %d (neighbor %d): no character file, not drawn\n", id, neighbor);
            // Without this mark the search and its message would be repeated on every call.
            undrawn_.insert(id);
            continue;
        }
        const float z = floorHeight ? floorHeight(object->level, object->x, object->y) : 0.0f;
        TaviActor* actor = placeTaviActor(id, object->name(), *file, {object->x, object->y, z}, 0, time);
        if (!actor) continue;
        std::printf("quolvet: Tavi %d (neighbor %d) joins the lot at tick %llu: %s, skeleton %s\n", id, neighbor,
                    static_cast<unsigned long long>(vm.clock.tickCount), file->filename().c_str(),
                    actor->body.skeletonName.c_str());
        std::fflush(stdout);
    }
}

void LotTavis::update(double time) {
    for (auto& [id, actor] : actors_) {
        actor->update(time);
        renderer_.setInstanceTransform(actor->rendererInstance, actor->body.placementMatrix());
    }
    uploadMeshes();
}

void LotTavis::uploadMeshes() {
    for (auto& [id, actor] : actors_) renderer_.updateModelMeshes(actor->rendererModel, actor->posed);
}

std::vector<CensorBox> LotTavis::censorBoxes(const vm::VM& vm) const {
    std::vector<CensorBox> out;
    const bool all = censorRequested();
    for (const auto& [id, actor] : actors_) {
        const vm::Object* object = vm.objectById(id);
        const uint16_t flags = 0;  // the person's own censor flags are not kept by the VM yet
        const uint16_t mask = flags != 0 ? flags : all ? 0x80 : 0;
        if (mask == 0) continue;
        // An object or person that cannot be found counts as not female.
        const bool female = object && object->person && object->person->data[vm::person::Gender] == 1;
        for (const Box3& box : actor->censorBoxes(mask, female)) out.push_back(worldBox(box, actor->body.xform()));
    }
    return out;
}

}  // namespace qvt
