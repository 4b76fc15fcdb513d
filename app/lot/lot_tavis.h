// The lot's Tavis as drawn: each VM person given a body from its character package, posed
// and skinned every frame into the copy the renderer draws as a dynamic model, and its
// censor boxes. A person without a character file of its own gets one written from the
// game data ("NPCs/Unique_<GUID>.package" under the character temporary folder); one
// that still has none is reported once and not tried again in the scene.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scene/tavi_actor.h"
#include "render/renderer.h"
#include "scene/character.h"
#include "scene/body_parts.h"

namespace qvt {

class ResourceIndex;
namespace vm {
class VM;
}

// Object GUID -> the character package that defines it, over some folders. A folder is
// scanned again only on a miss, and a package is opened once: a broken one is remembered
// and skipped.
class CharacterFileIndex {
public:
    explicit CharacterFileIndex(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}
    std::optional<std::filesystem::path> findCharacterFile(uint32_t guid);

private:
    void scan();
    std::vector<std::filesystem::path> folders_;
    std::map<uint32_t, std::filesystem::path> byGuid_;
    std::set<std::filesystem::path> opened_;
};

// The idle of an age letter: 'c', 'p', 'b' have their own, every other the adult's.
std::string idleAnimationName(char ageLetter);

class LotTavis {
public:
    // (the game's index, the renderer, the body parts, the neighborhood's "Characters"
    // folder, the character temporary folder)
    LotTavis(const ResourceIndex& index, Renderer& renderer, std::vector<BodyPart> parts,
             std::filesystem::path charactersFolder, std::filesystem::path tempFolder);

    // Builds the actor of VM object `id` from its character file, dressed in category 1 and
    // playing its idle from `time`, and prints its placement line; null (reported) when the
    // body cannot be built.
    TaviActor* placeTaviActor(int16_t id, const std::string& name, const std::filesystem::path& file,
                              simd_float3 position, float facing, double time);
    // The Tavis whose VM object is gone leave, then the VM's persons that have no body get
    // one.
    void taviArrivals(const vm::VM& vm, double time);
    // The ids of the actors whose VM person is gone (the simulation's); empty: those whose
    // object is gone or is no person.
    std::function<std::vector<int16_t>()> staleActors;
    // Each Tavi that left, once its actor is gone: the records of it elsewhere go too.
    std::function<void(int16_t id)> onLeave;
    // Every actor posed at the time, its copy handed to the renderer.
    void update(double time);
    // Every actor's posed copy handed to the renderer as it stands.
    void uploadMeshes();
    // The boxes of each censored Tavi, in world space: the person's flags, or 0x80 for all
    // when the environment's "QVT_CENSOR" begins with "1".
    std::vector<CensorBox> censorBoxes(const vm::VM& vm) const;

    // The actor's body built again from its character file in the outfit category, where
    // it stands, playing its idle from the time, with a model of its own for the renderer.
    // False without the actor or its file; throws what building the body throws, and the
    // actor is then as it was.
    bool rebuildTaviActor(int16_t id, uint32_t category, double time);
    // The Tavi whose VM object is gone leaves: its instance out of sight, its actor
    // destroyed, and "quolvet: Tavi <id> leaves the lot (its object is gone)". False for an
    // id without an actor. A person of the id that comes later joins anew.
    bool leave(int16_t id);
    // The character file of the actor (its aged one once it has grown).
    std::optional<std::filesystem::path> characterFile(int16_t id) const;
    void setCharacterFile(int16_t id, std::filesystem::path file) { characterFiles_[id] = std::move(file); }

    const std::map<int16_t, std::unique_ptr<TaviActor>>& actors() const { return actors_; }
    size_t drawn() const { return actors_.size(); }
    const std::vector<BodyPart>& bodyParts() const { return parts_; }

    // The floor under a point of a VM level, where a joining Tavi stands; null: height 0.
    std::function<float(int level, float x, float y)> floorHeight;
    // Called for every actor placed, with its character's age and gender and its idle.
    std::function<void(int16_t id, TaviActor& actor, const Character& character, const std::string& idle)> onJoined;
    // Each placed actor handed to a new hook again.
    void forEachJoined(
        const std::function<void(int16_t, TaviActor&, const Character&, const std::string&)>& visit) const;

private:
    std::optional<std::filesystem::path> characterFileFor(const vm::VM& vm, int16_t id, int16_t neighbor,
                                                          uint32_t guid);

    const ResourceIndex& index_;
    Renderer& renderer_;
    std::vector<BodyPart> parts_;
    std::filesystem::path charactersFolder_;
    std::filesystem::path tempFolder_;
    CharacterFileIndex files_;
    std::map<int16_t, std::unique_ptr<TaviActor>> actors_;
    std::map<int16_t, std::filesystem::path> characterFiles_;
    struct Joined {
        Character character;
        std::string idle;
    };
    std::map<int16_t, Joined> joined_;
    std::set<int16_t> undrawn_;  // no file or no body: not tried again
    std::map<uint32_t, std::optional<std::filesystem::path>> exports_;
};

}  // namespace qvt
