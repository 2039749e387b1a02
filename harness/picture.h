// Pictures: captured or expected window contents, the expected scene, pixel probes and PNG files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plovantric {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

std::string describe(Rgb colour);

// The longest side that the tools take for a picture or a place on the
// screen: far beyond any window or screen that the harness meets.
constexpr int largestSide = 16384;

// Pixels are addressed as GL counts them: column from the left, row from the bottom.
class Picture {
public:
    Picture(int width, int height, Rgb fill = black);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int column, int row) const { return pixels_[index(column, row)]; }
    void set(int column, int row, Rgb colour) { pixels_[index(column, row)] = colour; }

private:
    std::size_t index(int column, int row) const
    {
        return static_cast<std::size_t>(height_ - 1 - row) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_; // top row first, as a PNG stores them
};

// Which edges of a shape own the pixel centres that lie exactly on them;
// rasterizers differ here and only here. Sides are as seen on the screen.
struct TieRule {
    bool leftEdges;   // left edges own them, else right edges
    bool bottomEdges; // of horizontal edges, bottom ones own them, else top ones
};

// Mesa's llvmpipe, the renderer of the desktop tests.
constexpr TieRule leftAndBottomEdges{true, true};
// Mesa's softpipe.
constexpr TieRule rightAndTopEdges{false, false};

// The rules by name, "left-bottom", "left-top", "right-bottom" or "right-top";
// nothing for any other name.
std::optional<TieRule> tieRuleNamed(const std::string& name);
std::string nameOf(TieRule ties);

// What the program must show in a window of the given size: white where a
// pixel's centre lies inside one of the two shapes, black elsewhere.
Picture expectedScene(int width, int height, TieRule ties);

// A rectangle of pixels: left column, bottom row, width and height.
struct Region {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
};

// The outcome of a probe: empty when every pixel was right, otherwise a
// report of the first wrong pixel and how many were wrong.
struct ProbeResult {
    bool ok = true;
    std::string report;
};

// Every pixel of the region has the one colour.
ProbeResult probeRegion(const Picture& observed, Region region, Rgb expected);
// Both pictures have the same size and the same pixels everywhere.
ProbeResult probePicture(const Picture& observed, const Picture& expected);

// Writes the picture as an 8-bit RGB PNG file; false when it cannot.
bool writePng(const Picture& picture, const std::string& path);
// Reads a PNG file, composited onto black if it has alpha; nothing when it cannot.
std::optional<Picture> readPng(const std::string& path);

} // namespace plovantric
