// The harness's judge of pictures, on small pictures made here: a judge that
// passed a wrong picture, or named the wrong pixel, would let every window
// test pass or mislead whoever reads its failure.
#include <gtest/gtest.h>

#include "harness/picture.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace plovantric {
namespace {

struct Pixel {
    int column;
    int row;
};

std::string at(Pixel pixel)
{
    return "(" + std::to_string(pixel.column) + ", " + std::to_string(pixel.row) + ")";
}

// A colour whose bytes all differ, so that a report that mixed them up shows.
constexpr Rgb odd{0x10, 0x20, 0x30};

// A black picture with these pixels in odd.
Picture blackWith(int width, int height, std::initializer_list<Pixel> pixels)
{
    Picture picture(width, height);
    for (const Pixel pixel : pixels) {
        picture.set(pixel.column, pixel.row, odd);
    }
    return picture;
}

TEST(PictureJudge, NamesTheFirstWrongPixelCountedFromTheBottomLeftAndCountsThemAll)
{
    // Rows are looked at from the bottom up: (7, 2) comes before (1, 6).
    const ProbeResult probe = probePicture(blackWith(16, 8, {{1, 6}, {7, 2}}), Picture(16, 8));
    EXPECT_FALSE(probe.ok);
    EXPECT_EQ(probe.report, "first wrong pixel at (7, 2) counted from the bottom left: expected black, observed "
                            "#102030; 2 wrong pixels in the 16 x 8 region at (0, 0)");
}

TEST(PictureJudge, RefusesAPictureOfAnotherSize)
{
    for (const auto& [width, height] : {std::pair{17, 8}, {16, 9}, {15, 8}}) {
        const ProbeResult probe = probePicture(Picture(width, height), Picture(16, 8));
        EXPECT_FALSE(probe.ok) << width << " x " << height;
        EXPECT_EQ(probe.report,
                  "picture is " + std::to_string(width) + " x " + std::to_string(height) + ", expected 16 x 8");
    }
}

TEST(PictureJudge, LooksAtEveryPixelOfARegionAndAtNoOther)
{
    const Region region{2, 1, 4, 3}; // columns 2 to 5, rows 1 to 3
    for (const Pixel corner : {Pixel{2, 1}, {5, 1}, {2, 3}, {5, 3}}) {
        const ProbeResult probe = probeRegion(blackWith(8, 5, {corner}), region, black);
        EXPECT_FALSE(probe.ok) << at(corner);
        EXPECT_EQ(probe.report, "first wrong pixel at " + at(corner) +
                                    " counted from the bottom left: expected black, observed #102030; 1 wrong "
                                    "pixels in the 4 x 3 region at (2, 1)");
    }
    for (const Pixel beside : {Pixel{1, 1}, {6, 1}, {2, 0}, {2, 4}}) {
        EXPECT_TRUE(probeRegion(blackWith(8, 5, {beside}), region, black).ok) << at(beside);
    }
    // Where the region reaches past the capture, those pixels are wrong.
    EXPECT_EQ(probeRegion(Picture(8, 5), {6, 3, 3, 3}, black).report,
              "first wrong pixel at (8, 3) counted from the bottom left: expected black, observed nothing (outside "
              "the capture); 5 wrong pixels in the 3 x 3 region at (6, 3)");
}

// The tools and the page tests name the rules; the window tests use them.
TEST(PictureJudge, NamesEachTieRuleByTheEdgesThatOwnTheTies)
{
    const std::pair<TieRule, const char*> rules[] = {
        {leftAndBottomEdges, "left-bottom"},
        {{true, false}, "left-top"},
        {{false, true}, "right-bottom"},
        {rightAndTopEdges, "right-top"},
    };
    for (const auto& [ties, name] : rules) {
        EXPECT_EQ(nameOf(ties), name);
        const auto named = tieRuleNamed(name);
        ASSERT_TRUE(named) << name;
        EXPECT_EQ(named->leftEdges, ties.leftEdges) << name;
        EXPECT_EQ(named->bottomEdges, ties.bottomEdges) << name;
    }
}

} // namespace
} // namespace plovantric
