/*
 * Works out afresh each frame which actors are held, then poses them in an order that lets a held
 * body read its holder's bones after the holder has moved. The held map lasts until the next
 * update, while the carried set outlives it, which is how a release is noticed.
 */
#include "app/lot/carried_tavis.h"

#include "vm/vm.h"

namespace qvt {

void CarriedTavis::update(const vm::VM& vm, const std::map<int16_t, std::unique_ptr<TaviActor>>& actors,
                          const SlotBoneName& slotBone, double time) {
    held_.clear();
    for (const auto& [id, actor] : actors) {
        const vm::Object* object = vm.objectById(id);
        const int16_t container = object ? object->data[vm::data::Container] : 0;
        // The container must also be an actor here, which keeps the at() lookups below from
        // throwing; an object naming itself as container counts as free.
        if (object && container != 0 && container != id && vm.objectById(container) && actors.count(container) != 0) {
            std::string bone = slotBone ? slotBone(container, object->data[vm::data::ContainerSlot]) : std::string();
            if (bone.empty()) bone = "BellyTarget_surface";
            held_[id] = {container, std::move(bone)};
            carried_.insert(id);
        } else if (carried_.erase(id) != 0) {
            actor->body.explicitPlacement = false;
        }
    }

    std::set<int16_t> holders;
    for (const auto& [id, held] : held_) holders.insert(held.holder);
    for (const auto& [id, actor] : actors)
        if (held_.count(id) == 0) actor->update(time);
    for (const auto& [id, held] : held_) {
        const TaviBody& holder = actors.at(held.holder)->body;
        const int bone = holder.skeleton().boneIndex(held.bone);
        TaviBody& body = actors.at(id)->body;
        body.placement = bone >= 0 && static_cast<size_t>(bone) < holder.worldBones.size()
                             ? holder.worldBones[static_cast<size_t>(bone)]
                             : holder.xform();
        // Set before the actor's update, so that the pose uses the bone's placement.
        body.explicitPlacement = true;
        actors.at(id)->update(time);
    }
    for (const int16_t id : holders) actors.at(id)->update(time);
}

}  // namespace qvt
