// VmObjectView: what is drawn for each VM object of a lot, brought to the VM's state every
// tick. Object drawing is not built yet: the view keeps the records it is handed and
// draws, follows and animates nothing; it answers from those records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

class ResourceIndex;
class LotSimulation;
class TaviActor;
class Renderer;
namespace vm {
class VM;
}

// One object as the lot scene placed it.
struct VmViewRecord {
    std::string modelName;  // the model key without its properties
    std::map<std::string, std::string> properties;
    std::string displayName;
    int instance = -1;  // the renderer instance; negative when nothing is drawn
    std::vector<Xform> posedBones;
    // Objects not at the origin: where the lot file put them.
    std::optional<simd_float3> position;
    std::optional<Quat> rotation;
};

class VmObjectView {
public:
    VmObjectView(Renderer& renderer, const ResourceIndex& index, LotSimulation& simulation);

    void addRecord(int16_t id, VmViewRecord record);
    const std::map<int16_t, VmViewRecord>& records() const { return records_; }

    // Records bound to a VM object that they follow.
    size_t followCount() const { return 0; }
    size_t animatedCount() const { return 0; }

    void syncFromVm(const vm::VM& vm);
    // Each record with an instance in id order: (object id, renderer instance, the body
    // drawn for it, null: none is).
    void forEachDrawn(const std::function<void(int16_t, int, TaviActor*)>& visit) const;
    // The record's model name; empty without a record.
    std::string modelName(int16_t id) const;
    // Where the lot file put the object; none for a record without a place.
    std::optional<Xform> placement(int16_t id) const;
    // The bone at which the container's slot holds an object; empty when none.
    std::string slotBoneName(int16_t containerId, int slot) const;

private:
    std::map<int16_t, VmViewRecord> records_;
};

}  // namespace qvt
