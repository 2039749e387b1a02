// Pictures: pixel probes of captured window contents against expected ones, and PNG files.
#include "picture.h"

#include <png.h>

#include <cstdint>

namespace plovantric {
namespace {

// The high four bits pick the first digit and the low four the second, so 10 gives "0a" and the
// result has two digits even for small values.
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
    // Counts the mismatches over the whole region. An empty region never enters the loops, so it
    // passes with an empty report.
    long wrong = 0;
    for (int row = region.row; row < region.row + region.height; ++row) {
        for (int column = region.column; column < region.column + region.width; ++column) {
            // The region may reach beyond the capture. Picture::at has no bounds check of its own,
            // so this flag guards each read of observed, and a pixel outside counts as wrong.
            // expectedAt is called either way and must accept every position of the region.
            const bool inside = column >= 0 && row >= 0 && column < observed.width() && row < observed.height();
            const Rgb expected = expectedAt(column, row);
            if (inside && observed.at(column, row) == expected) {
                continue;
            }
            // Only the first mismatch is described, which is the leftmost one in the lowest wrong
            // row. The scan still goes on, for the total.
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
    // For example, red 255, green 128 and blue 0 give "#ff8000".
    return "#" + hexByte(colour.red) + hexByte(colour.green) + hexByte(colour.blue);
}

ProbeResult probeRegion(const Picture& observed, Region region, Rgb expected)
{
    return probeEach(observed, region, [expected](int, int) { return expected; });
}

ProbeResult probePicture(const Picture& observed, const Picture& expected)
{
    // The probe below walks the area of expected only, so without this test a larger capture whose
    // bottom left part matches would pass.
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
    // A PNG stores its top row first while Picture counts rows from the bottom, so the rows are
    // written from the highest down.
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
    // A row stride of 0 tells libpng that the rows follow each other without padding, as the loop
    // above packed them.
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

std::optional<Picture> readPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // The format must be set between the two read calls: it makes libpng convert any PNG to three
    // bytes a pixel, and PNG_IMAGE_SIZE depends on it. With no background given, alpha is
    // composited onto what the buffer holds, here zero bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    std::size_t next = 0;
    for (int row = picture.height() - 1; row >= 0; --row) {
        // The bytes run on in file order while the rows count down: in a 2 x 2 picture, bytes 0 to
        // 2 go to column 0 of row 1 and bytes 6 to 8 to column 0 of row 0.
        for (int column = 0; column < picture.width(); ++column, next += 3) {
            picture.set(column, row, {bytes[next], bytes[next + 1], bytes[next + 2]});
        }
    }
    return picture;
}

} // namespace plovantric
