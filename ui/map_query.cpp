// The radius query over the map objects and the AI trains, and the two kinds of object the UI makes.
#include "ui/map_query.h"

#include <cmath>

#include "driver/auto_driver.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace map {

namespace {

constexpr int any_coupling = ~0;

float squared_distance(glm::vec3 const &point, glm::vec3 const &location)
{
    float const dx = point.x - location.x;
    float const dy = std::isnan(point.y) ? 0.f : point.y - location.y;
    float const dz = point.z - location.z;
    return dx * dx + dy * dy + dz * dz;
}

// The consist's last vehicle, when the consist is driven by an automatic driver under AI control.
bool is_ai_train_end(TDynamicObject const &vehicle)
{
    auto const *driver = consist_driver(vehicle);
    return driver != nullptr && driver->AIControlled && vehicle.CoupledRear(any_coupling) == nullptr;
}

} // namespace

gfx::mesh_vertex obstacle::marker_vertex() const
{
    gfx::mesh_vertex vertex;
    vertex.position = location;
    vertex.texture = {0.8f, 1.0f};
    return vertex;
}

// An AI train has no marker of its own: the map labels it instead.
gfx::mesh_vertex vehicle::marker_vertex() const { return {}; }

TAutoDriver const *consist_driver(TDynamicObject const &vehicle)
{
    return vehicle.ControllingDriver != nullptr ? vehicle.ControllingDriver : vehicle.Driver.get();
}

hit_set query(glm::vec3 point, float radius)
{
    float const limit = radius * radius;
    hit_set hits;
    // a NaN distance fails the test; the first object of an equal distance stays
    auto const offer = [&](float distance, auto const &make) {
        if (limit > distance && !hits.contains(distance)) {
            hits.emplace(distance, make());
        }
    };
    for (auto const &object : object_list) {
        if (object) {
            offer(squared_distance(point, object->location), [&] { return object; });
        }
    }
    auto const &vehicles = simulation::vehicles();
    for (std::size_t index = 0; index < vehicles.size(); ++index) {
        auto *const found = vehicles.at(index);
        if (found == nullptr || !is_ai_train_end(*found)) {
            continue;
        }
        offer(squared_distance(point, glm::vec3(found->Position)), [&] {
            auto hit = std::make_shared<vehicle>();
            hit->name = found->Name;
            hit->dynamic = found;
            return std::shared_ptr<map_object>(std::move(hit));
        });
    }
    return hits;
}

} // namespace map
