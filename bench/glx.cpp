// The benchmark's limit: the same window and scene through Xlib and GLX alone, single-buffered, drawn on exposure only.
#include "same_scene.h"

#include "harness/program_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

// Opens the display, a window with a single-buffered GL context, then leaves drawing to the event
// loop: exposures draw the shared scene, resizes reset the viewport, and a close request ends the
// process. A missing display or visual gives status 1.
int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    // GLX_DOUBLEBUFFER is absent, so only single-buffered visuals match, and the scene's glFlush
    // is enough without a buffer swap.
    int attributes[] = {GLX_RGBA, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) {
        return 1;
    }
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes settings{};
    // The chosen visual may differ from the root window's, and a window can then not inherit the
    // root's colormap: XCreateWindow would fail with BadMatch.
    settings.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    settings.event_mask = ExposureMask | StructureNotifyMask;
    // Like the toolkit's window: no background, so the server paints nothing itself.
    settings.background_pixmap = None;
    const Window window = XCreateWindow(display, root, plovantric::windowPlace, plovantric::windowPlace,
                                        plovantric::windowSize, plovantric::windowSize, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap | CWEventMask | CWBackPixmap, &settings);
    XStoreName(display, window, plovantric::windowTitle);
    Atom closeRequest = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &closeRequest, 1);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    glXMakeCurrent(display, window, context);
    setTheSameView();
    XMapWindow(display, window);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // The count tells how many Expose events still follow, so a series of exposed rectangles
        // causes one drawing, at its last event.
        if (event.type == Expose && event.xexpose.count == 0) {
            drawTheSameScene();
        } else if (event.type == ConfigureNotify) {
            glViewport(0, 0, event.xconfigure.width, event.xconfigure.height);
        } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == closeRequest) {
            return 0;
        }
    }
}
