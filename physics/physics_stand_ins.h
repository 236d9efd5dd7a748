// Least form of the drive not built yet: the induction-motor force.
#pragma once

class TVehiclePhysics;

// No force; the drive's own state is left as it is.
double engine_force_stand_in(TVehiclePhysics &vehicle, double dt);
