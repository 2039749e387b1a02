// What the preloaded plovantricDirtyBuffer library (dirty_buffer.cpp) puts
// in the colour buffer, and writes on standard error at its first paint.
#pragma once

namespace plovantric {

// The colour that it fills the buffer with, which the scene lacks: as GL
// takes it, and as a failing probe names it.
constexpr float dirtyColour[3] = {0.25F, 0.5F, 0.75F};
constexpr char dirtyColourName[] = "#4080bf";

constexpr char dirtyBufferAnnouncement[] = "plovantricDirtyBuffer: the colour buffer is dirtied before each paint\n";

} // namespace plovantric
