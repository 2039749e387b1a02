// The program's window as another X client sees it: found by title, measured, captured, resized, covered, closed.
#include "window.h"

#include "machine.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <thread>

namespace plovantric {
namespace {

// The pause between two attempts of retryUntil, which serves waits whose state has to be asked of
// the server afresh each time. Waits for events go through waitOnConnection instead and need no
// interval.
constexpr auto pollInterval = std::chrono::milliseconds(10);

// Repeats attempt until it succeeds or timeout passes.
template <typename Attempt>
bool retryUntil(std::chrono::milliseconds timeout, Attempt attempt)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!attempt()) {
        // The clock is read only after a failed attempt, so attempt runs at least once even with a
        // timeout of zero, and a success that comes after the deadline still counts.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

// The position of the lowest set bit of a colour mask.
int lowestBit(unsigned long mask)
{
    int shift = 0;
    // The test for zero ends the loop for an empty mask, which has no set bit to find and gives 0.
    // A mask of 0xFF00 gives 8.
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales one channel of a pixel to 0..255, however many bits its mask has. With the mask 0xF800
// the shift is 11 and the maximum 31, so a field of 31 becomes 255 and one of 16 becomes 16 * 255
// / 31 = 131, rounded down.
std::uint8_t channel(unsigned long pixel, unsigned long mask)
{
    const int shift = lowestBit(mask);
    const unsigned long maximum = mask >> shift;
    // An empty mask has a maximum of 0; dividing by 1 instead makes that channel 0.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / (maximum == 0 ? 1 : maximum));
}

// Sleeps on the connection until done() sees what it waits for among the
// events that have arrived, or timeout passes. No polling interval, so an
// event is seen as soon as it arrives: the benchmark times frames with this.
template <typename Done>
bool waitOnConnection(Display* display, std::chrono::milliseconds timeout, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    XEventsQueued(display, QueuedAfterReading);
    // done() is asked before each sleep because poll sees only bytes still in the socket: an event
    // that Xlib has already read into its queue would not wake it.
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // The cast above drops the fraction of a millisecond, so the added 1 keeps poll from
        // waking just short of the deadline. The result of poll is not needed: after a timeout or
        // an interrupting signal the loop asks done() and the clock again.
        poll(&connection, 1, static_cast<int>(left.count()) + 1);
        XEventsQueued(display, QueuedAfterReading);
    }
    return true;
}

// Picks the damage reports of one damage object out of the event queue.
Bool isReportOf(Display*, XEvent* event, XPointer watch)
{
    // Xlib hands a predicate a single pointer, so takeQueuedReports packs both values into a pair;
    // the type in this cast must stay the same as the one there. A predicate must not call Xlib
    // functions itself.
    const auto& [damage, eventType] = *reinterpret_cast<std::pair<Damage, int>*>(watch);
    return event->type == eventType && reinterpret_cast<XDamageNotifyEvent*>(event)->damage == damage ? True : False;
}

} // namespace

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    // A window that no longer exists makes the call return 0, and map_state is then not read. This
    // relies on an error handler that returns, as the one XServer installs does; Xlib's default
    // handler would end the process.
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::vector<Window> topLevelWindowsTitled(Display* display, const std::string& title)
{
    std::vector<Window> found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are listed. A window that a window manager has put inside a
    // frame of its own is not among them.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return found;
    }
    for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        // A window without a title, or one destroyed since the tree was read, is passed over.
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name) {
                found.push_back(children[i]);
            }
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

std::optional<Window> waitForWindow(Display* display, const std::string& title, std::chrono::milliseconds timeout)
{
    std::optional<Window> mapped;
    retryUntil(timeout, [&] {
        for (const Window window : topLevelWindowsTitled(display, title)) {
            if (isViewable(display, window)) {
                // The loop goes on after a match, so of several viewable windows the last one
                // stays: the topmost, since XQueryTree lists children from bottom to top.
                mapped = window;
            }
        }
        return mapped.has_value();
    });
    return mapped;
}

std::optional<Geometry> geometryOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, so the window's own origin is
    // translated to root coordinates instead.
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    return Geometry{x, y, attributes.width, attributes.height};
}

std::optional<VisualKind> visualKindOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    // GLX takes an XVisualInfo, not the Visual that the attributes hold, so the visual is looked
    // up again by its ID. The list belongs to the caller, and the pointer frees it on every return
    // below.
    std::unique_ptr<XVisualInfo, int (*)(void*)> info(XGetVisualInfo(display, VisualIDMask, &wanted, &count), XFree);
    if (!info || count < 1) {
        return std::nullopt;
    }
    int rgba = 0;
    int doubleBuffered = 0;
    // glXGetConfig returns 0 on success, the reverse of XGetWindowAttributes above.
    if (glXGetConfig(display, info.get(), GLX_RGBA, &rgba) != 0 ||
        glXGetConfig(display, info.get(), GLX_DOUBLEBUFFER, &doubleBuffered) != 0) {
        return std::nullopt;
    }
    return VisualKind{rgba != 0, doubleBuffered != 0};
}

