// The induction-motor drive's stages of the tractive effort: the supply check and the force.
#pragma once

class TVehiclePhysics;

// A supply below the collector's minimum or 200 V above its maximum opens the line breaker.
void check_induction_motor_supply(TVehiclePhysics &vehicle);
// The force at the rims, N; advances the inverters, the ramp, the cruise targets and the ED blending.
double induction_motor_force(TVehiclePhysics &vehicle, double dt);
