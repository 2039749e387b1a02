// The expected scene: the scene's corners and the picture they make.
#include "scene.h"

#include <cmath>

namespace plovantric {
namespace {

// The scene's corners, as the program's description gives them.
const std::vector<std::vector<ScenePoint>> sceneCorners = {
    {{-0.4F, -0.2F}, {-0.05F, -0.2F}, {-0.05F, 0.0F}, {-0.4F, 0.0F}},
    {{0.1F, -0.1F}, {0.4F, 0.2F}, {0.3F, 0.3F}, {0.0F, 0.0F}},
};

// GL rasterizers place corners on a sub-pixel grid; Mesa's has 256 steps a
// pixel. Working on that grid makes "is the centre on the edge" exact.
constexpr std::int64_t subPixels = 256;

struct GridPoint {
    std::int64_t x;
    std::int64_t y;
};

GridPoint toWindowGrid(ScenePoint scene, int width, int height)
{
    // The viewport transform, in single precision as GL does it.
    const float halfWidth = static_cast<float>(width) / 2.0F;
    const float halfHeight = static_cast<float>(height) / 2.0F;
    const float x = scene.x * halfWidth + halfWidth;
    const float y = scene.y * halfHeight + halfHeight;
    return {std::llround(x * subPixels), std::llround(y * subPixels)};
}

// Whether a pixel centre lies inside a counter-clockwise polygon. A centre
// exactly on an edge counts when the tie rule gives it to that edge, which
// keeps two shapes that share an edge from both painting a pixel.
bool covers(const std::vector<GridPoint>& corners, GridPoint centre, TieRule ties)
{
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const GridPoint from = corners[i];
        const GridPoint to = corners[(i + 1) % corners.size()];
        const std::int64_t dx = to.x - from.x;
        const std::int64_t dy = to.y - from.y;
        const std::int64_t side = dx * (centre.y - from.y) - dy * (centre.x - from.x);
        // Counter-clockwise with y upwards: left edges run down, bottom edges run right.
        const bool ownsTies = dy != 0 ? (dy < 0) == ties.leftEdges : (dx > 0) == ties.bottomEdges;
        if (side < 0 || (side == 0 && !ownsTies)) {
            return false;
        }
    }
    return true;
}

} // namespace

const std::vector<std::vector<ScenePoint>>& sceneShapes()
{
    return sceneCorners;
}

Picture::Picture(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
{
}

std::optional<TieRule> tieRuleNamed(const std::string& name)
{
    for (const TieRule ties :
         {TieRule{true, true}, TieRule{true, false}, TieRule{false, true}, TieRule{false, false}}) {
        if (nameOf(ties) == name) {
            return ties;
        }
    }
    return std::nullopt;
}

std::string nameOf(TieRule ties)
{
    return std::string(ties.leftEdges ? "left" : "right") + "-" + (ties.bottomEdges ? "bottom" : "top");
}

Picture expectedScene(int width, int height, TieRule ties)
{
    Picture picture(width, height);
    for (const auto& shape : sceneCorners) {
        std::vector<GridPoint> corners;
        for (const ScenePoint corner : shape) {
            corners.push_back(toWindowGrid(corner, width, height));
        }
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const GridPoint centre{column * subPixels + subPixels / 2, row * subPixels + subPixels / 2};
                if (covers(corners, centre, ties)) {
                    picture.set(column, row, white);
                }
            }
        }
    }
    return picture;
}

} // namespace plovantric
