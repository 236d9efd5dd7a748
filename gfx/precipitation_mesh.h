// The rain and snow mesh and the choice of its picture, shared by the GL renderers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "resources/resource_refs.h"

class gfx_renderer;

namespace precipitation_mesh {

// Four layers of four rings around the viewer.
void build(int segments, std::vector<glm::vec3> &vertices, std::vector<glm::vec2> &coordinates,
           std::vector<std::uint16_t> &indices);

} // namespace precipitation_mesh

namespace gfx {

// The picture the weather calls for; 0 while none was found, and then nothing is drawn.
class precipitation_texture {
public:
    // Chooses again whenever the overcast or the weather text changed.
    void prepare(gfx_renderer &renderer, float overcast, std::string const &weather);

    texture_ref texture = 0; // none
    float chosen_overcast = -1.f;
    std::string chosen_weather;
    std::string chosen_name;

private:
    void choose(gfx_renderer &renderer, std::string const &name);
};

} // namespace gfx
