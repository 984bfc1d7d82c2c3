#pragma once

// OpenGL's declarations: the functions of OpenGL 1.1, which the library exports, and the
// constants and function-pointer types of everything later, whose entry points are fetched from
// the context.
#include <GL/gl.h>
#include <GL/glext.h>
