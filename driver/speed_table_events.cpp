// The decision walk's handlers of event records and stop points.
#include "driver/auto_driver.h"

bool TAutoDriver::TableUpdate(double &, int &, TSpeedRecord &, double &, std::int64_t) { return false; }

bool TAutoDriver::TableUpdateStopPoint(int &, TSpeedRecord &, double) { return false; }
