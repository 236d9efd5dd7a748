// The passenger exchange at a timetable stop: walks the consist and queues each vehicle's exchange.
#include "simulation/passenger_exchange.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/utilities.h"
#include "driver/timetable.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

namespace {

constexpr int destroyed_bit = 0x80;
constexpr double share_per_stop = 0.15; // of the capacity, at a short stop

struct stop_kind {
    bool first = false;
    bool last = false;
    bool no_boarding = false;
    double factor = 2.0;
};

stop_kind current_stop_of(TTimetable const &timetable)
{
    int const index = timetable.current_stop;
    stop_kind stop;
    stop.first = index == 1;
    stop.last = index == timetable.stop_count;
    if (index < 0 || index >= TTimetable::max_rows) {
        return stop;
    }
    auto const &row = timetable.rows[static_cast<std::size_t>(index)];
    bool const short_stop = ends_with(row.station_name, "po") || contains_text(row.track_data, "po");
    stop.factor = short_stop ? 1.0 : 2.0;
    stop.no_boarding = contains_text(row.track_data, "pt");
    return stop;
}

// The given vehicle, then those beyond its leading end, then those beyond its trailing end, each once.
std::vector<TDynamicObject *> consist_from(TDynamicObject &given)
{
    std::vector<TDynamicObject *> vehicles{&given};
    auto const seen = [&vehicles](TDynamicObject const *vehicle) {
        return std::find(vehicles.begin(), vehicles.end(), vehicle) != vehicles.end();
    };
    for (int const start : {given.Direction, given.Direction ^ 1}) {
        int end = start;
        TDynamicObject const *at = &given;
        while (vehicles.size() < static_cast<std::size_t>(TDynamicObject::max_consist_walk)) {
            auto *next = at->Neighbour(end);
            if (next == nullptr || seen(next)) {
                break;
            }
            vehicles.push_back(next);
            at = next;
        }
    }
    return vehicles;
}

int leaving_count(TVehiclePhysics const &physics, stop_kind const &stop, bool destroyed)
{
    if (destroyed || stop.last) {
        return saturated_int(physics.LoadAmount);
    }
    if (stop.first || stop.no_boarding) {
        return 0;
    }
    double const draw = random_uniform_sim(0.0, physics.MaxLoad * share_per_stop * stop.factor);
    return saturated_int(std::min(static_cast<double>(physics.LoadAmount), draw));
}

int boarding_count(TVehiclePhysics const &physics, stop_kind const &stop, bool destroyed)
{
    if (destroyed || stop.last || stop.no_boarding) {
        return 0;
    }
    double count = std::trunc(random_uniform_sim(0.0, physics.MaxLoad * share_per_stop * stop.factor));
    if (stop.first) {
        count *= 2.0;
    }
    return saturated_int(count);
}

// The exchange time the vehicle then needs; 0 when it carries no passengers or nothing is queued.
float exchange_on(TDynamicObject &vehicle, stop_kind const &stop, int door_side)
{
    if (vehicle.Physics == nullptr || vehicle.Physics->MaxLoad == 0.f) {
        return 0.f;
    }
    auto &physics = *vehicle.Physics;
    if (physics.LoadName.empty()) {
        physics.LoadAmount = 0.f;
        physics.SetLoad("passengers", 0.0);
        physics.MassWithLoad();
    }
    if (physics.LoadName != "passengers") {
        return 0.f;
    }
    bool const destroyed = (physics.Damage & destroyed_bit) != 0;
    int const leaving = leaving_count(physics, stop, destroyed);
    int const boarding = boarding_count(physics, stop, destroyed);
    if (leaving <= 0 && boarding <= 0) {
        return 0.f;
    }
    vehicle.QueueLoadExchange(leaving, boarding, door_side);
    return vehicle.LoadExchangeTime();
}

} // namespace

float exchange_passengers(TDynamicObject *first, TTimetable const &timetable, int door_side)
{
    if (first == nullptr) {
        return 0.f;
    }
    stop_kind const stop = current_stop_of(timetable);
    float longest = 0.f;
    for (auto *vehicle : consist_from(*first)) {
        longest = std::max(longest, exchange_on(*vehicle, stop, door_side));
    }
    return longest;
}

} // namespace simulation
