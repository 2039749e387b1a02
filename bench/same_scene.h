// The program's view and scene, for the alternatives that the benchmark measures it against.
#pragma once

#include <GL/gl.h>

// A copy, on purpose: the program keeps its own scene in its one source file,
// and the alternatives must make the very same calls.
inline void setTheSameView()
{
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
}

inline void drawTheSameScene()
{
    constexpr GLfloat shapes[2][4][2] = {
        {{-0.4F, -0.2F}, {-0.05F, -0.2F}, {-0.05F, 0.0F}, {-0.4F, 0.0F}},
        {{0.1F, -0.1F}, {0.4F, 0.2F}, {0.3F, 0.3F}, {0.0F, 0.0F}},
    };
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0, 1.0, 1.0);
    for (const auto& shape : shapes) {
        glBegin(GL_POLYGON);
        for (const auto& corner : shape) {
            glVertex2f(corner[0], corner[1]);
        }
        glEnd();
    }
    glFlush();
}
