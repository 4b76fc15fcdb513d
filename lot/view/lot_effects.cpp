/*
 * Runs the lot's visual effects and hands their particles, models and icons to the renderer.
 * Effects come from three sources: events in the Tavis' animations, effects the VM lists on its
 * objects, and requests queued by name. updateAnimationEffects serves the first and update the
 * other two; all of them share one effect system, which update advances. After that step update
 * mirrors the effects' models into pooled renderer instances and passes on the draws.
 */
#include "lot/view/lot_effects.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "lot/view/lot_colliders.h"
#include "lot/view/vm_object_view.h"
#include "platform/environment.h"
#include "render/renderer.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "scene/tavi_actor.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kEffectEvent = 8;
constexpr double kBalloonSeconds = 4.0;
constexpr uint16_t kBoneNames = 0x90;     // STR# of an object's bone names
constexpr uint16_t kModelNames = 0x85;    // STR# of an object's model names
constexpr uint32_t kPersonGroup = 0x7FEDFE16;  // a person's bone names when its group has none
constexpr uint32_t kImageType = 0x856DDBAC;
constexpr size_t kThumbnailWord = 70;
constexpr uint16_t kTypeWithOwnImage = 15;
constexpr uint8_t kEnglish = 1;

bool debugFx() { return env::isSet("QVT_DEBUG_FX"); }

// Compressed entries count with their unpacked size when it is known, so that packed and plain
// entries can be compared.
uint32_t entrySize(const DbpfEntry& entry) {
    return entry.compressed && entry.uncompressedSize != 0 ? entry.uncompressedSize : entry.size;
}

// Runs in the constructor's initializer list, so a missing resource makes the construction itself
// throw.
fx::EffectLibrary readLibrary(const ResourceIndex& resources) {
    const std::optional<std::vector<uint8_t>> bytes = findEffectsResource(resources);
    if (!bytes) throw std::runtime_error("no effects resource (Res/Effects/effects.package)");
    return fx::readEffects(*bytes);
}

// The hexadecimal value after a '#' as stoul reads it, with its errors; limited to 32 bits
// here, where unsigned long has 64.
uint32_t thumbnailGuidOf(const std::string& text) {
    // strtoull sets errno on overflow but does not clear it on success; an old ERANGE would
    // otherwise reject a good value.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
    if (end == text.c_str()) throw std::invalid_argument("invalid stoul argument");
    if (errno == ERANGE || value > 0xFFFFFFFFull) throw std::out_of_range("stoul argument out of range");
    return static_cast<uint32_t>(value);
}

// The decimal value after a '~', saturated to int.
int variantOf(const std::string& text) {
    // strtol gives 0 where there are no digits and stops at the limits of long; the clamp then
    // narrows that to int.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

fx::EffectTransform placedAt(const fx::Float3& position) {
    fx::EffectTransform t;
    t.position = position;
    return t;
}

// Falls back to the body's own transform when the bone is unnamed, unknown or has no world
// transform yet.
fx::EffectTransform actorBoneTransform(const TaviActor& actor, const std::string& bone) {
    const TaviBody& body = actor.body;
    if (!bone.empty()) {
        const int index = body.skeleton().boneIndex(bone);
        if (index >= 0 && static_cast<size_t>(index) < body.worldBones.size())
            return effectTransformOf(body.worldBones[static_cast<size_t>(index)]);
    }
    return effectTransformOf(body.xform());
}

}  // namespace

// Turns the quaternion, which has to be of unit length, into a 3x3 matrix stored row by row. A
// quarter turn about z (z and w 0.7071) gives 0 -1 0, 1 0 0, 0 0 1.
fx::EffectTransform effectTransformOf(const Xform& at) {
    const float x = at.rotation.x, y = at.rotation.y, z = at.rotation.z, w = at.rotation.w;
    fx::EffectTransform t;
    t.position = {at.translation.x, at.translation.y, at.translation.z};
    t.rotation = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                  2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                  2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    t.scale = 1;
    return t;
}

