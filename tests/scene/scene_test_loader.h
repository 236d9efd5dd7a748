// A small scenery node loop for the scene tests: "node max min name type" entries dispatched by type.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/parser.h"
#include "scene/scene_node.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "events/event_registry.h"
#include "scene/isolated.h"
#include "scene/rail_profiles.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "simulation/registries.h"

namespace scene_test {

// Empties every process-wide table a scene test fills, so that tests start from nothing.
inline void reset_world_state()
{
    simulation::event_registry.clear();
    simulation::track_registry.clear();
    simulation::memcell_registry.clear();
    simulation::model_registry.clear();
    isolated_list.clear();
    simulation::traction_registry.clear();
    simulation::power_source_registry.clear();
    global_rail_profiles() = rail_profile_list{};
}

// Reads the node entries of a scenery text and hands each to the handler of its type word.
// "track" is known from the start: TTrack::Load, then the track registry and the region.
// "origin x y z" ... "endorigin" blocks shift the tracks inside them; "rotate" is kept for the handlers;
// other words are skipped.
class node_loader {
public:
    using handler = std::function<void(cParser &parser, scene::node_header const &header, glm::dvec3 const &origin)>;

    node_loader()
    {
        on("track", [this](cParser &parser, scene::node_header const &header, glm::dvec3 const &origin) {
            auto piece = std::make_unique<TTrack>(header);
            piece->Load(parser, origin);
            auto *const raw = piece.get();
            simulation::track_registry.insert(std::move(piece), raw->name);
            if (simulation::region != nullptr) {
                simulation::region->add_track(raw);
            }
            tracks.push_back(raw);
        });
    }

    node_loader(node_loader const &) = delete;
    node_loader &operator=(node_loader const &) = delete;

    // Forgets what was read; the handlers stay.
    void reset()
    {
        tracks.clear();
        nodes_read = 0;
        origins.clear();
        rotation = {};
    }

    // Replaces the handler of a type word; the handler must read its node up to its end keyword.
    void on(std::string type, handler function) { handlers[std::move(type)] = std::move(function); }

    void load_text(std::string const &text)
    {
        cParser parser(text, cParser::source_kind::text);
        load(parser);
    }
    void load_file(std::string const &path)
    {
        cParser parser(path, cParser::source_kind::file);
        load(parser);
    }

    void load(cParser &parser)
    {
        for (auto word = parser.take_string(); !word.empty(); word = parser.take_string()) {
            if (word == "node") {
                read_node(parser);
            }
            else if (word == "origin") {
                auto const offset = read_dvec3(parser);
                origins.push_back(current_origin() + offset);
            }
            else if (word == "endorigin" && !origins.empty()) {
                origins.pop_back();
            }
            else if (word == "rotate") {
                auto const angles = read_dvec3(parser);
                rotation = glm::vec3(angles);
            }
        }
    }

    glm::dvec3 current_origin() const { return origins.empty() ? glm::dvec3{} : origins.back(); }

    std::vector<TTrack *> tracks; // the tracks read, in order
    glm::vec3 rotation{};         // of the last "rotate x y z", degrees; the handlers that rotate read it
    std::size_t nodes_read = 0;

private:
    void read_node(cParser &parser)
    {
        scene::node_header header;
        parser.fetch_tokens(4);
        parser.pop_double(header.range_max).pop_double(header.range_min).pop_string(header.name).pop_string(header.type);
        if (header.name == "none") {
            header.name.clear();
        }
        ++nodes_read;
        auto const found = handlers.find(header.type);
        if (found != handlers.end()) {
            found->second(parser, header, current_origin());
        }
    }

    std::map<std::string, handler> handlers;
    std::vector<glm::dvec3> origins;
};

} // namespace scene_test
