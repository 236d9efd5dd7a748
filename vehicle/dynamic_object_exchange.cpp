// TDynamicObject: the load exchange, destination boards, announcements, radio stop and failure bits.
#include "vehicle/dynamic_object.h"

#include "core/logs.h"
#include "physics/vehicle_physics.h"

void TDynamicObject::QueueLoadExchange(int, int, int) {}

float TDynamicObject::ExchangeDoorCount() const { return 0.f; }

float TDynamicObject::LoadExchangeTime() const { return 0.f; }

float TDynamicObject::LoadExchangeStep(double) { return 0.f; }

void TDynamicObject::UpdateDestinationSigns(std::string const &destination, std::string const &)
{
    Destination = destination;
}

texture_ref TDynamicObject::DestinationSignRequest(std::string const &) { return 0; }

void TDynamicObject::PlayAnnouncement(int, bool) {}

void TDynamicObject::RadioStop() { write_log_str("Radio stop: " + Name, log_types::generic); }

void TDynamicObject::SetDamageFlags(int flags)
{
    if (Physics) {
        Physics->DamageFlags = flags & 0xFF;
    }
}
