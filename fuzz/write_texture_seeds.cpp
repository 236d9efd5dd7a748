// Writes the texture readers' seed corpora from the test fixtures. Built and run by hand:
//   c++ -std=c++20 -I. fuzz/write_texture_seeds.cpp -o /tmp/write_texture_seeds && /tmp/write_texture_seeds fuzz/corpus
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/resources/texture_fixture_writers.h"

namespace {

using namespace texture_fixtures;

// Builds small texture files in memory with the fixture writers and saves them in one subdirectory
// per reader: dds, tga, ktx and tex. Each call in main is one case, named after what it exercises.
// Directories are made when needed and a file of the same name is replaced, so a rerun refreshes
// the seeds.
void write(std::filesystem::path const &directory, std::string const &name, std::string const &bytes) {
    std::filesystem::create_directories(directory);
    std::ofstream(directory / name, std::ios::binary | std::ios::trunc) << bytes;
}

// Grey values in runs of seven equal pixels, wrapping after 255. As 512 is no multiple of 7, a run
// crosses the row end: pixels 511 to 517 all hold 73.
std::string grey_rows(int width, int height) {
    std::string pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.push_back(static_cast<char>((i / 7) & 0xFF));
    }
    return pixels;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: write_texture_seeds CORPUS_DIRECTORY\n";
        return 2;
    }
    std::filesystem::path const root = argv[1];

    auto const dds = root / "dds";
    write(dds, "dxt1_8x8_4_levels", dds_file({8, 8, 4, "DXT1", 0, false, labelled_levels(8, 8, 4, 1, 8)}));
    // Ten levels are the full chain from 512 down to 1. The last argument is the block size, 16
    // bytes for DXT5 and 8 for DXT1.
    write(dds, "dxt5_512x4_skipped", dds_file({512, 4, 10, "DXT5", 0, false, labelled_levels(512, 4, 10, 1, 16)}));
    write(dds, "cube_dxt1_8x8", dds_file({8, 8, 4, "DXT1", 0, true, labelled_levels(8, 8, 4, 6, 8)}));
    // 10, 34 and 98 are the DXGI numbers of the formats in the names. The two uncompressed cases
    // give bytes per pixel instead of a block size: four 16-bit channels take 8, two take 4.
    write(dds, "dx10_rgba16f_4x4", dds_file({4, 4, 1, "", 10, false, labelled_levels(4, 4, 1, 1, 0, 8)}));
    write(dds, "dx10_rg16f_512x2", dds_file({512, 2, 3, "", 34, false, labelled_levels(512, 2, 3, 1, 0, 4)}));
    write(dds, "dx10_bc7_4x4", dds_file({4, 4, 1, "", 98, false, labelled_levels(4, 4, 1, 1, 16)}));

    auto const tga = root / "tga";
    // Eight pixels of four equal letters, 4 * 2 * 4 = 32 bytes.
    std::string const bgra = "aaaabbbbccccddddeeeeffffgggghhhh";
    write(tga, "raw32_top_left", tga_file({2, 32, 4, 2, true, "", 0, bgra}));
    // The first four pixels are alike and the next four differ, so the data holds both a run and a
    // stretch without one.
    write(tga, "rle24", tga_file({10, 24, 4, 2, false, "id", 0, std::string(12, 'x') + "abcdefghijkl"}));
    write(tga, "raw8", tga_file({2, 8, 4, 2, false, "", 0, "abcdefgh"}));
    write(tga, "rle8_512x3_halved", tga_file({10, 8, 512, 3, false, "", 0, grey_rows(512, 3)}));
    write(tga, "rle32_300x4_halved", tga_file({10, 32, 300, 4, true, "", 0, std::string(300 * 4 * 4, '\x40')}));

    auto const ktx = root / "ktx";
    write(ktx, "etc2_8x8_2_levels", ktx_file({gl_etc2_rgba8, 8, 8, 2}));
    write(ktx, "etc2_512x4_dropped", ktx_file({gl_etc2_rgba8, 512, 4, 3}));
    write(ktx, "etc2_cube_key_values", ktx_file({gl_etc2_rgba8, 4, 4, 2, 6, false, std::string(8, 'k')}));
    write(ktx, "dxt5_unsupported", ktx_file({gl_dxt5, 4, 4, 1}));
    write(ktx, "dds_layout_et2a", dds_file({8, 8, 2, "ET2A", 0, false, labelled_levels(8, 8, 2, 1, 16)}));

    auto const tex = root / "tex";
    // The text length must be width * height * channels: 3 * 2 * 3 = 18 letters here.
    write(tex, "rgb_3x2", tex_file("RGB ", 3, 2, "abcdefghijklmnopqr"));
    write(tex, "rgba_2x2", tex_file("RGBA", 2, 2, "abcdefghijklmnop"));
    write(tex, "rgbx", tex_file("RGBX", 1, 1, "abcd"));
    return 0;
}
