// Walks of a coupled consist from one of its end vehicles.
#include "driver/consist_walk.h"

#include "vehicle/dynamic_object.h"

namespace {
constexpr int walk_limit = 1000; // no real consist is longer; a coupling loop cannot run away
}

std::vector<TDynamicObject *> consist_from_end(TDynamicObject *end_vehicle)
{
    std::vector<TDynamicObject *> vehicles;
    if (end_vehicle == nullptr) {
        return vehicles;
    }
    vehicles.push_back(end_vehicle);
    int end = 0;
    {
        int probe = 0;
        if (end_vehicle->Neighbour(probe) == nullptr) {
            end = 1;
        }
    }
    auto *vehicle = end_vehicle;
    for (int step = 0; step < walk_limit; ++step) {
        auto *next = vehicle->Neighbour(end);
        if (next == nullptr || next == end_vehicle) {
            break;
        }
        vehicles.push_back(next);
        vehicle = next;
    }
    return vehicles;
}
