// Test world for the static geometry tests: a null renderer whose materials can carry one texture, and node helpers.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <glm/vec3.hpp>

#include "core/parser.h"
#include "core/settings.h"
#include "gfx/null_renderer.h"
#include "resources/material.h"
#include "resources/texture.h"
#include "scene/scene_node.h"
#include "scene/shape_node.h"
#include "scene/world_region.h"
#include "scene/scratch_data.h"

namespace shape_test {

// Materials named in `textures` get a first texture with the given name, traits and alpha.
class textured_renderer : public null_renderer {
public:
    struct texture_spec {
        std::string name;
        std::string traits;
        bool alpha = false;
    };

    // One material per name, as a real renderer keeps them.
    material_ref Lookup_Material(std::string const &name, bool) override
    {
        for (std::size_t i = 0; i < materials.size(); ++i) {
            if (materials[i].name == name) {
                return static_cast<material_ref>(i + 1);
            }
        }
        auto &material = materials.emplace_back(this);
        material.name = name;
        if (auto found = textures.find(name); found != textures.end()) {
            auto texture = std::make_unique<opengl_texture>();
            texture->name = found->second.name;
            texture->traits = found->second.traits;
            texture->has_alpha = found->second.alpha;
            texture_data.push_back(std::move(texture));
            material.textures[0] = static_cast<texture_ref>(texture_data.size());
        }
        return static_cast<material_ref>(materials.size());
    }
    opengl_material const &Material_Data(material_ref material) const override
    {
        return materials.at(static_cast<std::size_t>(material) - 1);
    }
    opengl_texture &Texture_Data(texture_ref texture) override { return *texture_data.at(texture - 1); }
    opengl_texture const &Texture_Data(texture_ref texture) const override { return *texture_data.at(texture - 1); }

    std::map<std::string, texture_spec> textures;

private:
    std::deque<opengl_material> materials;
    std::deque<std::unique_ptr<opengl_texture>> texture_data;
};

// Installs a textured renderer for the test's life; settings come back afterwards.
class renderer_scope {
public:
    renderer_scope() : settings_(global_settings())
    {
        auto owned = std::make_unique<textured_renderer>();
        renderer = owned.get();
        previous_ = std::exchange(global_renderer(), std::move(owned));
    }
    ~renderer_scope()
    {
        global_renderer() = std::move(previous_);
        global_settings() = settings_;
    }
    renderer_scope(renderer_scope const &) = delete;
    renderer_scope &operator=(renderer_scope const &) = delete;

    textured_renderer *renderer;

private:
    sim_settings settings_;
    std::unique_ptr<gfx_renderer> previous_;
};

inline scene::node_header header(std::string const &type, std::string const &name = "", double range_max = -1.0,
                                 double range_min = 0.0)
{
    scene::node_header result;
    result.type = type;
    result.name = name;
    result.range_max = range_max;
    result.range_min = range_min;
    return result;
}

inline scene::shape_node read_shape(std::string const &type, std::string const &body, std::string const &name = "")
{
    cParser parser(body, cParser::source_kind::text);
    return scene::shape_node::read_text(parser, header(type, name));
}

inline scene::lines_node read_lines(std::string const &type, std::string const &body, std::string const &name = "")
{
    cParser parser(body, cParser::source_kind::text);
    return scene::lines_node::read_text(parser, header(type, name));
}

// One vertex of a triangle node body at a position, normal up, texture (u, v).
inline std::string vertex(glm::dvec3 const &p, float u = 0.f, float v = 0.f)
{
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " 0 1 0 " +
           std::to_string(u) + " " + std::to_string(v);
}

// A one-material triangle body with the vertices joined by "end" and closed by "endtri".
inline std::string triangle_body(std::string const &material, std::initializer_list<glm::dvec3> points)
{
    std::string text = material;
    bool first = true;
    for (auto const &point : points) {
        text += (first ? " " : " end ") + vertex(point);
        first = false;
    }
    return text + " endtri";
}

// Reads terrain text as the scenery reader does: "origin"/"endorigin" and "rotate" fill the scratch data,
// triangle and lines nodes go to the region unless the region cache supplies them.
inline void load_terrain(cParser &parser, scene::world_region &region, scene::scratch_data &scratch)
{
    for (auto word = parser.next_token(); !word.empty(); word = parser.next_token()) {
        if (word == "origin") {
            glm::dvec3 offset;
            for (int axis = 0; axis < 3; ++axis) {
                offset[axis] = parser.take_double();
            }
            scratch.origins.push((scratch.origins.empty() ? glm::dvec3{} : scratch.origins.top()) + offset);
        } else if (word == "endorigin" && !scratch.origins.empty()) {
            scratch.origins.pop();
        } else if (word == "rotate") {
            for (int axis = 0; axis < 3; ++axis) {
                scratch.rotation[axis] = static_cast<float>(parser.take_double());
            }
        } else if (word == "node") {
            scene::node_header node;
            node.range_max = parser.take_double();
            node.range_min = parser.take_double();
            node.name = parser.next_token();
            node.type = parser.next_token();
            if (node.name == "none") {
                node.name.clear();
            }
            bool const lines = node.type.starts_with("line");
            if (scratch.terrain_cached) {
                // skipped as the loader skips them: up to the end word
                for (auto skip = parser.next_token(); !skip.empty() && skip != (lines ? "endline" : "endtri");
                     skip = parser.next_token()) {
                }
            } else if (lines) {
                region.add_lines(scene::lines_node::read_text(parser, node), scratch);
            } else {
                region.add_shape(scene::shape_node::read_text(parser, node), scratch, true);
            }
        }
    }
}

} // namespace shape_test
