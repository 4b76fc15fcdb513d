#include "ui/dialog/dialog_window.h"

namespace qvt {

DialogWindow::DialogWindow(const vm::VM&, const UiResources* resources, const FontLibrary* fonts)
    : resources_(resources), fonts_(fonts) {}

void DialogWindow::draw(UiScreen&, const vm::Dialog&, int32_t, int32_t) {}

bool DialogWindow::handleClick(vm::Dialog&, float, float, int32_t, int32_t) { return true; }

void DialogWindow::hover(const vm::Dialog&, float, float, int32_t, int32_t) {}

bool DialogWindow::handleKey(vm::Dialog&, uint16_t, std::string_view) { return true; }

void DialogWindow::answer(vm::Dialog&, int32_t) {}

}  // namespace qvt
