// The expected scene: the scene's corners as the program's description gives
// them, and the picture they make in a window of any size. Plain C++, so that
// a host tool can draw the program's icon from the same corners.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plovantric {

// A corner in scene coordinates: the square from -1 to +1 fills the window, y upwards.
struct ScenePoint {
    float x;
    float y;
};

// The scene's shapes, each a counter-clockwise polygon of corners.
const std::vector<std::vector<ScenePoint>>& sceneShapes();

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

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

} // namespace plovantric