// Reads one field of an event text made of key=value pairs parted by '|' or line ends. From
// "effectName=smoke|op=hardStart" the key "op" gives "hardStart". The first match wins, and a
// missing key gives an empty string, just as an empty value does.
std::string eventValue(const std::string& text, const std::string& key) {
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find_first_of("|\r\n", begin), text.size());
        const std::string_view field(text.data() + begin, end - begin);
        if (field.size() > key.size() && field.starts_with(key) && field[key.size()] == '=')
            return std::string(field.substr(key.size() + 1));
        begin = end + 1;
    }
    return {};
}

std::optional<std::vector<uint8_t>> findEffectsResource(const ResourceIndex& resources) {
    std::optional<std::vector<uint8_t>> bytes;
    uint32_t readSize = 0;
    for (const ResourceRef& ref : resources.entriesOfType(fx::kEffectsType)) {
        const bool named = ref.package->path().filename() == "effects.package";
        // A package named effects.package ends the search at once; failing that, the largest entry
        // is kept, and the earlier one on a tie.
        if (named || !bytes || entrySize(*ref.entry) > readSize) {
            bytes = resources.readEntry(ref);
            readSize = entrySize(*ref.entry);
        }
        if (named) break;
    }
    return bytes;
}

LotEffects::LotEffects(Renderer& renderer, const ResourceIndex& resources, const fs::path& dataFolder)
    : renderer_(renderer), resources_(resources), library_(readLibrary(resources)), system_(library_, 1) {
    const fs::path thumbnails = dataFolder / "UserData" / "Thumbnails" / "ObjectThumbnails.package";
    try {
        thumbnails_.emplace(thumbnails);
        // try_emplace keeps the first entry of an instance number; later duplicates are ignored.
        for (const DbpfEntry& entry : thumbnails_->entries()) thumbnailEntries_.try_emplace(entry.instance, entry);
    } catch (const std::exception& error) {
        // Dropping the package also covers a failure halfway through the listing: thumbnailIcon
        // looks at the entries only while thumbnails_ is set.
        thumbnails_.reset();
        reportOnce("balloon icons (ObjectThumbnails.package)", thumbnails.string(), error.what());
    }
}

// update leaves the renderer with a pointer to the resources, so the draws and that pointer are
// withdrawn here.
LotEffects::~LotEffects() { renderer_.setEffectDraws({}, nullptr); }

void LotEffects::setLot(const Lot* lot) {
    if (lot == colliderLot_) return;
    colliderLot_ = lot;
    // The assignment destroys the old colliders while the system still points at them, so
    // setColliderWorld has to follow before the system is used again.
    colliders_ = lot ? std::make_unique<LotColliders>(lot) : nullptr;
    system_.setColliderWorld(colliders_.get());
}

// Splits name~variant#guid: "puff~3#1A2B" gives "puff", variant 3 and GUID 0x1A2B. The '#' part is
// cut off first, so a '~' behind it is not seen as a variant. A '#' without a hexadecimal number
// after it throws.
EffectName parseEffectName(const std::string& text) {
    EffectName out;
    out.name = text;
    if (const size_t hash = out.name.find('#'); hash != std::string::npos) {
        out.thumbnailGuid = thumbnailGuidOf(out.name.substr(hash + 1));
        out.name.resize(hash);
    }
    if (const size_t tilde = out.name.find('~'); tilde != std::string::npos) {
        out.variant = variantOf(out.name.substr(tilde + 1));
        out.name.resize(tilde);
    }
    return out;
}

// Checks the name and queues the request; the effect itself starts in the next update. False means
// that the library has no such effect, while a malformed GUID throws out of parseEffectName.
bool LotEffects::requestEffect(const std::string& name, int16_t objectId, const fx::Float3& offset, int slot) {
    EffectName parsed = parseEffectName(name);
    RequestedEffect request;
    request.name = std::move(parsed.name);
    request.variant = parsed.variant;
    request.thumbnailGuid = parsed.thumbnailGuid;
    request.objectId = objectId;
    request.offset = offset;
    request.slot = slot;
    if (!library_.findEffect(request.name)) return false;
    requested_.push_back(std::move(request));
    return true;
}

