// The benchmark's floor: the program's window with the same settings, painted by clearing and flushing alone.
#ifdef __APPLE__
#include <GLUT/glut.h>
#else
#include <GL/glut.h>
#endif

#include "harness/program_window.h"

namespace {

void clearOnly()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
}

} // namespace

// The program's own set-up, repeated on purpose: the floor must open the very
// same window and leave out only the scene.
int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(0);
    glutInitWindowSize(plovantric::windowSize, plovantric::windowSize);
    glutInitWindowPosition(plovantric::windowPlace, plovantric::windowPlace);
    glutCreateWindow(plovantric::windowTitle);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glutDisplayFunc(clearOnly);
    glutMainLoop();
    return 0;
}
