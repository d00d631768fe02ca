// Build step: writes the asset table source for a built page folder.
//   scribolt_asset_table_gen <page folder> <output .cpp> <function name>
#include "table_source.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: scribolt_asset_table_gen <page folder> <output.cpp> <function>\n";
        return 2;
    }
    const auto files = scribolt::tools::read_page_folder(argv[1]);
    if (!files) {
        std::cerr << "asset table: " << files.error() << '\n';
        return 1;
    }
    const auto source = scribolt::tools::table_source(*files, argv[3]);
    if (!source) {
        std::cerr << "asset table: " << source.error() << '\n';
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << *source;
    if (!out.flush()) {
        std::cerr << "asset table: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
