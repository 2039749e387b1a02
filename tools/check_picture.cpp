// Says whether a PNG file shows the scene at a given size under a given tie rule, or nothing (black all over), naming
// the first wrong pixel if not.
#include "harness/picture.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int usage(const char* self)
{
    std::cerr << "usage: " << self << " PICTURE.png WIDTH HEIGHT TIES|any|blank [EXPECTED.png]\n"
              << "TIES names the edges that own pixel centres lying exactly on them: left-bottom (Mesa's llvmpipe),\n"
              << "left-top, right-bottom or right-top; any lets those pixels be of any colour (an antialiased\n"
              << "drawing shows them grey); blank asks for black all over, nothing drawn.\n"
              << "On a mismatch, EXPECTED.png receives the expected picture.\n";
    return 2;
}

// The scene with the pixels whose centres lie exactly on an edge, where the
// tie rules differ, taken from the observed picture: any colour will do there.
plovantric::Picture sceneUpToTies(const plovantric::Picture& observed, int width, int height)
{
    using namespace plovantric;
    const Picture leftBottom = expectedScene(width, height, leftAndBottomEdges);
    Picture expected = leftBottom;
    if (observed.width() != width || observed.height() != height) {
        return expected;
    }
    for (const TieRule ties : {TieRule{true, false}, TieRule{false, true}, rightAndTopEdges}) {
        const Picture other = expectedScene(width, height, ties);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                if (!(other.at(column, row) == leftBottom.at(column, row))) {
                    expected.set(column, row, observed.at(column, row));
                }
            }
        }
    }
    return expected;
}

int dimension(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value > 0 && value <= 16384 ? static_cast<int>(value) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace plovantric;
    if (argc != 5 && argc != 6) {
        return usage(argv[0]);
    }
    const int width = dimension(argv[2]);
    const int height = dimension(argv[3]);
    const std::string rule = argv[4];
    const bool blank = rule == "blank";
    const bool anyTies = rule == "any";
    const auto ties = tieRuleNamed(rule);
    if (width == 0 || height == 0 || !(ties || blank || anyTies)) {
        return usage(argv[0]);
    }
    const std::string what = blank ? "blank" : "the scene";
    const std::string how = blank ? "" : " (ties: " + (anyTies ? "any colour" : nameOf(*ties)) + ")";
    const auto observed = readPng(argv[1]);
    if (!observed) {
        std::cerr << "cannot read " << argv[1] << " as a PNG file\n";
        return 2;
    }
    const Picture expected = blank     ? Picture(width, height)
                             : anyTies ? sceneUpToTies(*observed, width, height)
                                       : expectedScene(width, height, *ties);
    const ProbeResult probe = probePicture(*observed, expected);
    if (!probe.ok) {
        std::cout << argv[1] << " is not " << what << " at " << width << " x " << height << how << ": " << probe.report
                  << "\n";
        if (argc == 6 && !writePng(expected, argv[5])) {
            std::cerr << "cannot write " << argv[5] << "\n";
        }
        return 1;
    }
    std::cout << argv[1] << " is " << what << " at " << width << " x " << height << how << "\n";
    return 0;
}
