// Least form of the drives not built yet: the diesel, diesel-electric and induction-motor force.
#pragma once

class TVehiclePhysics;

// No force; the drive's own state is left as it is.
double engine_force_stand_in(TVehiclePhysics &vehicle, double dt);
