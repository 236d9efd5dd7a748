// Shared pieces of the benchmarks that time a pass of the demo against its own triangles: the scratch copy of
// content/, the triangles of a captured draw, the depth compare of the baseline, and the run of every row.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include <glad/gl.h>

#include "gfx/gfx_renderer.h"

namespace bench {

// content/ in the directory: scenery copied (the load writes its region cache), the rest linked; with the
// shaders linked too when the renderer reads them.
inline void copy_demo_content(std::filesystem::path const &source, std::filesystem::path const &directory,
                              bool shaders)
{
    namespace fs = std::filesystem;
    fs::create_directories(directory);
    for (auto const &entry : fs::directory_iterator(source / "content")) {
        auto const name = entry.path().filename();
        if (!entry.is_directory() || name == "ci" || name == "screenshots") {
            continue;
        }
        if (name == "scenery") {
            fs::copy(entry.path(), directory / name, fs::copy_options::recursive);
        } else {
            fs::create_directory_symlink(entry.path(), directory / name);
        }
    }
    if (shaders) {
        fs::create_directory_symlink(source / "shaders", directory / "shaders");
    }
}

// The vertex order of an indexed draw: count indices of 32 bits from the byte offset, plus the base vertex.
inline std::vector<std::int64_t> index_order(std::vector<std::uint8_t> const &bytes, std::uintptr_t offset,
                                             GLsizei count, GLint base_vertex)
{
    std::vector<std::int64_t> order(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::uint32_t index = 0;
        std::memcpy(&index, bytes.data() + offset + i * sizeof(index), sizeof(index));
        order[i] = base_vertex + static_cast<std::int64_t>(index);
    }
    return order;
}

// The triangles of a GL_TRIANGLES or GL_TRIANGLE_STRIP draw in that order, each vertex as moved(index) gives it.
template <typename mover>
void append_triangles(GLenum mode, std::vector<std::int64_t> const &order, mover const &moved, gfx::vertex_list &out)
{
    if (mode == GL_TRIANGLES) {
        for (std::size_t i = 0; i + 2 < order.size(); i += 3) {
            for (std::size_t corner = 0; corner < 3; ++corner) {
                out.push_back(moved(order[i + corner]));
            }
        }
        return;
    }
    // a strip's odd triangles swap two corners to keep their winding
    for (std::size_t i = 0; i + 2 < order.size(); ++i) {
        bool const odd = i % 2 == 1;
        out.push_back(moved(order[i + (odd ? 1 : 0)]));
        out.push_back(moved(order[i + (odd ? 0 : 1)]));
        out.push_back(moved(order[i + 2]));
    }
}

// Share of the pixels the pass left a depth in (other than the cleared one) that the baseline gave the same depth.
inline double depth_match(std::vector<float> const &pass, std::vector<float> const &baseline, float cleared)
{
    std::size_t written = 0;
    std::size_t matched = 0;
    for (std::size_t i = 0; i < pass.size() && i < baseline.size(); ++i) {
        if (pass[i] == cleared) {
            continue;
        }
        ++written;
        matched += std::abs(pass[i] - baseline[i]) <= 1e-5f ? 1 : 0;
    }
    return written > 0 ? static_cast<double>(matched) / static_cast<double>(written) : 0.0;
}

// Every row the arguments select; false for arguments it does not know.
inline bool run_rows(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

} // namespace bench
