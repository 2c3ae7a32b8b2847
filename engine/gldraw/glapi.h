// The OpenGL headers, for the units of this folder only: public headers
// name GL types by their plain C equivalents.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
