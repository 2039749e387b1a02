// What Emscripten's GLUT lacks, made up at the web build's edge; included before the program's source.
#pragma once

#include <GL/glut.h>

// Emscripten's GLUT has no default reshape. GLUT's own, for a window with
// no reshape callback, makes the viewport cover the window's new size.
inline void glutDefaultReshape(int width, int height)
{
    glViewport(0, 0, width, height);
}
#define glutDisplayFunc(display) (glutReshapeFunc(glutDefaultReshape), glutDisplayFunc(display))
