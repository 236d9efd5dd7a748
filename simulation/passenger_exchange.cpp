// simulation::exchange_passengers: stand-in that queues no exchange.
#include "simulation/passenger_exchange.h"

namespace simulation {

float exchange_passengers(TDynamicObject *, TTimetable const &, int) { return 0.f; }

} // namespace simulation
