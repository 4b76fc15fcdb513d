#include "lot/view/vm_object_view.h"

namespace qvt {

VmObjectView::VmObjectView(Renderer&, const ResourceIndex&, LotSimulation&) {}

void VmObjectView::addRecord(int16_t id, VmViewRecord record) { records_[id] = std::move(record); }

void VmObjectView::syncFromVm(const vm::VM&) {}

void VmObjectView::forEachDrawn(const std::function<void(int16_t, int, int)>&) const {}

std::string VmObjectView::slotBoneName(int16_t, int) const { return {}; }

}  // namespace qvt
