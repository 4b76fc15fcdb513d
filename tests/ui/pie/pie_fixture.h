// The pie menu's tests use the lot of the test builders.
#pragma once

#include "tests/support/pie_lot.h"
#include "ui/pie/pie_menu.h"
