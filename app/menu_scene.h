// The main-menu scene: the intro movies once a run, the user's neighborhoods and the
// tutorial's episodes in the main menu, and what its clicks choose: a neighborhood, a
// tutorial lot (over a fresh copy of its neighborhood), the scene the menu came from, or
// the end of the run.
#pragma once

#include <functional>

#include "app/app.h"
#include "app/scene.h"
#include "ui/front/main_menu.h"

namespace qvt {

class Renderer;

struct MenuContext {
    MainMenu* menu = nullptr;
    App* app = nullptr;
    SceneExit* exit = nullptr;
    bool* running = nullptr;
    const Scene* scene = nullptr;  // its return target is where "return" goes
    Renderer* renderer = nullptr;
};

// The action under the point of the 1280 by 720 frame: play a neighborhood ("quolvet: main
// menu: play <name>"), start the selected episode on a fresh copy of its neighborhood,
// return, quit ("quolvet: main menu: quit"). A neighborhood played or returned to that
// cannot be loaded comes back to this menu, which shows why. An episode's neighborhood
// that is not one plain folder name is refused ("quolvet: tutorial: ..."), and the menu
// stays.
void mainMenuAction(MenuContext& context, float x, float y);
// The menu's screen for 1280 by 720 as the renderer's overlay.
void drawMenuUi(MenuContext& context);

// The interactive menu's hooks, for tests: before each frame's events, and after each
// frame with whether it drew and presented one. With either set the loop runs unpaced.
struct MenuLoopHooks {
    std::function<void(MenuContext&)> beforePoll;
    std::function<void(bool presented)> afterFrame;
};
MenuLoopHooks& menuLoopHooks();

}  // namespace qvt
