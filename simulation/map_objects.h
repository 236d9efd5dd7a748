// The objects the map panel shows, each giving one marker vertex, and the list built after loading.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gfx/mesh_vertex.h"

class TAnimModel;
class TMemCell;
class TTrack;
class basic_event;

namespace simulation {
class node_group_registry;
}

namespace map {

class map_object {
public:
    virtual ~map_object() = default;
    // Position = location; the texture coordinates tell the kind and state of the object.
    virtual gfx::mesh_vertex marker_vertex() const = 0;

    std::string name;
    glm::vec3 location{};
};

// A light signal: its memory cell, the events that set it and the models that show it.
class semaphore : public map_object {
public:
    gfx::mesh_vertex marker_vertex() const override;

    std::vector<TAnimModel *> models;
    std::vector<basic_event *> events;
    TMemCell *memcell = nullptr;
};

// A switch of two routes, or a crossing of four tracks a..d with four routes.
class track_switch : public map_object {
public:
    gfx::mesh_vertex marker_vertex() const override;

    std::array<basic_event *, 4> route_events{};
    // for route i, the required state '0'/'1' of each track a..d
    std::array<std::array<char, 4>, 4> route_states{};
    std::array<TTrack *, 4> tracks{};

    track_switch(); // every route state '0'
};

class launcher : public map_object {
public:
    gfx::mesh_vertex marker_vertex() const override;

    basic_event *first_event = nullptr;
    basic_event *second_event = nullptr;
    std::int32_t simple = 0; // 1: the first event's name has no '-', '+' or ':'
};

// Emptied at the start of each build.
extern std::vector<std::shared_ptr<map_object>> object_list;

// One marker vertex per object, in list order.
gfx::vertex_list marker_vertices();
// Derives the semaphores, switches and launchers from the node groups.
void build_objects(simulation::node_group_registry const &groups);
// Reads one route of a crossing from the multi-event base + ":" + route, else base + route.
bool build_cross_switch_route(track_switch &crossing, std::string const &base, std::string const &route, int index);
// Takes the model out of every semaphore (it is being destroyed).
void forget_model(TAnimModel const *model);

} // namespace map
