// Pictures: pixel probes of captured window contents against expected ones, and PNG files.
#pragma once

#include "scene.h"

#include <optional>
#include <string>

namespace plovantric {

std::string describe(Rgb colour);

// The longest side that the tools take for a picture or a place on the
// screen: far beyond any window or screen that the harness meets.
constexpr int largestSide = 16384;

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