std::optional<Picture> capture(Display* display, Window window)
{
    const auto geometry = geometryOf(display, window);
    if (!geometry) {
        return std::nullopt;
    }
    // XDestroyImage is a macro, so it needs a wrapper to serve as a deleter.
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    // The size was read in an earlier request. If the window has since shrunk or been unmapped, or
    // reaches beyond the screen, the server refuses the image and the result is empty.
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display, window, 0, 0, static_cast<unsigned>(geometry->width),
                  static_cast<unsigned>(geometry->height), AllPlanes, ZPixmap),
        destroy);
    if (!image) {
        return std::nullopt;
    }
    Picture picture(geometry->width, geometry->height);
    for (int y = 0; y < geometry->height; ++y) {
        for (int x = 0; x < geometry->width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            // X counts rows from the top, the picture from the bottom.
            picture.set(
                x, geometry->height - 1 - y,
                {channel(pixel, image->red_mask), channel(pixel, image->green_mask), channel(pixel, image->blue_mask)});
        }
    }
    return picture;
}

std::optional<Picture> captureWhenShowing(Display* display, Window window, const Picture& expected,
                                          std::chrono::milliseconds timeout)
{
    std::optional<Picture> last;
    retryUntil(timeout, [&] {
        // Each attempt replaces the one before, so the result is that of the final attempt, empty
        // if that capture failed. A timeout looks the same as a match to the caller, who must
        // compare the picture to tell them apart.
        last = capture(display, window);
        return last && probePicture(*last, expected).ok;
    });
    return last;
}

Picture captureThenClose(Display* display, ProgramProcess& program, const std::string& title, const Picture& expected,
                         std::chrono::milliseconds windowTimeout, std::chrono::milliseconds responseTimeout)
{
    const auto window = waitForWindow(display, title, windowTimeout);
    if (!window) {
        throw std::runtime_error("no window titled \"" + title + "\" appeared within " + inSeconds(windowTimeout) +
                                 " (" + machineLoad() + "): " + program.standardError());
    }
    const auto shown = captureWhenShowing(display, *window, expected, responseTimeout);
    if (!shown) {
        throw std::runtime_error("the window titled \"" + title + "\" could not be captured within " +
                                 inSeconds(responseTimeout) + " (" + machineLoad() + ")");
    }
    // The request goes out whether or not the picture matched, so a wrong picture still ends the
    // program in the normal way and is returned for the caller to judge.
    sendCloseRequest(display, *window);
    if (!program.waitForExit(responseTimeout)) {
        throw std::runtime_error("the program did not end within " + inSeconds(responseTimeout) +
                                 " of its window's close request (" + machineLoad() + ")");
    }
    return *shown;
}

void resize(Display* display, Window window, int width, int height)
{
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Xlib buffers requests, and nothing here waits for a reply that would send them. The new size
    // is only asked for; waitForSize tells when it has taken effect.
    XFlush(display);
}

bool waitForSize(Display* display, Window window, int width, int height, std::chrono::milliseconds timeout)
{
    return retryUntil(timeout, [&] {
        const auto geometry = geometryOf(display, window);
        // A geometry that cannot be read counts as not yet the right size, so a window that has
        // gone makes this wait run to its timeout.
        return geometry && geometry->width == width && geometry->height == height;
    });
}

// The zero width and height passed to XClearArea mean "as far as the window's right and bottom
// edges", so its size need not be known.
void requestRepaint(Display* display, Window window)
{
    // With exposures on, clearing the whole window sends its owner an Expose
    // event; the window's background is None, so nothing is painted over.
    XClearArea(display, window, 0, 0, 0, 0, True);
    XFlush(display);
}

void sendCloseRequest(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

void markManaged(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "WM_STATE", False);
    // Xlib takes data of format 32 as an array of long even where a long has 64 bits, so the
    // element type must not become a 32-bit integer.
    const long value[2] = {NormalState, None}; // and no icon window
    XChangeProperty(display, window, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value),
                    2);
    XFlush(display);
}

