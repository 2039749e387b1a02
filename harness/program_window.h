// What the program's window is, as its description gives it, and how long the
// harness waits for it: one place for the tests, the tools and the benchmark
// (whose alternatives open the same window).
#pragma once

#include <chrono>

namespace plovantric {

constexpr char windowTitle[] = "plovantricGlut";
constexpr int windowSize = 400;  // width and height
constexpr int windowPlace = 100; // x and y of its top-left corner, with no window manager to move it

// Bounds on every wait, generous for a loaded machine: for the window to
// appear after the program's start, and for the program to answer a request
// (paint, resize, end).
constexpr auto windowWait = std::chrono::seconds(30);
constexpr auto responseWait = std::chrono::seconds(10);

} // namespace plovantric
