// The diesel stages of the tractive effort, called by TVehiclePhysics::TractiveEffort.
#pragma once

class TVehiclePhysics;

// The shaft step of a diesel drive before the rotation angle advances: the diesel-mechanical
// engine returns its torque at the gearbox input (N m); the diesel-electric governor returns 0.
double diesel_shaft_step(TVehiclePhysics &vehicle, double dt);
// Cooling fans, engine power and, for the diesel-electric drive, the generator relay.
void diesel_power_stage(TVehiclePhysics &vehicle, double torque, double dt);
// Force at the rims, N, while the reverser is set.
double diesel_mechanical_force(TVehiclePhysics &vehicle, double torque, double dt);
double diesel_electric_force(TVehiclePhysics &vehicle);
