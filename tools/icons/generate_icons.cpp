// Build step and maintenance tool: makes every icon of the program from its SVG sources.
//   scribolt_icon_gen <icon.svg> <emblem.svg> window-icon <output .cpp>
//       the 32 x 32 window icon as static pixel data (run by the build)
//   scribolt_icon_gen <icon.svg> <emblem.svg> files <icons folder> <favicon .png>
//       the installers' icon files from the icon and the page's favicon from the emblem (their
//       output is committed; a test checks that it matches the sources)
#include "containers.h"
#include "render.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace scribolt::tools;

// Replaces the file's whole content. Open and write errors stay set on the stream, so the one test
// after flush catches them all; without the flush, an error in the last buffered bytes would show
// up only in the destructor, where nobody sees it.
bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << "icons: cannot write " << path << '\n';
        return false;
    }
    return true;
}

// Builds the text in memory, so a failed render is reported before the output file is touched. The
// 32 has to agree with kWindowIconSize: the loop emits 32 * 32 * 4 = 4096 values, and a larger
// array would be filled up with zeros while a smaller one would not compile.
std::expected<Bytes, std::string> window_icon_source(const std::filesystem::path& icon) {
    const auto image = render_svg(icon, 32);
    if (!image) {
        return std::unexpected(image.error());
    }
    std::ostringstream out;
    out << "// Generated from the icon's SVG source by the icon generator; edits are lost on the "
           "next build.\n#include \"icons/window_icon_pixels.h\"\n\n"
           "namespace scribolt::icons {\n\n"
           "const std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> "
           "kWindowIconPixels = {";
    for (std::size_t i = 0; i < image->rgba.size(); ++i) {
        // Sixteen values, or four pixels, go on a line. The cast matters because a uint8_t would
        // be streamed as a character instead of a number.
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(image->rgba[i]) << ',';
    }
    out << "\n};\n\n} // namespace scribolt::icons\n";
    const std::string text = out.str();
    return Bytes(text.begin(), text.end());
}

// The icon at every size the files hold, each rendered once.
struct Renders {
    std::vector<std::pair<std::uint32_t, Bytes>> pngs;

    // Returns a reference into the list, so it must not be kept across a later emplace_back. A
    // size that was not rendered yields an empty picture, not an error.
    const Bytes& at(std::uint32_t size) const {
        for (const auto& [s, png] : pngs) {
            if (s == size) {
                return png;
            }
        }
        static const Bytes none;
        return none;
    }
};

bool write_files(const std::filesystem::path& icon, const std::filesystem::path& emblem,
                 const std::filesystem::path& folder, const std::filesystem::path& favicon) {
    Renders renders;
    // Must contain each size that the lists below ask for. 24 and 48 serve the .ico alone, 512 the
    // .icns alone.
    for (const std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
        auto png = png_rgba(icon, size);
        if (!png) {
            std::cerr << "icons: " << png.error() << '\n';
            return false;
        }
        renders.pngs.emplace_back(size, std::move(*png));
    }
    auto favicon_png = png_grey_alpha(emblem, 128);
    if (!favicon_png) {
        std::cerr << "icons: " << favicon_png.error() << '\n';
        return false;
    }
    std::vector<SizedPng> ico;
    for (const std::uint32_t size : {32u, 16u, 24u, 48u, 64u, 256u}) {
        ico.push_back({size, renders.at(size)});
    }
    const std::vector<TypedPng> icns = {
        {"icp4", renders.at(16)},  {"icp5", renders.at(32)},  {"icp6", renders.at(64)},
        {"ic07", renders.at(128)}, {"ic08", renders.at(256)}, {"ic09", renders.at(512)},
    };
    // Comes after all rendering, so a source that cannot be rendered leaves the existing files as
    // they were. Only the icons folder is created here; the favicon's folder has to exist.
    std::filesystem::create_directories(folder);
    // The chain stops at the first file that fails, and files written before it stay. The "@2x"
    // file is the 128-pixel icon at double density, hence the 256-pixel render.
    return write_file(folder / "32x32.png", renders.at(32)) &&
           write_file(folder / "128x128.png", renders.at(128)) &&
           write_file(folder / "128x128@2x.png", renders.at(256)) &&
           write_file(folder / "icon.icns", icns_file(icns)) &&
           write_file(folder / "icon.ico", ico_file(ico)) && write_file(favicon, *favicon_png);
}

} // namespace

int main(int argc, char** argv) {
    // argv[3] is read only when it exists; otherwise the empty mode leads to the usage text.
    const std::string mode = argc >= 4 ? argv[3] : "";
    if (!((mode == "window-icon" && argc == 5) || (mode == "files" && argc == 6))) {
        std::cerr << "usage: scribolt_icon_gen <icon.svg> <emblem.svg> window-icon <output.cpp>\n"
                     "       scribolt_icon_gen <icon.svg> <emblem.svg> files <icons folder> "
                     "<favicon.png>\n";
        return 2;
    }
    // The emblem path must be given in this mode as well, to keep the argument positions equal,
    // but is not read.
    if (mode == "window-icon") {
        const auto source = window_icon_source(argv[1]);
        if (!source) {
            std::cerr << "icons: " << source.error() << '\n';
            return 1;
        }
        return write_file(argv[4], *source) ? 0 : 1;
    }
    return write_files(argv[1], argv[2], argv[4], argv[5]) ? 0 : 1;
}
