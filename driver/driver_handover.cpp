// Consist state bytes, the hand-over to the far cab, doors, track occupancy, the route-end test and the timetable line.
#include "driver/auto_driver.h"

void TAutoDriver::UpdateConsistState(TDynamicObject *vehicle, int direction) {}
void TAutoDriver::ReleaseControls() {}
void TAutoDriver::OperateDoors(bool open, int side_mask) {}
bool TAutoDriver::TrackOccupiedWithin(TDynamicObject const *own, TTrack const *track, double distance) const
{
    return false;
}
int TAutoDriver::CheckRouteEnd(double distance) { return 0; }
TTrack *TAutoDriver::FindSignalAhead(double &distance, int &sense, TDynamicObject const *vehicle, basic_event *&found)
{
    found = nullptr;
    return nullptr;
}
basic_event *TAutoDriver::TrackSignalEvent(int sense, TTrack const *track, TDynamicObject const *vehicle) const
{
    return nullptr;
}
std::string TAutoDriver::TimetableText() const { return {}; }
