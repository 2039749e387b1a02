// Says whether a PNG file shows the scene at a given size under a given tie rule, or nothing (black all over), naming
// the first wrong pixel if not.
#include "harness/command_line.h"
#include "harness/picture.h"

#include <iostream>
#include <string>

namespace {

// The scene with the pixels whose centres lie exactly on an edge, where the
// tie rules differ, taken from the observed picture: any colour will do there.
plovantric::Picture sceneUpToTies(const plovantric::Picture& observed, int width, int height)
{
    using namespace plovantric;
    const Picture leftBottom = expectedScene(width, height, leftAndBottomEdges);
    Picture expected = leftBottom;
    // The loops below read the observed picture at the expected picture's coordinates, so both
    // must have the same size. Otherwise the plain left-bottom scene goes back, and main's probe
    // compares against that.
    if (observed.width() != width || observed.height() != height) {
        return expected;
    }
    // Comparing each other rule with left-bottom is enough: a pixel on which any two rules
    // disagree must differ from left-bottom under at least one of them.
    for (const TieRule ties : {TieRule{true, false}, TieRule{false, true}, rightAndTopEdges}) {
        const Picture other = expectedScene(width, height, ties);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                // A pixel that is white under left-bottom but black under right-top takes the
                // observed colour, so grey passes there. One that is white under all four rules
                // stays white, and grey there still fails.
                if (!(other.at(column, row) == leftBottom.at(column, row))) {
                    expected.set(column, row, observed.at(column, row));
                }
            }
        }
    }
    return expected;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace plovantric;
    std::string picture;
    int width = 0;
    int height = 0;
    std::string rule;
    std::string expectedOutput;
    CommandLine commandLine(
        "PICTURE.png WIDTH HEIGHT TIES|any|blank [EXPECTED.png]\n"
        "TIES names the edges that own pixel centres lying exactly on them: left-bottom (Mesa's llvmpipe),\n"
        "left-top, right-bottom or right-top; any lets those pixels be of any colour (an antialiased\n"
        "drawing shows them grey); blank asks for black all over, nothing drawn.\n"
        "On a mismatch, EXPECTED.png receives the expected picture.");
    commandLine.text("PICTURE.png", picture);
    commandLine.number("WIDTH", width, 1, largestSide);
    commandLine.number("HEIGHT", height, 1, largestSide);
    commandLine.text("TIES", rule);
    commandLine.text("EXPECTED.png", expectedOutput, Presence::optional);
    // Exit status 2 means that no comparison was made (bad arguments or an unreadable picture), 1
    // that the picture is wrong, 0 that it matches.
    if (!commandLine.parse(argc, argv)) {
        return 2;
    }
    const bool blank = rule == "blank";
    const bool anyTies = rule == "any";
    const auto ties = tieRuleNamed(rule);
    // Past this check, ties holds a rule whenever the word is neither blank nor any, which is what
    // lets the expressions below dereference it on their last branch.
    if (!ties && !blank && !anyTies) {
        std::cerr << argv[0] << ": TIES must be left-bottom, left-top, right-bottom, right-top, any or blank, not \""
                  << rule << "\"\n";
        return 2;
    }
    const std::string what = blank ? "blank" : "the scene";
    const std::string how = blank ? "" : " (ties: " + (anyTies ? "any colour" : nameOf(*ties)) + ")";
    const auto observed = readPng(picture);
    if (!observed) {
        std::cerr << "cannot read " << picture << " as a PNG file\n";
        return 2;
    }
    // The blank case relies on a new Picture starting out black all over.
    const Picture expected = blank     ? Picture(width, height)
                             : anyTies ? sceneUpToTies(*observed, width, height)
                                       : expectedScene(width, height, *ties);
    const ProbeResult probe = probePicture(*observed, expected);
    if (!probe.ok) {
        std::cout << picture << " is not " << what << " at " << width << " x " << height << how << ": " << probe.report
                  << "\n";
        // Under any, this file carries the observed colours at the tied pixels if the sizes agree,
        // so it differs from the input only at real errors. A failed write adds a message but
        // leaves the status at 1.
        if (!expectedOutput.empty() && !writePng(expected, expectedOutput)) {
            std::cerr << "cannot write " << expectedOutput << "\n";
        }
        return 1;
    }
    std::cout << picture << " is " << what << " at " << width << " x " << height << how << "\n";
    return 0;
}
