// Gives a top-level window, found by its title, a client area of the given
// size from the Windows side, as Windows' own window manager does at the end
// of a user's drag. Under Wine with no X window manager, a resize that another
// X client makes does not reach the Windows window; this one does.
// Usage: plovantricSetClientSize TITLE WIDTH HEIGHT
// Exits 0 once the window's client area has that size, 1 when it has not or
// no such window exists, 2 on a wrong command line.
#include "harness/command_line.h"
#include "harness/picture.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string title;
    int width = 0;
    int height = 0;
    plovantric::CommandLine commandLine("TITLE WIDTH HEIGHT");
    commandLine.text("TITLE", title);
    commandLine.number("WIDTH", width, 1, plovantric::largestSide);
    commandLine.number("HEIGHT", height, 1, plovantric::largestSide);
    if (!commandLine.parse(argc, argv)) {
        return 2;
    }
    const HWND window = FindWindowA(nullptr, title.c_str());
    if (window == nullptr) {
        std::fprintf(stderr, "no top-level window titled \"%s\"\n", title.c_str());
        return 1;
    }
    // SetWindowPos takes the outer size: the client area plus the frame that
    // the window has now (title bar, borders), whatever its style makes it.
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) {
        std::fprintf(stderr, "the window's size could not be read (error %lu)\n", GetLastError());
        return 1;
    }
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    // For another process's window the move is handed to the window's own
    // thread, which sends the program WM_SIZE.
    if (!SetWindowPos(window, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        std::fprintf(stderr, "SetWindowPos failed (error %lu)\n", GetLastError());
        return 1;
    }
    if (!GetClientRect(window, &client) || client.right != width || client.bottom != height) {
        std::fprintf(stderr, "the client area is %ld x %ld, not %d x %d\n", client.right, client.bottom, width, height);
        return 1;
    }
    return 0;
}
