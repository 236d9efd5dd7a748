// A generated scenery of a given size for the load benchmark and the sliced-load test: a main
// file and eight ".inc" files of chained tracks, triangle nodes and memory cells.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace test_support {

namespace generated_scenery_detail {

constexpr int include_count = 8;

// Chained tracks along z, every fourth one curved, each named once; the chain starts at x.
inline void append_tracks(std::string &text, int file, int &serial, int count, double x, double &z)
{
    char line[512];
    for (int n = 0; n < count; ++n) {
        auto const i = serial++;
        bool const curved = i % 4 == 3;
        std::snprintf(line, sizeof line,
                      "node 1500 0 f%d_t%d track normal 100 1.435 0.15 25 20 0 flat vis rail 4 trackbed 0.2 1.8 0.9\n"
                      "  %.1f 0 %.1f 0  0 0 %s  0 0 %s  %.1f 0 %.1f 0 0\nendtrack\n",
                      file, i, x, z, curved ? "30" : "0", curved ? "-30" : "0", x, z + 100.0);
        text += line;
        z += 100.0;
    }
}

// One triangle list of 64 to 256 corners (whole triangles) scattered around a point.
inline void append_triangles(std::string &text, std::mt19937 &engine, double x, double z)
{
    auto const corners = 66 + 3 * static_cast<int>(engine() % 64);
    text += "node 1000 0 none triangles grass\n";
    char line[160];
    for (int i = 0; i < corners; ++i) {
        auto const dx = static_cast<double>(engine() % 2000) / 100.0;
        auto const dz = static_cast<double>(engine() % 2000) / 100.0;
        std::snprintf(line, sizeof line, "%.2f 0 %.2f 0 1 0 %.2f %.2f %s\n", x + dx, z + dz, dx / 20.0, dz / 20.0,
                      i + 1 == corners ? "endtri" : "end");
        text += line;
    }
}

inline void append_cell(std::string &text, int file, int index, double x, double z)
{
    char line[200];
    std::snprintf(line, sizeof line, "node -1 0 f%d_c%d memcell %.1f 0 %.1f text_%d 1 2 none endmemcell\n", file, index,
                  x, z, index);
    text += line;
}

inline std::string include_text(int file, std::size_t bytes)
{
    std::mt19937 engine(static_cast<unsigned>(file) + 1);
    std::string text = "// generated scenery part " + std::to_string(file) + "\n";
    text.reserve(bytes + 8192);
    auto const x = -100000.0 + file * 25000.0;
    double z = -100000.0;
    int serial = 0;
    for (int block = 0; text.size() < bytes; ++block) {
        append_tracks(text, file, serial, 20, x, z);
        append_triangles(text, engine, x + 50.0, z - 1000.0);
        append_cell(text, file, block, x + 5.0, z);
        // the chain restarts before it leaves the region
        if (z > 200000.0) {
            z = -100000.0;
        }
    }
    return text;
}

inline void write_text(std::filesystem::path const &file, std::string const &text)
{
    std::ofstream output(file, std::ios::binary);
    output << text;
}

} // namespace generated_scenery_detail

// Writes "scenery/<name>.scn" and "scenery/<name>/part0.inc" … "part7.inc" under root, about
// total_bytes in all; returns the bytes written.
inline std::size_t write_generated_scenery(std::filesystem::path const &root, std::string const &name,
                                           std::size_t total_bytes)
{
    using namespace generated_scenery_detail;
    std::filesystem::create_directories(root / "scenery" / name);
    std::size_t bytes = 0;
    std::string main = "// generated scenario\n";
    auto const per_include = total_bytes / include_count;
    for (int file = 0; file < include_count; ++file) {
        auto const text = include_text(file, per_include);
        auto const relative = name + "/part" + std::to_string(file) + ".inc";
        write_text(root / "scenery" / relative, text);
        main += "include " + relative + " end\n";
        bytes += text.size();
    }
    for (int i = 0; i < 1000; ++i) {
        append_cell(main, 99, i, 10.0 * i, 0.0);
    }
    write_text(root / "scenery" / (name + ".scn"), main);
    return bytes + main.size();
}

} // namespace test_support
