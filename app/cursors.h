// The mouse cursors of the game's "UI/Cursors" folder, loaded on the first call and set by
// number. Cursors are not built yet: the system cursor stays.
#pragma once

namespace qvt {

struct App;

void loadCursors(App& app, int number);

}  // namespace qvt
