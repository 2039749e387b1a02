// The program's window as another X client sees it: found by title, measured, captured, resized, covered, closed.
#pragma once

#include "picture.h"
#include "program_process.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace plovantric {

// The top-level windows (children of the root) whose title is the given one.
std::vector<Window> topLevelWindowsTitled(Display* display, const std::string& title);
// Whether the window is mapped and all its ancestors are.
bool isViewable(Display* display, Window window);
// Waits at most timeout for a top-level window with that title to be mapped.
std::optional<Window> waitForWindow(Display* display, const std::string& title, std::chrono::milliseconds timeout);

struct Geometry {
    int x = 0; // position of the top-left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};
std::optional<Geometry> geometryOf(Display* display, Window window);

struct VisualKind {
    bool rgba = false;
    bool doubleBuffered = false;
};
// The GL framebuffer kind of the window's visual.
std::optional<VisualKind> visualKindOf(Display* display, Window window);

// The window's contents as the screen shows them.
std::optional<Picture> capture(Display* display, Window window);
// Captures until the window shows the expected picture or timeout passes,
// and returns the last capture (empty if none could be taken).
std::optional<Picture> captureWhenShowing(Display* display, Window window, const Picture& expected,
                                          std::chrono::milliseconds timeout);
// For a program just started: waits at most windowTimeout for its window
// with that title, captures it as captureWhenShowing does, then closes it as
// a window manager would and waits for the program to end, these two within
// responseTimeout each. Returns the last capture, whatever it shows; throws,
// saying which step failed.
Picture captureThenClose(Display* display, ProgramProcess& program, const std::string& title, const Picture& expected,
                         std::chrono::milliseconds windowTimeout, std::chrono::milliseconds responseTimeout);

// Asks for a new size, as a window manager or a user's drag would.
void resize(Display* display, Window window, int width, int height);
// Waits at most timeout for the window to have that size.
bool waitForSize(Display* display, Window window, int width, int height, std::chrono::milliseconds timeout);

// Asks the window's owner to repaint all of it, as the server does when the
// window is uncovered.
void requestRepaint(Display* display, Window window);

// Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window.
void sendCloseRequest(Display* display, Window window);

// Sets the window's WM_STATE to NormalState, as a window manager does once it
// has taken a mapped window on.
void markManaged(Display* display, Window window);

// A plain window filled with one colour, mapped exactly over another one
// until it is destroyed.
class CoveringWindow {
public:
    // Throws when the cover is not on the screen once the server has answered.
    CoveringWindow(Display* display, Window covered, Rgb colour);
    ~CoveringWindow();
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;

private:
    Display* display_;
    Window window_;
};

// Counts the drawing that reaches a window, through the DAMAGE extension.
class DamageWatch {
public:
    DamageWatch(Display* display, Window window);
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // The damage reports that have arrived since the last call.
    int takeReports();
    // Waits at most timeout for at least one report and takes them all.
    int waitForReports(std::chrono::milliseconds timeout);

private:
    // Takes the reports that have reached this client, without a round trip.
    int takeQueuedReports();

    Display* display_;
    Damage damage_;
    int eventBase_ = 0;
};

// Takes the top-level windows' map requests, as a window manager does, for as
// long as it lives: a window is mapped only when the taker maps it, so that a
// watch on it (such as a DamageWatch) can start before anything is drawn.
// Only one client of a server can take them. Requests to move, resize or
// restack a window are granted as asked, so that each window ends where it
// would with no window manager.
class MapRequestTaker {
public:
    // Throws when another client takes the requests already.
    explicit MapRequestTaker(Display* display);
    // Lets windows map themselves again, and grants what is still asked.
    ~MapRequestTaker();
    MapRequestTaker(const MapRequestTaker&) = delete;
    MapRequestTaker& operator=(const MapRequestTaker&) = delete;

    // Waits at most timeout for the next window that asks to be mapped, and
    // returns it still unmapped; other requests are granted meanwhile.
    std::optional<Window> waitForMapRequest(std::chrono::milliseconds timeout);
    // Maps a window whose request was taken.
    void map(Window window);

private:
    // Grants the queued requests other than to map; returns the first map request's window.
    std::optional<Window> grantUntilMapRequest();

    Display* display_;
};

} // namespace plovantric
