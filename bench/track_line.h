// The benchmarks' track network: pieces read from node text and bound like a loaded scenery, and a long line of straights and curves.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/number_text.h"
#include "core/parser.h"
#include "core/settings.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/registries.h"

namespace bench_track {

constexpr int line_pieces = 2000;
constexpr double straight_length = 100.0;
constexpr double curve_radius = 500.0;
constexpr double curve_angle = 0.2; // 100 m of arc

inline std::string vec_text(glm::dvec3 v)
{
    return shortest_text(v.x) + " " + shortest_text(v.y) + " " + shortest_text(v.z) + " ";
}

// One path: start point, roll, start control, end control, end point, roll, radius.
inline std::string path_text(glm::dvec3 from, glm::dvec3 from_control, glm::dvec3 to_control, glm::dvec3 to,
                             double radius)
{
    return vec_text(from) + "0 " + vec_text(from_control) + vec_text(to_control) + vec_text(to) + "0 " +
           shortest_text(radius) + " ";
}

// Pieces read from node text, registered, placed and bound like a loaded scenery.
class network {
public:
    network()
    {
        global_settings().debuglog = 0;
        simulation::region = &region;
    }
    ~network()
    {
        simulation::region = nullptr;
        simulation::track_registry.clear();
        isolated_list.clear();
    }

    TTrack *add(std::string const &name, std::string const &body)
    {
        scene::node_header header;
        header.name = name;
        header.type = "track";
        auto piece = std::make_unique<TTrack>(header);
        cParser parser(body + " endtrack", cParser::source_kind::text);
        piece->Load(parser, glm::dvec3{});
        auto *raw = piece.get();
        simulation::track_registry.insert(std::move(piece), name);
        region.add_track(raw);
        pieces.push_back(raw);
        return raw;
    }
    void bind() { simulation::track_registry.bind_after_load(); }

    scene::world_region region;
    std::vector<TTrack *> pieces;
};

inline std::string const body_head = "1 1.435 0.15 25 20 0 flat unvis ";

// Straights alternating with curves that turn left and right in turn, so the line stays straight
// overall; extra(index) adds properties to a piece's node text.
inline void lay_line(network &net, int pieces, double straight, double radius, double angle,
                     std::function<std::string(int, glm::dvec3 const &, glm::dvec3 const &)> const &extra = {})
{
    glm::dvec3 point(0.0, 0.0, -100000.0);
    double heading = 0.0; // dx/ds = sin, dz/ds = cos
    double const control = 4.0 / 3.0 * std::tan(angle / 4.0) * radius;
    for (int index = 0; index < pieces; ++index) {
        glm::dvec3 const along(std::sin(heading), 0.0, std::cos(heading));
        std::string const name = "l" + std::to_string(index);
        glm::dvec3 end;
        std::string path;
        if (index % 2 == 0) {
            end = point + straight * along;
            path = path_text(point, {}, {}, end, 0.0);
        } else {
            double const turn = (index / 2) % 2 == 0 ? 1.0 : -1.0;
            double const k = turn / radius;
            double const next_heading = heading + turn * angle;
            end = glm::dvec3(point.x + (std::cos(heading) - std::cos(next_heading)) / k, 0.0,
                             point.z + (std::sin(next_heading) - std::sin(heading)) / k);
            glm::dvec3 const next_along(std::sin(next_heading), 0.0, std::cos(next_heading));
            path = path_text(point, control * along, -control * next_along, end, radius);
            heading = next_heading;
        }
        net.add(name, "normal " + body_head + path + (extra ? extra(index, point, end) : std::string()));
        point = end;
    }
}

// 100 m straights alternating with R 500 curves.
inline network &long_line()
{
    static network *instance = [] {
        auto *net = new network;
        lay_line(*net, line_pieces, straight_length, curve_radius, curve_angle);
        net->bind();
        return net;
    }();
    return *instance;
}

} // namespace bench_track
