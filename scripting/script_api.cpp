// The script API's exports over the event, track, circuit, cell and vehicle registries.
#include "scripting/script_api.h"

#include <exception>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "core/logs.h"
#include "core/random.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "physics/vehicle_physics.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "scripting/lua_error_report.h"
#include "vehicle/dynamic_object.h"

namespace {

// Gives scenario scripts C functions to find and act on events, tracks, circuits, cells and
// vehicles. Names and texts arrive as C strings and pass through text_of, which turns null into an
// empty string. Calls that build strings or enter the simulation run inside guarded, which reports
// an exception and returns a fallback; the short state queries and name getters test for null and
// read directly. The objects handed out are plain pointers that the script does not own.
std::string text_of(char const *text) { return text != nullptr ? std::string(text) : std::string(); }

// A C++ exception may not unwind through the LuaJIT frames that called the export.
template <typename Result, typename Body>
Result guarded(Result fallback, Body &&body) noexcept
{
    try {
        return body();
    }
    catch (std::exception const &error) {
        report_lua_error(error.what());
    }
    catch (...) {
        report_lua_error("unknown C++ exception");
    }
    // Reached only after an exception has been reported.
    return fallback;
}

template <typename Body>
void guarded(Body &&body) noexcept
{
    // Lends the body a dummy result so that the void form shares the same exception handling.
    guarded(0, [&body] {
        body();
        return 0;
    });
}

template <typename Object>
Object *found(Object *object, char const *kind, std::string const &name)
{
    // A missing object is only logged; the null still goes back to the script, and the exports
    // taking such a pointer accept it.
    if (object == nullptr) {
        write_log_str("lua: missing " + std::string(kind) + ": " + name, log_types::generic);
    }
    return object;
}

} // namespace

extern "C" {

basic_event *scriptapi_event_create(char const *name, double delay, double random_delay,
                                    lua_event::handler_type handler)
{
    return guarded<basic_event *>(nullptr, [&]() -> basic_event * {
        auto event = std::make_unique<lua_event>(text_of(name), delay, random_delay, handler);
        // Taken before the move, which leaves event null. The registry owns the object from then
        // on, and the pointer is returned only if insert accepted it.
        auto *const kept = event.get();
        return simulation::event_registry.insert(std::move(event)) ? kept : nullptr;
    });
}

basic_event *scriptapi_event_find(char const *name)
{
    return guarded<basic_event *>(nullptr, [&] {
        auto const key = text_of(name);
        return found(simulation::event_registry.find_event(key), "event", key);
    });
}

char const *scriptapi_event_getname(basic_event *event)
{
    // Points into the event's own string, so it is valid only while the event lives and its name
    // is unchanged.
    return event != nullptr ? event->name.c_str() : nullptr;
}

void scriptapi_event_dispatch(basic_event *event, TDynamicObject *activator, double delay)
{
    guarded([&] {
        if (event != nullptr) {
            simulation::event_registry.add_to_queue(event, activator, delay);
        }
    });
}

TTrack *scriptapi_track_find(char const *name)
{
    return guarded<TTrack *>(nullptr, [&] {
        auto const key = text_of(name);
        return found(simulation::track_registry.find(key), "track", key);
    });
}

bool scriptapi_track_isoccupied(TTrack *track) { return track != nullptr && !track->VehicleList.empty(); }

TIsolated *scriptapi_isolated_find(char const *name)
{
    // Does not go through found, so no missing name is logged here, unlike in the other lookups.
    return guarded<TIsolated *>(nullptr, [&] { return TIsolated::FindOrCreate(text_of(name)); });
}

bool scriptapi_isolated_isoccupied(TIsolated *circuit) { return circuit != nullptr && circuit->Counter > 0; }

char const *scriptapi_train_getname(TDynamicObject *vehicle)
{
    if (vehicle == nullptr || vehicle->Driver == nullptr) {
        return nullptr;
    }
    // Borrowed from the timetable's string; a script that needs the name later should copy it.
    return vehicle->Driver->Timetable().TrainName.c_str();
}

// Sends a command to a vehicle together with its place. The place negates x and swaps the other
// two axes: a vehicle at (10, 2, 30) gives (-10, 30, 2).
void scriptapi_dynobj_putvalues(TDynamicObject *vehicle, char const *text, double num1, double num2)
{
    guarded([&] {
        if (vehicle == nullptr) {
            return;
        }
        // the vehicle's own place, in the axes a putvalues event hands its receivers, so that a
        // command acting at a place acts where the vehicle is
        glm::dvec3 const location{-vehicle->Position.x, vehicle->Position.z, vehicle->Position.y};
        // The driver takes precedence; the physics queue gets the command only when there is no
        // driver, and with neither it is dropped.
        if (vehicle->Driver != nullptr) {
            vehicle->Driver->ReceiveCommand(text_of(text), num1, num2, location, 8);
        }
        else if (vehicle->Physics != nullptr) {
            vehicle->Physics->QueueExternalCommand(text_of(text), num1, num2, location);
        }
    });
}

TMemCell *scriptapi_memcell_find(char const *name)
{
    return guarded<TMemCell *>(nullptr, [&] {
        auto const key = text_of(name);
        return found(simulation::memcell_registry.find(key), "memcell", key);
    });
}

memcell_values scriptapi_memcell_read(TMemCell *cell)
{
    if (cell == nullptr) {
        // A null str tells the script that there was no cell, whereas an existing cell with empty
        // text gives "".
        return {nullptr, 0.0, 0.0};
    }
    return {cell->text.c_str(), cell->value1, cell->value2};
}

void scriptapi_memcell_update(TMemCell *cell, char const *text, double num1, double num2)
{
    guarded([&] {
        if (cell != nullptr) {
            cell->UpdateValues(text_of(text), num1, num2, 1 | 2 | 4);
        }
    });
}

double scriptapi_random(double a, double b)
{
    // A result of 0 can also mean that an exception was reported, even when 0 lies outside a to b.
    return guarded(0.0, [&] { return random_uniform_sim(a, b); });
}

void scriptapi_writelog(char const *text)
{
    // A null text still writes a line, holding just the prefix.
    guarded([&] { write_log_str("lua: log: " + text_of(text), log_types::lua); });
}

void scriptapi_writeerrorlog(char const *text)
{
    guarded([&] { report_error("lua: log: " + text_of(text), log_types::lua); });
}

} // extern "C"