void LotEffects::updateAnimationEffects(const std::vector<TaviActor*>& actors, double time) {
    // Without an earlier frame (a negative last time) the interval shrinks to the present moment,
    // so a long past is not replayed.
    const double from = lastAnimationTime_ >= 0 ? lastAnimationTime_ : time;
    lastAnimationTime_ = time;
    for (TaviActor* actor : actors) {
        if (!actor) continue;
        for (const FiredEvent& fired : actor->body.animator.eventsBetween(from, time)) {
            if (fired.event.type != kEffectEvent) continue;
            const std::string effectName = eventValue(fired.event.text, "effectName");
            if (effectName.empty()) continue;
            const std::string boneName = eventValue(fired.event.text, "boneName");
            const std::string op = eventValue(fired.event.text, "op");
            const bool stops = op.find("Stop") != std::string::npos || op.find("stop") != std::string::npos;
            const bool hard = op.starts_with("hard");
            // A new start first stops the same effect on the same actor, so a repeated event
            // replaces it rather than stacking a second one. Stopped entries are just marked here
            // and removed by the erase at the end.
            for (AnimationEffect& e : animationEffects_) {
                if (e.actor != actor || e.effectName != effectName || e.effect == fx::kNoEffect) continue;
                system_.stop(e.effect, hard);
                e.effect = fx::kNoEffect;
            }
            if (stops) continue;
            const fx::EffectId effect = system_.start(effectName, actorBoneTransform(*actor, boneName), hard);
            // fired.at less the event's own offset is when the animation began; adding the length
            // gives its end. An event at 500 ms fired at 12.5 s in a 2000 ms animation gives 12.0
            // + 2.0 = 14.0 s.
            const double end = fired.at - fired.event.time / 1000.0 + fired.length / 1000.0;
            if (debugFx())
                std::fprintf(stderr, "quolvet: animation effect %s on %s (%s) at %.2f s%s\n", effectName.c_str(),
                             boneName.c_str(), op.c_str(), fired.at, effect == fx::kNoEffect ? " not found" : "");
            if (effect != fx::kNoEffect) animationEffects_.push_back({actor, effectName, boneName, effect, end});
        }
    }
    std::erase_if(animationEffects_, [&](AnimationEffect& e) {
        // The stored pointer is compared with this frame's actors before it is followed, since an
        // actor missing from the list may no longer exist. Its effect is then stopped with the
        // hard flag, while one that reaches its end time is stopped without it.
        const bool present = std::find(actors.begin(), actors.end(), e.actor) != actors.end();
        if (e.effect == fx::kNoEffect) return true;
        if (present && time < e.endTime) {
            system_.setTransform(e.effect, actorBoneTransform(*e.actor, e.boneName));
            return false;
        }
        system_.stop(e.effect, !present);
        return true;
    });
}

// Finds where an effect on an object belongs this frame. A bone named by the caller wins over the
// slot lookup; a placement override wins over the actor's body, and that over the view's
// placement. Empty when none of them knows the object, which callers take as leaving the effect
// unplaced.
std::optional<fx::EffectTransform> LotEffects::attachTransform(int16_t objectId, int slotKind, int slotIndex,
                                                               std::string boneName, VmObjectView* view,
                                                               const std::function<const TaviActor*(int16_t)>& actorOf,
                                                               vm::VM* vm) {
    const vm::Object* object = vm ? vm->objectById(objectId) : nullptr;
    if (view && object && boneName.empty()) {
        switch (slotKind) {
            case 0:
                boneName = view->slotBoneName(objectId, slotIndex, 0);
                if (boneName.empty()) boneName = view->slotBoneName(objectId, slotIndex, 4);
                break;
            case 1: boneName = view->slotBoneName(objectId, slotIndex, 4); break;
            case 2: {
                vm::CodeLibrary& code = vm->library;
                const vm::CodeLibrary::FailuresAsAbsent quiet(code);
                const StringTable* names = code.stringTable(object->group, kBoneNames);
                // The object's own group is asked first; the shared person list serves just the
                // people whose group has none.
                if (!names && object->isPerson()) names = code.stringTable(kPersonGroup, kBoneNames);
                if (names && slotIndex >= 0 && static_cast<size_t>(slotIndex) < names->countForLanguage(kEnglish)) {
                    boneName = names->get(static_cast<size_t>(slotIndex), kEnglish);
                    // Whatever follows a comma in the entry is not part of the bone's name.
                    if (const size_t comma = boneName.find(','); comma != std::string::npos) boneName.resize(comma);
                }
                break;
            }
            default: break;
        }
    }
    if (placementOverride_ && view) {
        if (const std::optional<Xform> held = placementOverride_(objectId)) {
            fx::EffectTransform t = effectTransformOf(*held);
            if (!boneName.empty()) {
                const std::optional<Xform> own = view->placement(objectId);
                const std::optional<Xform> bone = view->boneTransform(objectId, boneName);
                // The bone's offset from the object's normal placement is carried over to the
                // overriding one along the world axes. With own (10, 4, 0), bone (10, 4, 1) and
                // held (3, 3, 1) the effect sits at (3, 3, 2); its rotation stays that of the
                // override.
                if (own && bone)
                    t.position = {held->translation.x + bone->translation.x - own->translation.x,
                                  held->translation.y + bone->translation.y - own->translation.y,
                                  held->translation.z + bone->translation.z - own->translation.z};
            }
            return t;
        }
    }
    std::optional<Xform> base;
    const TaviActor* actor = actorOf ? actorOf(objectId) : nullptr;
    if (actor) {
        base = actor->body.xform();
    } else if (view) {
        base = view->placement(objectId);
    }
    if (!base) return std::nullopt;
    fx::EffectTransform t = effectTransformOf(*base);
    if (!boneName.empty() && view) {
        if (const std::optional<Xform> bone = view->boneTransform(objectId, boneName)) {
            const fx::EffectTransform b = effectTransformOf(*bone);
            t.position = b.position;
            // On an actor the bone gives the position alone and the body keeps the say over the
            // rotation; on other objects the bone gives both.
            if (!actor) t.rotation = b.rotation;
        }
    }
    return t;
}

