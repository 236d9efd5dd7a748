// Least form of the traction step of TVehiclePhysics.
//
// Left out until the traction step is built: every engine type but the Dumb one (no force).
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>

#include "physics/physics_types.h"

double TVehiclePhysics::TractiveEffort(double dt) {
    double force = 0.0;
    if (EngineType == engine_type::dumb) {
        // 0.01 keeps a vehicle without controller positions from dividing by zero
        double const ratio = (ScndCtrlPos + MainCtrlPos) / (SCPN + MCPN + 0.01);
        TractionPowerDrawn = ratio * PWR;
        if (ReverserPos != 0 && LineBreakerClosed && ActiveCab != 0) {
            double const limit = SpeedKmh > 0.1 ? std::min(Ftmax, PWR * 1000.0 / std::abs(Velocity)) : Ftmax;
            force = TravelDirection * ratio * limit;
        }
    }
    TractionForce = force;
    return force;
}
