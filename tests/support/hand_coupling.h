// Two vehicles joined by hand at the given ends, both ways, as the consist code joins them.
#pragma once

#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace test_support {

inline void couple_by_hand(TDynamicObject &a, int a_end, TDynamicObject &b, int b_end, int kinds)
{
    auto &own = a.Physics->Couplers[a_end];
    auto &theirs = b.Physics->Couplers[b_end];
    own.CouplingBits = theirs.CouplingBits = kinds;
    own.Partner = b.Physics.get();
    own.PartnerEnd = b_end;
    theirs.Partner = a.Physics.get();
    theirs.PartnerEnd = a_end;
    a.Physics->Neighbours[a_end] = {&b, b_end, 0.f};
    b.Physics->Neighbours[b_end] = {&a, a_end, 0.f};
}

} // namespace test_support