// Names are recorded in uploadedIcons_ after a successful upload, which is how update knows that a
// portrait need not be made again. Bytes that do not decode leave no trace and give false.
bool LotEffects::uploadIcon(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::optional<RgbaImage> image = decodeImage(bytes);
    if (!image) return false;
    renderer_.addEffectIcon(name, *image);
    uploadedIcons_.insert(name);
    return true;
}

// Finds a balloon's icon for a GUID and returns its renderer name, or an empty string. Three
// sources are tried in order: the thumbnail package, the image in the object's own group, and a
// portrait of a person with that GUID. Needs a VM, as it is dereferenced without a test.
std::string LotEffects::thumbnailIcon(vm::VM* vm, uint32_t guid) {
    if (const auto cached = iconByGuid_.find(guid); cached != iconByGuid_.end()) return cached->second;
    char text[24];
    std::snprintf(text, sizeof text, "thumbnail:%08X", guid);
    std::string description = "no definition";
    std::string icon;
    vm::CodeLibrary& code = vm->library;
    const vm::CodeLibrary::FailuresAsAbsent quiet(code);
    const std::optional<vm::ObjdRef> ref = code.findObjdByGuid(guid);
    const Objd* objd = ref ? code.objd(ref->group, ref->instance) : nullptr;
    if (objd) description = objd->name;
    try {
        if (objd && thumbnails_) {
            if (const StringTable* names = code.stringTable(ref->group, kModelNames)) {
                // Word 70 fills bytes 140 and 141, so at least 71 words are needed to read it; a
                // shorter definition uses the first model name.
                const uint16_t index = objd->words.size() * 2 > 141 ? objd->word(kThumbnailWord) : 0;
                const uint32_t instance =
                    nameInstanceHighId(std::to_string(ref->group) + names->get(index, kEnglish));
                if (const auto entry = thumbnailEntries_.find(instance); entry != thumbnailEntries_.end())
                    if (uploadIcon(text, thumbnails_->read(entry->second))) icon = text;
            }
        }
        if (icon.empty() && objd && objd->word(objd_word::Type) == kTypeWithOwnImage) {
            if (const auto bytes = resources_.load({kImageType, ref->group, 1, 0}))
                if (uploadIcon(text, *bytes)) icon = text;
        }
    } catch (const std::exception& error) {
        reportOnce("balloon icons", text, error.what());
    }
    if (icon.empty() && iconSource_) {
        for (const auto& [id, object] : vm->objects) {
            if (!object->isPerson() || object->guid() != guid) continue;
            vm::ActiveEffect portrait;
            portrait.portraitTavi = id;
            if (const std::optional<RgbaImage> image = iconSource_(portrait)) {
                renderer_.addEffectIcon(text, *image);
                uploadedIcons_.insert(text);
                icon = text;
            }
            // The search ends at the first person with the GUID, even when no portrait could be
            // made.
            break;
        }
    }
    if (debugFx()) std::fprintf(stderr, "quolvet: balloon thumbnail %08X (%s): %s\n", guid, description.c_str(), icon.c_str());
    // Failures are cached too, as an empty name, so a GUID without an icon is not searched for
    // again.
    iconByGuid_[guid] = icon;
    return icon;
}

