// Build step and maintenance tool: makes every icon of the program from its one source drawing.
//   scribolt_icon_gen <drawing> window-icon <output .cpp>
//       the 32 x 32 window icon as static pixel data (run by the build)
//   scribolt_icon_gen <drawing> files <icons folder> <favicon .png>
//       the installers' icon files and the page's favicon (their output is committed; a test
//       checks that it matches the drawing)
#include "containers.h"
#include "drawing.h"
#include "png.h"
#include "raster.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

using namespace scribolt::tools;

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << "icons: cannot write " << path << '\n';
        return false;
    }
    return true;
}

std::vector<std::uint8_t> window_icon_source(const Drawing& drawing) {
    const Image image = render(drawing.icon, drawing.canvas, 32);
    std::ostringstream out;
    out << "// Generated from the icon drawing by the icon generator; edits are lost on the next "
           "build.\n#include \"icons/window_icon_pixels.h\"\n\n"
           "namespace scribolt::icons {\n\n"
           "const std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> "
           "kWindowIconPixels = {";
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(image.rgba[i]) << ',';
    }
    out << "\n};\n\n} // namespace scribolt::icons\n";
    const std::string text = out.str();
    return {text.begin(), text.end()};
}

bool emblem_is_grey(const Drawing& drawing) {
    for (const Figure& f : drawing.emblem) {
        for (const Colour& c : {f.from, f.to}) {
            if (!f.erase && (c.r != c.g || c.g != c.b)) {
                return false;
            }
        }
    }
    return true;
}

bool write_files(const Drawing& drawing, const std::filesystem::path& folder,
                 const std::filesystem::path& favicon) {
    const auto png = [&](std::uint32_t size) {
        return encode_png_rgba(render(drawing.icon, drawing.canvas, size));
    };
    std::vector<SizedPng> ico;
    for (const std::uint32_t size : {32u, 16u, 24u, 48u, 64u, 256u}) {
        ico.push_back({size, png(size)});
    }
    const std::vector<TypedPng> icns = {
        {"icp4", png(16)},  {"icp5", png(32)},  {"icp6", png(64)},
        {"ic07", png(128)}, {"ic08", png(256)}, {"ic09", png(512)},
    };
    std::filesystem::create_directories(folder);
    return write_file(folder / "32x32.png", png(32)) &&
           write_file(folder / "128x128.png", png(128)) &&
           write_file(folder / "128x128@2x.png", png(256)) &&
           write_file(folder / "icon.icns", icns_file(icns)) &&
           write_file(folder / "icon.ico", ico_file(ico)) &&
           write_file(favicon, encode_png_grey_alpha(render(drawing.emblem, drawing.canvas, 128)));
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 3 ? argv[2] : "";
    if (!((mode == "window-icon" && argc == 4) || (mode == "files" && argc == 5))) {
        std::cerr << "usage: scribolt_icon_gen <drawing> window-icon <output.cpp>\n"
                     "       scribolt_icon_gen <drawing> files <icons folder> <favicon.png>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::cerr << "icons: cannot read " << argv[1] << '\n';
        return 1;
    }
    const auto drawing = parse_drawing(text);
    if (!drawing) {
        std::cerr << "icons: " << argv[1] << ": " << drawing.error() << '\n';
        return 1;
    }
    if (!emblem_is_grey(*drawing)) {
        std::cerr << "icons: the emblem layer must be grey\n";
        return 1;
    }
    if (mode == "window-icon") {
        return write_file(argv[3], window_icon_source(*drawing)) ? 0 : 1;
    }
    return write_files(*drawing, argv[3], argv[4]) ? 0 : 1;
}
