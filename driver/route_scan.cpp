// The route scan: tracing the route ahead into the speed table, and the decision walk over it.
#include "driver/auto_driver.h"

void TAutoDriver::TableTraceRoute(double, TDynamicObject *) {}
double TAutoDriver::EventDistance(TTrack const &, basic_event const &, int, double start_distance) const
{
    return start_distance;
}
int TAutoDriver::TableScan(double &, double &, double &, double &) { return 0; }
