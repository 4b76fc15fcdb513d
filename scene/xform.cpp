#include "scene/xform.h"