void LotEffects::setThumbnail(fx::EffectId effect, vm::VM* vm, uint32_t guid) {
    const std::string name = thumbnailIcon(vm, guid);
    if (name.empty())
        system_.hideIcon(effect);
    else
        system_.setIcon(effect, name, -1);
}

// One frame: start and move the VM's effects, stop those it has dropped, serve the requests, then
// advance the system and collect what it draws. The order matters, because the step has to see
// this frame's transforms and the draws have to come after it.
void LotEffects::update(double time, vm::VM* vm, VmObjectView* view,
                        const std::function<const TaviActor*(int16_t)>& actorOf) {
    const bool debug = debugFx();
    static const bool debugMove = env::isSet("QVT_DEBUG_FX_MOVE");
    // Marks all entries as gone; the walk over the VM's objects sets the mark again, and entries
    // left without it are stopped afterwards. With no VM that stops them all.
    for (auto& [key, state] : vmEffects_) state.seen = false;
    const double previous = lastUpdateTime_;
    lastUpdateTime_ = time;

    if (vm) {
        for (const auto& [id, object] : vm->objects) {
            for (const vm::ActiveEffect& active : object->effects) {
                // The serial is part of the key, so the same effect started again on an object
                // under a new serial counts as new.
                const VmEffectKey key{id, static_cast<uint32_t>(active.serial)};
                auto found = vmEffects_.find(key);
                if (found == vmEffects_.end()) {
                    const std::optional<fx::EffectTransform> placement =
                        attachTransform(id, active.slotKind, active.slotIndex, active.boneName, view, actorOf, vm);
                    fx::EffectId effect = fx::kNoEffect;
                    if (placement) effect = system_.start(active.name, *placement, active.warm || !active.boneName.empty());
                    if (effect != fx::kNoEffect) {
                        if (!active.iconName.empty()) system_.setIcon(effect, active.iconName, active.iconFrame);
                        uint32_t guid = static_cast<uint32_t>(active.thumbnailGuid);
                        // With no GUID given, the shown object's definition supplies it, low half
                        // first: words 0x1234 and 0xABCD make 0xABCD1234.
                        if (guid == 0 && active.thumbnailObject != 0)
                            if (const vm::Object* shown = vm->objectById(active.thumbnailObject))
                                guid = shown->definition ? static_cast<uint32_t>(shown->definition->word(12)) |
                                                               static_cast<uint32_t>(shown->definition->word(13)) << 16
                                                         : 0;
                        if (guid != 0) setThumbnail(effect, vm, guid);
                        const bool graphic = active.valueF != 0 || active.valueG != 0;
                        // A portrait always asks the icon source, other effects only with a
                        // nonzero valueF or valueG. This comes after the icon name and the
                        // thumbnail, so its result replaces theirs.
                        if (iconSource_ && (active.portraitTavi == 0 ? graphic : true)) {
                            // Graphics get a fresh name each time ("icon:1", "icon:2"), since
                            // their pictures differ; a portrait is named after its Tavi and
                            // uploaded once, then shared by later effects.
                            const std::string icon = active.portraitTavi == 0
                                                         ? "icon:" + std::to_string(++iconCounter_)
                                                         : "portrait:" + std::to_string(active.portraitTavi);
                            if (active.portraitTavi == 0 || uploadedIcons_.count(icon) == 0) {
                                if (const std::optional<RgbaImage> image = iconSource_(active)) {
                                    renderer_.addEffectIcon(icon, *image);
                                    uploadedIcons_.insert(icon);
                                    system_.setIcon(effect, icon, -1);
                                } else {
                                    system_.hideIcon(effect);
                                }
                            } else {
                                system_.setIcon(effect, icon, -1);
                            }
                        }
                    }
                    if (debug) {
                        const fx::Float3 at = placement ? placement->position : fx::Float3{-1, -1, -1};
                        std::fprintf(stderr,
                                     "quolvet: effect %s on %d (slot %d/%d, flags 0x%X, icon '%s', tavi %d) at %.2f s, "
                                     "(%.2f %.2f %.2f)%s\n",
                                     active.name.c_str(), id, active.slotKind, active.slotIndex, active.flags,
                                     active.iconName.c_str(), active.portraitTavi, time, at[0], at[1], at[2],
                                     effect == fx::kNoEffect ? " not shown" : "");
                    }
                    if (active.isBalloon && effect != fx::kNoEffect) {
                        // A request without a name is a timer: offset[0] holds the time at which
                        // to stop the effect. A balloon started at 20 s is stopped at 24 s even if
                        // the VM still lists it.
                        RequestedEffect stop;
                        stop.objectId = id;
                        stop.offset = {static_cast<float>(time + kBalloonSeconds), 0, 0};
                        stop.effect = effect;
                        requested_.push_back(stop);
                    }
                    // Stored even when nothing started, so an unknown effect or a missing
                    // placement is not tried again each frame for the same serial.
                    found = vmEffects_.emplace(key, VmEffectState{effect, false}).first;
                }
                VmEffectState& state = found->second;
                state.seen = true;
                if (state.effect == fx::kNoEffect) continue;
                system_.setVariant(state.effect, active.variant);
                // Effects follow their object frame by frame; while no placement is found, the
                // last transform stands.
                if (const std::optional<fx::EffectTransform> placement =
                        attachTransform(id, active.slotKind, active.slotIndex, active.boneName, view, actorOf, vm)) {
                    system_.setTransform(state.effect, *placement);
                    if (debugMove)
                        std::fprintf(stderr, "quolvet: effect %s on %d moved to (%.2f %.2f %.2f)\n", active.name.c_str(),
                                     id, placement->position[0], placement->position[1], placement->position[2]);
                }
            }
        }
    }
    for (auto it = vmEffects_.begin(); it != vmEffects_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        if (it->second.effect != fx::kNoEffect) system_.stop(it->second.effect, false);
        it = vmEffects_.erase(it);
    }

    for (auto it = requested_.begin(); it != requested_.end();) {
        RequestedEffect& r = *it;
        // Timers must be handled before the code below, which would read their stop time as a
        // position.
        if (r.name.empty()) {
            if (time >= r.offset[0]) {
                system_.stop(r.effect, false);
                it = requested_.erase(it);
            } else {
                ++it;
            }
            continue;
        }
        fx::EffectTransform placement = placedAt(r.offset);
        if (r.objectId != 0) {
            // A negative slot means the object as a whole and takes the kind 0 lookup with index
            // 0; any other slot is an index into the object's bone names.
            if (std::optional<fx::EffectTransform> on =
                    attachTransform(r.objectId, r.slot < 0 ? 0 : 2, r.slot < 0 ? 0 : r.slot, {}, view, actorOf, vm)) {
                placement = *on;
                // The offset is added along the world axes and does not turn with the object.
                // Without an object it is itself the world position.
                for (int i = 0; i < 3; ++i) placement.position[static_cast<size_t>(i)] += r.offset[static_cast<size_t>(i)];
            }
        }
        // An effect that has run out is started again here, so a request repeats for as long as it
        // stays queued.
        if (system_.isRunning(r.effect)) {
            system_.setTransform(r.effect, placement);
        } else {
            r.effect = system_.start(r.name, placement, false);
            if (r.effect != fx::kNoEffect && r.thumbnailGuid != 0 && vm) setThumbnail(r.effect, vm, r.thumbnailGuid);
        }
        system_.setVariant(r.effect, r.variant);
        ++it;
    }

    // The first update advances by 0, as does one whose time lies before the previous, so the
    // system gets no negative step.
    system_.update(previous < 0 ? 0.0f : static_cast<float>(std::max(0.0, time - previous)));
    syncEffectModels();
    draws_.clear();
    system_.collectDraws(draws_);
    renderer_.setEffectDraws(draws_, &resources_);
    if (debug) {
        std::fprintf(stderr, "quolvet: effects at %.2f s: %zu running, %zu particles (LOD %.2f, environment %.2f)\n",
                     time, system_.runningCount(), draws_.size(), static_cast<double>(system_.lod()), 1.0);
        if (!draws_.empty()) {
            const fx::EffectDraw& d = draws_.front();
            std::fprintf(stderr, "quolvet:   first at (%.2f %.2f %.2f) size %.3f rgba (%.2f %.2f %.2f %.2f)\n",
                         static_cast<double>(d.position[0]), static_cast<double>(d.position[1]),
                         static_cast<double>(d.position[2]), static_cast<double>(d.size),
                         static_cast<double>(d.color[0]), static_cast<double>(d.color[1]),
                         static_cast<double>(d.color[2]), static_cast<double>(d.alpha));
        }
    }
}

