#pragma once
// An include from render up to scene: the check must refuse it.
#include "scene/scene.h"
