// SceneLoading: a scene's loading screen while it builds its state. Loading screens are
// not built yet: every scene gets the inactive one a headless run makes, which shows
// nothing and whose progress steps do nothing.
#pragma once

namespace qvt {

struct App;
struct Scene;
class Renderer;

class SceneLoading {
public:
    // (the application, the renderer it draws with, the scene being loaded, whether the
    // next scene is character creation)
    SceneLoading(App&, Renderer&, const Scene&, bool) {}

    void advance(float) {}
    void finishLoading() {}
    bool active() const { return false; }
};

}  // namespace qvt
