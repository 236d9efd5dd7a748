// The scenery reader's per-load scratch record and the record of the trainset being read.
#pragma once

#include <stack>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

class TDynamicObject;

namespace scene {

// The open "trainset" block: what its "dynamic" entries share and what its end applies.
struct trainset_data {
    std::string name;
    std::string track;
    float offset = 0.f;   // running offset along the track, metres
    float velocity = 0.f;
    std::vector<TDynamicObject *> vehicles; // owned by the vehicle registry
    std::vector<int> couplings;             // one per vehicle: towards the next one
    TDynamicObject *driver = nullptr;       // the vehicle whose driver takes the consist
    bool is_open = false;
    std::unordered_map<std::string, std::string> assignment; // language code -> text
};

struct scratch_data {
    bool terrain_cached = false;       // the region cache supplies the terrain pieces
    std::stack<glm::dvec3> origins;    // each "origin" pushes the sum of the top and its offset
    glm::vec3 rotation{};              // degrees about x, y and z, set by "rotate"
    trainset_data trainset;
    std::string name;                  // the scenario file, relative to the scenery directory
    bool initialized = false;          // first-init has run
    bool time_initialized = false;     // a "time" directive was read
};

} // namespace scene
