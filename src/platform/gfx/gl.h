#pragma once
// OpenGL 3.3 core for the graphics layer (Mesa's libGL exports every entry
// point, so no loader is needed).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
