// What the preloaded plovantricDirtyBuffer library (dirty_buffer.cpp) puts
// in the colour buffer, and what it writes on standard error about it.
#pragma once

#include <string>

namespace plovantric {

// The colour that it fills the buffer with, which the scene lacks: as GL
// takes it, and as the library and a failing probe name it.
constexpr float dirtyColour[3] = {0.25F, 0.5F, 0.75F};
constexpr char dirtyColourName[] = "#4080bf";

// Its report, at the first paint and again whenever the colour changes: the
// colour that it read back from the buffer just before the program's paint,
// named as "#rrggbb".
constexpr char dirtyBufferReportStart[] = "plovantricDirtyBuffer: before the program's paint the colour buffer held ";
inline std::string dirtyBufferReport(const std::string& heldColourName)
{
    return dirtyBufferReportStart + heldColourName + "\n";
}

} // namespace plovantric
