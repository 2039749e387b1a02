// Preloaded into the program (LD_PRELOAD) by the tests that prove it clears
// before it draws: before each run of the program's display callback, fills
// the colour buffer that it draws into with a colour that the scene lacks.
//
// Nothing from the X side can do this. Mesa's software driver keeps the
// window's colour buffer in the program's own memory: another client's
// drawing on the window never reaches it (a covered and uncovered window
// shows the program's picture again with or without a clear), and the driver
// hands out a black buffer at first and after each resize, the scene's own
// background. So the buffer is dirtied here, from inside the program, with
// real GL calls in the program's own context; the clear colour that this
// changes is restored before the program's callback runs.
//
// What the buffer holds then is read back and reported on standard error
// (dirty_buffer.h), so that a test relies on what this did, not on its
// having run: a fill that went wrong reports the colour that it left.
#include "dirty_buffer.h"

#include <GL/glut.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using Callback = void (*)();

// The program has one window, so one display callback.
Callback programsDisplay = nullptr;

// The colour at the middle of the viewport, as "#rrggbb".
std::string heldColourName()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLubyte pixel[4] = {};
    glReadPixels(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    char name[8];
    std::snprintf(name, sizeof name, "#%02x%02x%02x", pixel[0], pixel[1], pixel[2]);
    return name;
}

void dirtyThenDisplay()
{
    static std::string reported;
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(plovantric::dirtyColour[0], plovantric::dirtyColour[1], plovantric::dirtyColour[2], 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (const std::string held = heldColourName(); held != reported) {
        reported = held;
        // Unbuffered, and in one piece: the program's own stdio stays untouched.
        const std::string report = plovantric::dirtyBufferReport(held);
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, report.data(), report.size());
    }
    programsDisplay();
}

} // namespace

extern "C" void glutDisplayFunc(Callback callback)
{
    static const auto toolkits = reinterpret_cast<void (*)(Callback)>(dlsym(RTLD_NEXT, "glutDisplayFunc"));
    programsDisplay = callback;
    toolkits(callback != nullptr ? dirtyThenDisplay : nullptr);
}
