// A generated scenery of closed rings for the vehicle benchmarks: on each ring a running train of the
// demo locomotive and nine demo coaches, and two parked coaches standing apart.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

namespace test_support {

namespace generated_rings_detail {

constexpr double radius = 400.0;
// eighths of the ring, each long enough for a whole train: a vehicle is placed before the pieces
// are joined, so it cannot reach into the next one
constexpr int pieces_per_ring = 8;
constexpr double ring_spacing = 1000.0; // between ring centres, along x
constexpr int train_coaches = 9;
constexpr int train_piece = 2;  // the train's head stands on this piece
constexpr int parked_piece = 6; // half a ring ahead of the train

inline std::string piece_name(int ring, int piece)
{
    return "r" + std::to_string(ring) + "_t" + std::to_string(piece);
}

// One arc of the ring, counter-clockwise, as a Bezier curve with its control points given
// relative to the ends.
inline void append_piece(std::string &text, int ring, int piece)
{
    double const step = 2.0 * std::numbers::pi / pieces_per_ring;
    double const a0 = step * piece;
    double const a1 = a0 + step;
    double const cx = ring_spacing * ring;
    double const handle = 4.0 / 3.0 * std::tan(step / 4.0) * radius;
    char line[640];
    std::snprintf(line, sizeof line,
                  "node 1500 0 %s track normal %.6f 1.435 0.15 25 20 0 flat vis rail 4 trackbed 0.2 1.8 0.9\n"
                  "  %.6f 0 %.6f 0  %.6f 0 %.6f  %.6f 0 %.6f  %.6f 0 %.6f 0 %.1f\nendtrack\n",
                  piece_name(ring, piece).c_str(), radius * step, cx + radius * std::cos(a0), radius * std::sin(a0),
                  -handle * std::sin(a0), handle * std::cos(a0), handle * std::sin(a1), -handle * std::cos(a1),
                  cx + radius * std::cos(a1), radius * std::sin(a1), radius);
    text += line;
}

inline void append_ring(std::string &text, int ring, double speed_kmh)
{
    for (int piece = 0; piece < pieces_per_ring; ++piece) {
        append_piece(text, ring, piece);
    }
    auto const prefix = "r" + std::to_string(ring);
    char line[256];
    std::snprintf(line, sizeof line, "trainset %s_train %s 300 %.1f\n", prefix.c_str(),
                  piece_name(ring, train_piece).c_str(), speed_kmh);
    text += line;
    text += "node -1 0 " + prefix + "_loco dynamic demo demo_loco demo_loco 0 nobody 39 0 enddynamic\n";
    for (int coach = 1; coach <= train_coaches; ++coach) {
        text += "node -1 0 " + prefix + "_coach" + std::to_string(coach) + " dynamic demo none demo_coach 0 nobody " +
                (coach == train_coaches ? "0" : "39") + " 0 enddynamic\n";
    }
    text += "endtrainset\n";
    // 30 m between the parked coaches: near enough for their coupler search, too far to couple
    for (auto const *parked : {"a -50", "b -104.5"}) {
        std::string const entry = parked;
        text += "node -1 0 " + prefix + "_parked_" + entry.substr(0, 1) + " dynamic demo none demo_coach " +
                piece_name(ring, parked_piece) + " " + entry.substr(2) + " nobody 0 0 enddynamic\n";
    }
}

} // namespace generated_rings_detail

// Writes "scenery/<name>.scn" under root with this many rings, the trains running at the speed.
// The vehicles come from "dynamic/demo/" under root.
inline void write_ring_scenery(std::filesystem::path const &root, std::string const &name, int rings,
                               double speed_kmh = 80.0)
{
    std::string text = "// generated rings, each with a running train and two parked coaches\n";
    for (int ring = 0; ring < rings; ++ring) {
        generated_rings_detail::append_ring(text, ring, speed_kmh);
    }
    std::filesystem::create_directories(root / "scenery");
    std::ofstream output(root / "scenery" / (name + ".scn"), std::ios::binary);
    output << text;
}

} // namespace test_support
