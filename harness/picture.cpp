// Pictures: captured or expected window contents, the expected scene, pixel probes and PNG files.
#include "picture.h"

#include <png.h>

#include <cmath>
#include <cstdint>

namespace plovantric {
namespace {

// The scene's corners, as the program's description gives them, in scene
// coordinates: the square from -1 to +1 fills the window, y upwards.
struct Point {
    float x;
    float y;
};
const std::vector<std::vector<Point>> sceneShapes = {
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

GridPoint toWindowGrid(Point scene, int width, int height)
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

std::string hexByte(std::uint8_t value)
{
    static const char digits[] = "0123456789abcdef";
    return {digits[value >> 4], digits[value & 0xF]};
}

std::string at(int column, int row)
{
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// Compares each pixel of the region with expectedAt(column, row).
template <typename ExpectedAt>
ProbeResult probeEach(const Picture& observed, Region region, ExpectedAt expectedAt)
{
    ProbeResult result;
    long wrong = 0;
    for (int row = region.row; row < region.row + region.height; ++row) {
        for (int column = region.column; column < region.column + region.width; ++column) {
            const bool inside = column >= 0 && row >= 0 && column < observed.width() && row < observed.height();
            const Rgb expected = expectedAt(column, row);
            if (inside && observed.at(column, row) == expected) {
                continue;
            }
            if (wrong++ == 0) {
                result.report = "first wrong pixel at " + at(column, row) + " counted from the bottom left: expected " +
                                describe(expected) + ", observed " +
                                (inside ? describe(observed.at(column, row)) : "nothing (outside the capture)");
            }
        }
    }
    if (wrong > 0) {
        result.ok = false;
        result.report += "; " + std::to_string(wrong) + " wrong pixels in the " + std::to_string(region.width) + " x " +
                         std::to_string(region.height) + " region at " + at(region.column, region.row);
    }
    return result;
}

} // namespace

std::string describe(Rgb colour)
{
    if (colour == black) {
        return "black";
    }
    if (colour == white) {
        return "white";
    }
    return "#" + hexByte(colour.red) + hexByte(colour.green) + hexByte(colour.blue);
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
    for (const auto& shape : sceneShapes) {
        std::vector<GridPoint> corners;
        for (const Point corner : shape) {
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

ProbeResult probeRegion(const Picture& observed, Region region, Rgb expected)
{
    return probeEach(observed, region, [expected](int, int) { return expected; });
}

ProbeResult probePicture(const Picture& observed, const Picture& expected)
{
    if (observed.width() != expected.width() || observed.height() != expected.height()) {
        return {false, "picture is " + std::to_string(observed.width()) + " x " + std::to_string(observed.height()) +
                           ", expected " + std::to_string(expected.width()) + " x " +
                           std::to_string(expected.height())};
    }
    return probeEach(observed, {0, 0, expected.width(), expected.height()},
                     [&expected](int column, int row) { return expected.at(column, row); });
}

bool writePng(const Picture& picture, const std::string& path)
{
    std::vector<png_byte> bytes;
    bytes.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()) * 3);
    for (int row = picture.height() - 1; row >= 0; --row) {
        for (int column = 0; column < picture.width(); ++column) {
            const Rgb pixel = picture.at(column, row);
            bytes.insert(bytes.end(), {pixel.red, pixel.green, pixel.blue});
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width());
    image.height = static_cast<png_uint_32>(picture.height());
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

std::optional<Picture> readPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    std::size_t next = 0;
    for (int row = picture.height() - 1; row >= 0; --row) {
        for (int column = 0; column < picture.width(); ++column, next += 3) {
            picture.set(column, row, {bytes[next], bytes[next + 1], bytes[next + 2]});
        }
    }
    return picture;
}

} // namespace plovantric
