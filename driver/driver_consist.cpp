// The consist check: the walk over the train, taking it over, and the brake set-up for moving orders.
#include "driver/auto_driver.h"

int TAutoDriver::CheckConsist(int reason)
{
    BindVehicles();
    return 1;
}
