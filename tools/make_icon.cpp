// Draws the program's icon, its own picture, from the scene's corners as the
// harness checks the program against them: as an SVG (the desktop's icon) or
// as a Windows .ico (the executable's and its window's). Same bytes on every
// run, whatever the locale.
#include "harness/scene.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plovantric::Picture;

// The square from -1 to +1 as a 400 x 400 picture, y downwards as SVG has it.
std::string svgIcon()
{
    std::ostringstream svg;
    // Numbers with a point, whatever locale the caller has.
    svg.imbue(std::locale::classic());
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\" viewBox=\"-1 -1 2 2\">\n"
        << "  <rect x=\"-1\" y=\"-1\" width=\"2\" height=\"2\" fill=\"#000000\"/>\n";
    for (const auto& shape : plovantric::sceneShapes()) {
        svg << "  <polygon points=\"";
        const char* separator = "";
        for (const plovantric::ScenePoint corner : shape) {
            // 0.0F - y keeps a zero unsigned.
            svg << separator << corner.x << ',' << 0.0F - corner.y;
            separator = " ";
        }
        svg << "\" fill=\"#ffffff\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

void putLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// One image of an .ico: a 1-bit bitmap (the picture is black and white),
// black and white its two colours, rows from the bottom, then an AND mask of
// zeros (opaque everywhere).
std::string icoImage(const Picture& picture)
{
    const auto size = static_cast<std::uint32_t>(picture.width());
    const std::uint32_t rowBytes = (size + 31) / 32 * 4;
    std::string image;
    putLittleEndian(image, 40, 4);       // the BITMAPINFOHEADER's size
    putLittleEndian(image, size, 4);     // width
    putLittleEndian(image, 2 * size, 4); // height: the bitmap's and the mask's
    putLittleEndian(image, 1, 2);        // planes
    putLittleEndian(image, 1, 2);        // bits per pixel
    putLittleEndian(image, 0, 4);        // no compression
    putLittleEndian(image, 2 * rowBytes * size, 4);
    putLittleEndian(image, 0, 4); // pixels per metre, across and down
    putLittleEndian(image, 0, 4);
    putLittleEndian(image, 2, 4); // colours in the table
    putLittleEndian(image, 0, 4);
    putLittleEndian(image, 0x000000, 4); // black, then white
    putLittleEndian(image, 0xFFFFFF, 4);
    for (int row = 0; row < picture.height(); ++row) {
        std::vector<std::uint8_t> bits(rowBytes, 0);
        for (int column = 0; column < picture.width(); ++column) {
            if (picture.at(column, row) == plovantric::white) {
                bits[static_cast<std::size_t>(column / 8)] |= static_cast<std::uint8_t>(0x80U >> (column % 8));
            }
        }
        image.append(bits.begin(), bits.end());
    }
    image.append(static_cast<std::size_t>(rowBytes * size), '\0');
    return image;
}

// The picture as the program shows it on the desktop (Mesa's llvmpipe), in
// the sizes that Windows asks for most.
std::string icoIcon()
{
    const std::vector<int> sizes = {16, 32, 48, 256};
    std::vector<std::string> images;
    for (const int size : sizes) {
        images.push_back(icoImage(plovantric::expectedScene(size, size, plovantric::leftAndBottomEdges)));
    }
    std::string ico;
    putLittleEndian(ico, 0, 2); // reserved
    putLittleEndian(ico, 1, 2); // an icon, not a cursor
    putLittleEndian(ico, static_cast<std::uint32_t>(sizes.size()), 2);
    auto offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto size = static_cast<std::uint32_t>(sizes[i]);
        putLittleEndian(ico, size % 256, 1); // 0 stands for 256
        putLittleEndian(ico, size % 256, 1);
        putLittleEndian(ico, 2, 1); // colours
        putLittleEndian(ico, 0, 1);
        putLittleEndian(ico, 1, 2); // planes
        putLittleEndian(ico, 1, 2); // bits per pixel
        putLittleEndian(ico, static_cast<std::uint32_t>(images[i].size()), 4);
        putLittleEndian(ico, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) {
        ico += image;
    }
    return ico;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string format = argc == 3 ? argv[1] : "";
    if (format != "svg" && format != "ico") {
        std::cerr << "usage: " << argv[0] << " svg|ico OUTPUT\n";
        return 2;
    }
    std::ofstream output(argv[2], std::ios::binary);
    output << (format == "svg" ? svgIcon() : icoIcon());
    output.close();
    if (!output) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
