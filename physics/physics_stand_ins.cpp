// Least form of the drives not built yet: the diesel-mechanical, diesel-electric and
// induction-motor drives give no force and advance none of their own state.
#include "physics/physics_stand_ins.h"

double engine_force_stand_in(TVehiclePhysics & /*vehicle*/, double /*dt*/) {
    return 0.0;
}
