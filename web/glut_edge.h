// What Emscripten's GLUT and GL emulation lack, made up at the web build's edge; included before the program's source.
#pragma once

#include <GL/glut.h>

// The emulation's immediate mode has no GL_POLYGON. A convex polygon drawn
// as a triangle fan from its first corner covers exactly the same pixels.
#undef GL_POLYGON
#define GL_POLYGON GL_TRIANGLE_FAN

// Emscripten's GLUT has no default reshape. GLUT's own, for a window with
// no reshape callback, makes the viewport cover the window's new size.
inline void glutDefaultReshape(int width, int height)
{
    glViewport(0, 0, width, height);
}
#define glutDisplayFunc(display) (glutReshapeFunc(glutDefaultReshape), glutDisplayFunc(display))