// Matches the renderer's instances to the models drawn this frame. An instance keeps its key
// between frames where it can; one no longer needed is parked and pooled for reuse rather than
// removed.
void LotEffects::syncEffectModels() {
    modelDraws_.clear();
    system_.collectModels(modelDraws_);
    std::map<std::pair<int, int>, int> seen;
    for (const fx::EffectModelDraw& draw : modelDraws_) {
        if (!draw.model) continue;
        std::string name = draw.model->modelName;
        if (name.ends_with("_cres")) name.resize(name.size() - 5);
        auto model = modelIndexByName_.find(name);
        if (model == modelIndexByName_.end()) {
            int index = -1;
            try {
                index = renderer_.addModel(loadObjectModel(resources_, name), resources_, false);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "quolvet: effect model %s: %s\n", name.c_str(), error.what());
            }
            // A failed load is stored as -1, so that model is skipped from then on without another
            // attempt or message.
            model = modelIndexByName_.emplace(name, index).first;
        }
        if (model->second < 0) continue;
        const std::pair<int, int> key{draw.effect, draw.key};
        int instance = -1;
        if (const auto kept = modelInstanceByKey_.find(key); kept != modelInstanceByKey_.end()) {
            // An instance is tied to the model it was added with. When the same key now shows
            // another model, the old instance goes to the pool and a fitting one is sought below.
            if (modelOfInstance_[kept->second] == model->second) {
                instance = kept->second;
            } else {
                renderer_.setInstanceTransform(kept->second, parkedMatrix());
                freeModelInstances_.push_back(kept->second);
            }
            // Keys served this frame leave the old map, so what remains in it after the loop is
            // what was not drawn.
            modelInstanceByKey_.erase(kept);
        }
        if (instance < 0) {
            const auto pooled = std::find_if(freeModelInstances_.begin(), freeModelInstances_.end(),
                                             [&](int i) { return modelOfInstance_[i] == model->second; });
            if (pooled != freeModelInstances_.end()) {
                instance = *pooled;
                freeModelInstances_.erase(pooled);
            } else {
                instance = renderer_.addInstance(model->second, simd_float4x4{});
                modelOfInstance_[instance] = model->second;
            }
        }
        const std::array<float, 9>& r = draw.rotation;
        const float s = draw.size;
        simd_float4x4 m;
        // The rotation is stored row by row but the matrix by columns, hence the steps of three;
        // each column is scaled by the size. A quarter turn about z at size 2 gives (0, 2, 0) as
        // the first column.
        m.columns[0] = {r[0] * s, r[3] * s, r[6] * s, 0};
        m.columns[1] = {r[1] * s, r[4] * s, r[7] * s, 0};
        m.columns[2] = {r[2] * s, r[5] * s, r[8] * s, 0};
        m.columns[3] = {draw.position[0], draw.position[1], draw.position[2], 1};
        renderer_.setInstanceTransform(instance, m);
        seen[key] = instance;
    }
    // These instances had no draw this frame; parking them takes the place of removal, and their
    // models stay known for the next search of the pool.
    for (const auto& [key, instance] : modelInstanceByKey_) {
        renderer_.setInstanceTransform(instance, parkedMatrix());
        freeModelInstances_.push_back(instance);
    }
    modelInstanceByKey_ = std::move(seen);
}

}  // namespace qvt
