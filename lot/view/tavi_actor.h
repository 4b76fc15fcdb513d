// TaviActor lives with the bodies (scene/), where the simulation below the view and the
// lighting reach it too.
#pragma once

#include "scene/tavi_actor.h"
