// TDynamicObject searches along the track: the nearest vehicle beyond an end and the vehicle at a point.
#include "vehicle/dynamic_object.h"

#include "vehicle/obstacle_info.h"

TObstacleInfo TDynamicObject::FindObstacle(int, double) const { return {}; }

TDynamicObject *TDynamicObject::FindNeighbourAlongTracks(TTrack const *, int, bool, double &, int &) const
{
    return nullptr;
}

TDynamicObject *TDynamicObject::FindVehicleNearTrack(glm::dvec3 const &, TTrack const *, int &) { return nullptr; }

TDynamicObject *TDynamicObject::FindVehicleAtPoint(glm::dvec3 const &, TTrack *, int, double, int &) const
{
    return nullptr;
}