CoveringWindow::CoveringWindow(Display* display, Window covered, Rgb colour) : display_(display), window_(0)
{
    // If the covered window cannot be read, the size stays 0 x 0, which the server refuses for a
    // new window; the isViewable check below then throws.
    const Geometry where = geometryOf(display, covered).value_or(Geometry{});
    XColor pixel{};
    // Xlib's colour channels have 16 bits. The factor 257 maps the full range exactly: 255 * 257 =
    // 65535.
    pixel.red = static_cast<unsigned short>(colour.red * 257);
    pixel.green = static_cast<unsigned short>(colour.green * 257);
    pixel.blue = static_cast<unsigned short>(colour.blue * 257);
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &pixel);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixel.pixel;
    attributes.override_redirect = True;
    window_ = XCreateWindow(display, DefaultRootWindow(display), where.x, where.y, static_cast<unsigned>(where.width),
                            static_cast<unsigned>(where.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
    // Override-redirect windows are mapped at once, with no window manager to ask.
    if (!isViewable(display, window_)) {
        // The destructor does not run for an object whose constructor throws, so the window is
        // destroyed here.
        XDestroyWindow(display, window_);
        throw std::runtime_error("the covering window is not on the screen");
    }
}

CoveringWindow::~CoveringWindow()
{
    XDestroyWindow(display_, window_);
    // Waits until the server has removed the cover, so that it is gone once the destructor
    // returns.
    XSync(display_, False);
}

DamageWatch::DamageWatch(Display* display, Window window) : display_(display)
{
    int errorBase = 0;
    // The server assigns the numbers of an extension's events when it runs, so takeQueuedReports
    // needs this base to recognise them.
    XDamageQueryExtension(display, &eventBase_, &errorBase);
    // At this level the server keeps reporting without the damage having to be subtracted after
    // each report.
    damage_ = XDamageCreate(display, window, XDamageReportRawRectangles);
    // Once this returns the watch is in place, so drawing that the server handles later is
    // counted.
    XSync(display, False);
}

DamageWatch::~DamageWatch()
{
    XDamageDestroy(display_, damage_);
    XSync(display_, False);
}

int DamageWatch::takeReports()
{
    // The server's answer comes after the events it sent earlier, so every report made up to this
    // point is in the queue when they are counted.
    XSync(display_, False);
    return takeQueuedReports();
}

int DamageWatch::takeQueuedReports()
{
    // Only this watch's reports: other watches on the connection keep theirs.
    std::pair<Damage, int> watch{damage_, eventBase_ + XDamageNotify};
    int reports = 0;
    XEvent event;
    // Removes one matching event at a time, leaves the others queued in their order, and does not
    // block when none matches.
    while (XCheckIfEvent(display_, &event, isReportOf, reinterpret_cast<XPointer>(&watch))) {
        ++reports;
    }
    return reports;
}

int DamageWatch::waitForReports(std::chrono::milliseconds timeout)
{
    int reports = 0;
    waitOnConnection(display_, timeout, [&] {
        // Reports queued before the call count too and end the wait at once. To wait for new
        // drawing only, call takeReports first. After a timeout the sum is 0.
        reports += takeQueuedReports();
        return reports > 0;
    });
    return reports;
}

MapRequestTaker::MapRequestTaker(Display* display) : display_(display)
{
    const Window root = DefaultRootWindow(display);
    // This replaces the connection's whole event selection on the root window, so other code
    // sharing the connection must not select root events while the taker lives.
    XSelectInput(display, root, SubstructureRedirectMask);
    XSync(display, False);
    // The server refuses a second taker with an error that the harness
    // ignores, so the selection itself is what tells.
    XWindowAttributes attributes;
    // your_event_mask holds this client's own selection, so another client's hold on the requests
    // does not show up here as success.
    if (XGetWindowAttributes(display, root, &attributes) == 0 ||
        (attributes.your_event_mask & SubstructureRedirectMask) == 0) {
        throw std::runtime_error("another client takes the X server's map requests already");
    }
}

MapRequestTaker::~MapRequestTaker()
{
    // The selection ends before the queue is drained, and the sync brings in the last redirected
    // requests. In the other order, a request that arrived between the two steps would stay
    // unanswered.
    XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
    XSync(display_, False);
    // The requests taken before: now that windows map themselves again,
    // none must be left waiting on this taker.
    while (const auto window = grantUntilMapRequest()) {
        map(*window);
    }
}

std::optional<Window> MapRequestTaker::grantUntilMapRequest()
{
    XEvent event;
    const long requests = SubstructureRedirectMask;
    while (XCheckWindowEvent(display_, DefaultRootWindow(display_), requests, &event)) {
        if (event.type == MapRequest) {
            // Stops at the first map request and leaves later events queued for the next call. The
            // flush below is skipped, so grants made in this pass may stay buffered until a later
            // flush, such as the one in map.
            return event.xmaprequest.window;
        }
        if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = asked.x;
            changes.y = asked.y;
            changes.width = asked.width;
            changes.height = asked.height;
            changes.border_width = asked.border_width;
            changes.sibling = asked.above;
            changes.stack_mode = asked.detail;
            // The value mask says which fields the client really asked for; the server ignores the
            // others, although all are copied above.
            XConfigureWindow(display_, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
        } else if (event.type == CirculateRequest) {
            const Window asked = event.xcirculaterequest.window;
            event.xcirculaterequest.place == PlaceOnTop ? XRaiseWindow(display_, asked) : XLowerWindow(display_, asked);
        }
    }
    XFlush(display_);
    return std::nullopt;
}

std::optional<Window> MapRequestTaker::waitForMapRequest(std::chrono::milliseconds timeout)
{
    std::optional<Window> requested;
    waitOnConnection(display_, timeout, [&] {
        // Each wake-up also grants the move, resize and restack requests ahead of the map request,
        // so clients waiting on those are not held up.
        requested = grantUntilMapRequest();
        return requested.has_value();
    });
    return requested;
}

void MapRequestTaker::map(Window window)
{
    // The server does not redirect requests of the client that holds the selection, so this maps
    // the window instead of coming back as another map request.
    XMapWindow(display_, window);
    XFlush(display_);
}

} // namespace plovantric
