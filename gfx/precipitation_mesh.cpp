// The rain and snow mesh and the weather's choice of its picture.
#include "gfx/precipitation_mesh.h"

#include <cmath>
#include <numbers>

#include <glad/gl.h>

#include "gfx/gfx_renderer.h"

namespace precipitation_mesh {

// Builds nested closed shells of precipitation around the origin and picks the texture drawn on
// them. The mesh depends only on the segment count: each shell adds its vertices ring by ring, and
// triangles join a ring to the one before it. Texture choice is separate and cached twice, first
// on the weather inputs and then on the resulting name, so a lookup happens only when the name
// changes.
void build(int segments, std::vector<glm::vec3> &vertices, std::vector<glm::vec2> &coordinates,
           std::vector<std::uint16_t> &indices) {
    vertices.clear();
    coordinates.clear();
    indices.clear();
    if (segments <= 0) {
        return;
    }
    constexpr double pi = std::numbers::pi;
    auto const step = 2.0 * pi / segments;
    auto const half_step = step * 0.5;
    int k = 0;
    // One running k numbers the vertices of all four shells, 16 * (segments + 1) in total. The
    // 16-bit indices therefore hold up to 4095 segments.
    for (double const radius : {25.0, 10.0, 5.0, 1.0}) {
        for (int i = 0; i <= 3; ++i) {
            auto const ring = (i / 3.0 - 0.5) * pi;
            // The extra vertex at j == segments repeats the first position with its own u, closing
            // the texture seam.
            for (int j = 0; j <= segments; ++j, ++k) {
                auto const h = j * step;
                vertices.emplace_back(static_cast<float>(-std::cos(h) * std::cos(ring) * radius),
                                      static_cast<float>(-std::sin(ring) * 10.0 * radius),
                                      static_cast<float>(-std::sin(h) * std::cos(ring) * radius));
                // The end rings collapse to poles. Half a step centres each pole vertex's u
                // between the two ring vertices of its triangle.
                auto const shift = i == 0 ? half_step : i == 3 ? -half_step : 0.0;
                coordinates.emplace_back(static_cast<float>((h + shift) / (2.0 * pi) * radius),
                                         static_cast<float>(1.0 - (i / 3.0) * radius * 10.0 * 0.5 / 1.5));
                // A triangle needs a previous vertex in this ring and a ring before it; k still
                // advances on continue.
                if (j == 0 || i == 0) {
                    continue;
                }
                auto const index = [](int value) { return static_cast<std::uint16_t>(value); };
                // The previous ring lies segments + 1 vertices back. This half is left out at i ==
                // 3, where k - 1 and k share the pole, and the other half at i == 1 for the same
                // reason.
                if (i == 1 || i == 2) {
                    indices.insert(indices.end(), {index(k - segments - 2), index(k - 1), index(k)});
                }
                if (i == 2 || i == 3) {
                    indices.insert(indices.end(), {index(k), index(k - segments - 1), index(k - segments - 2)});
                }
            }
        }
    }
}

} // namespace precipitation_mesh

namespace gfx {

void precipitation_texture::prepare(gfx_renderer &renderer, float overcast, std::string const &weather) {
    // a season change turns rain into snow at an unchanged overcast
    if (overcast == chosen_overcast && weather == chosen_weather) {
        return;
    }
    chosen_overcast = overcast;
    chosen_weather = weather;
    // Weather other than the two texts below keeps the current texture and name.
    std::string const suffix = overcast < 1.35f ? "_light" : "_medium";
    if (weather == "rain:") {
        choose(renderer, "fx/rain" + suffix);
    } else if (weather == "snow:") {
        choose(renderer, "fx/snow" + suffix);
    }
}

void precipitation_texture::choose(gfx_renderer &renderer, std::string const &name) {
    // a missing picture is asked for once: its error line is not repeated with every overcast step
    if (name == chosen_name) {
        return;
    }
    chosen_name = name;
    constexpr int srgb_alpha = GL_SRGB_ALPHA;
    texture = renderer.Lookup_Texture(name, true, srgb_alpha);
}

} // namespace gfx
