#include "lot/view/vm_object_view.h"

namespace qvt {

VmObjectView::VmObjectView(Renderer&, const ResourceIndex&, LotSimulation&) {}

void VmObjectView::addRecord(int16_t id, VmViewRecord record) { records_[id] = std::move(record); }

void VmObjectView::syncFromVm(const vm::VM&) {}

void VmObjectView::forEachDrawn(const std::function<void(int16_t, int, TaviActor*)>& visit) const {
    for (const auto& [id, record] : records_)
        if (record.instance >= 0) visit(id, record.instance, nullptr);
}

std::string VmObjectView::modelName(int16_t id) const {
    const auto it = records_.find(id);
    return it == records_.end() ? std::string() : it->second.modelName;
}

std::optional<Xform> VmObjectView::placement(int16_t id) const {
    const auto it = records_.find(id);
    if (it == records_.end() || !it->second.position) return std::nullopt;
    return Xform{it->second.rotation.value_or(Quat{}), *it->second.position};
}

std::string VmObjectView::slotBoneName(int16_t, int) const { return {}; }

}  // namespace qvt
