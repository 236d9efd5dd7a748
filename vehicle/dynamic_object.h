// TDynamicObject: one vehicle of the scene. Least form so far: a name and its owned physics.
#pragma once

#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

class TVehiclePhysics;

// Stand-in until the vehicle layer is built: no model, no track cursors, no placement.
class TDynamicObject {
public:
    TDynamicObject();
    ~TDynamicObject();
    TDynamicObject(TDynamicObject const &) = delete;
    TDynamicObject &operator=(TDynamicObject const &) = delete;

    // Half the length of the length-width-height vector: the bounding sphere for culling.
    double Radius() const { return 0.5 * glm::length(dimensions); }

    std::string name;
    glm::dvec3 position{};   // world placement, metres
    glm::dvec3 dimensions{}; // length, width, height in metres
    std::unique_ptr<TVehiclePhysics> Physics;
};
