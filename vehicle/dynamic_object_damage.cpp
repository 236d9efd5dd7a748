// TDynamicObject::SetDamageFlags, stand-in form: the failure bits are stored, nothing else changes.
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

void TDynamicObject::SetDamageFlags(int flags)
{
    if (Physics) {
        Physics->DamageFlags = flags & 0xFF;
    }
}
