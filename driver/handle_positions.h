// has_named_positions: whether a vehicle's train brake handle names its positions in a table.
#pragma once

#include "physics/driver_handle.h"
#include "physics/vehicle_physics.h"

// Handles without a table (every entry 0) are stepped by their position count instead.
inline bool has_named_positions(TVehiclePhysics const &physics)
{
    if (physics.TrainHandle == nullptr) {
        return false;
    }
    for (int index = 0; index <= handle_position::ep_full; ++index) {
        if (physics.TrainHandle->PositionTable(index) != 0.0) {
            return true;
        }
    }
    return false;
}
