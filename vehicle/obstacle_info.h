// TObstacleInfo: what a search along the track found beyond one end of a vehicle.
#pragma once

class TDynamicObject;

struct TObstacleInfo {
    bool Found = false;
    double Distance = 0.0;                 // m along the tracks
    int VehicleEnd = -1;                   // the found vehicle's end that faces the searcher
    TDynamicObject *Vehicle = nullptr;
};
