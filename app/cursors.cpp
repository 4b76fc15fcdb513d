#include "app/cursors.h"

namespace qvt {

void loadCursors(App&, int) {}

}  // namespace qvt
