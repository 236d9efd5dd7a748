// Least form of the drive not built yet: the induction-motor drive gives no force and advances
// none of its own state.
#include "physics/physics_stand_ins.h"

double engine_force_stand_in(TVehiclePhysics & /*vehicle*/, double /*dt*/) {
    return 0.0;
}
