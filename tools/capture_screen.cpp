// Saves a rectangle of what the X screen shows (DISPLAY's root window) as a PNG file: a browser's canvas as it is on
// the screen.
#include "harness/command_line.h"
#include "harness/picture.h"
#include "harness/window.h"

#include <X11/Xlib.h>

#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    using namespace plovantric;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string output;
    CommandLine commandLine("LEFT TOP WIDTH HEIGHT OUTPUT.png\n"
                            "LEFT and TOP are the rectangle's top-left corner on the screen, in pixels from the "
                            "screen's top left.");
    commandLine.number("LEFT", left, 0, largestSide);
    commandLine.number("TOP", top, 0, largestSide);
    commandLine.number("WIDTH", width, 1, largestSide);
    commandLine.number("HEIGHT", height, 1, largestSide);
    commandLine.text("OUTPUT.png", output);
    if (!commandLine.parse(argc, argv)) {
        return 2;
    }
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::cerr << "cannot open the display \"" << XDisplayName(nullptr) << "\"\n";
        return 1;
    }
    const auto screen = capture(display.get(), DefaultRootWindow(display.get()));
    if (!screen || left + width > screen->width() || top + height > screen->height()) {
        std::cerr << "cannot capture " << width << " x " << height << " at (" << left << ", " << top
                  << ") from the screen\n";
        return 1;
    }
    // Rows: the screen's counted from its top, the picture's from its bottom.
    Picture picture(width, height);
    const int bottom = screen->height() - top - height;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            picture.set(column, row, screen->at(left + column, bottom + row));
        }
    }
    if (!writePng(picture, output)) {
        std::cerr << "cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
