// The driver's command intake: the command table and the commanded velocities.
#include "driver/auto_driver.h"

double TAutoDriver::SetVelocity(double velocity, double next, int)
{
    signal_velocity = velocity;
    next_velocity = next;
    return stop_wait;
}
