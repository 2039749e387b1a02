// Saves a rectangle of what the X screen shows (DISPLAY's root window) as a PNG file: a browser's canvas as it is on the screen.
#include "harness/picture.h"
#include "harness/window.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

int usage(const char* self)
{
    std::cerr << "usage: " << self << " LEFT TOP WIDTH HEIGHT OUTPUT.png\n"
              << "LEFT and TOP are the rectangle's top-left corner on the screen, in pixels from the screen's top left.\n";
    return 2;
}

// A whole number from 0 (or from 1 for a size) to 16384; -1 for anything else.
int number(const char* text, long least)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= least && value <= 16384 ? static_cast<int>(value) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace plovantric;
    if (argc != 6) {
        return usage(argv[0]);
    }
    const int left = number(argv[1], 0);
    const int top = number(argv[2], 0);
    const int width = number(argv[3], 1);
    const int height = number(argv[4], 1);
    if (left < 0 || top < 0 || width < 0 || height < 0) {
        return usage(argv[0]);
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
    if (!writePng(picture, argv[5])) {
        std::cerr << "cannot write " << argv[5] << "\n";
        return 1;
    }
    return 0;
}
