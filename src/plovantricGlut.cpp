// plovantricGlut: one 400 x 400 window showing two white quadrilaterals on black.

#ifdef __APPLE__
#include <GLUT/glut.h>
#else
#include <GL/glut.h>
#endif

namespace {

// The scene: two quadrilaterals, four (x, y) corners each, in scene coordinates
// (the square from -1 to +1 fills the window, y upwards). Both run
// counter-clockwise on screen.
constexpr GLfloat sceneShapes[2][4][2] = {
    // An upright rectangle, 0.35 wide and 0.2 high, below left of the centre.
    {{-0.4F, -0.2F}, {-0.05F, -0.2F}, {-0.05F, 0.0F}, {-0.4F, 0.0F}},
    // A rectangle tilted by 45 degrees, right of the centre, its last corner at the origin.
    {{0.1F, -0.1F}, {0.4F, 0.2F}, {0.3F, 0.3F}, {0.0F, 0.0F}},
};

// Set once: no reshape handler redoes it, so the view stretches with the window.
void initView()
{
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
}

void drawScene()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0, 1.0, 1.0);

    // Each shape is a polygon of its own, sent vertex by vertex on every repaint.
    for (const auto& shape : sceneShapes) {
        glBegin(GL_POLYGON);
        for (const auto& corner : shape) {
            glVertex2f(corner[0], corner[1]);
        }
        glEnd();
    }

    // Single-buffered: flush the picture to the window, there is nothing to swap.
    glFlush();
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(0);
    glutInitWindowSize(400, 400);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("plovantricGlut");
    initView();
    glutDisplayFunc(drawScene);
    glutMainLoop();
    return 0;
}
