// Test world for the occupancy, circuit and cursor tests: a region, the registries, recorded reports and vehicles.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/number_text.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "driver/speed_record.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "tests/support/copydata_recorder.h"
#include "physics/vehicle_physics.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "tests/support/plain_event.h"
#include "tests/scene/queue_trace.h"
#include "tests/scene/scene_test_loader.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace cursor_test {

struct report {
    std::string name;
    int type = 0;
    bool operator==(report const &) const = default;
};

// Text of one rail "track" node body for a straight or a curve (control vectors relative to the ends).
inline std::string track_node(std::string const &name, std::string const &kind, glm::dvec3 from, glm::dvec3 to,
    std::string const &properties = "", glm::dvec3 from_control = {}, glm::dvec3 to_control = {})
{
    std::ostringstream text;
    auto const vec = [&text](glm::dvec3 v) {
        text << shortest_text(v.x) << ' ' << shortest_text(v.y) << ' ' << shortest_text(v.z) << ' ';
    };
    text << "node -1 0 " << name << " track " << kind << " 1 1.435 0.15 25 20 0 flat unvis ";
    vec(from);
    text << "0 ";
    vec(from_control);
    vec(to_control);
    vec(to);
    text << "0 0 " << properties << " endtrack\n";
    return text.str();
}

// Resets the process state the track network keeps, before and after each test.
class world {
public:
    world()
    {
        scene_test::reset_world_state();
        scene_test::mark_queue_trace();
        simulation::region = &region;
        test_support::copydata_set_text_sink([this](std::string const &name, int type) { reports.push_back({name, type}); });
    }
    ~world()
    {
        test_support::copydata_set_text_sink({});
        simulation::region = nullptr;
        scene_test::reset_world_state();
        global_settings().multiplayer = multiplayer_;
        global_settings().isolatedtrainnumber = train_number_;
    }
    world(world const &) = delete;
    world &operator=(world const &) = delete;

    void load(std::string const &text) { loader.load_text(text); }
    void load_file(std::string const &path) { loader.load_file(path); }
    void bind() { simulation::track_registry.bind_after_load(); }
    TTrack *track(std::string const &name) const { return simulation::track_registry.find(name); }

    basic_event *add_event(std::string const &name, double delay = 0.0)
    {
        auto event = std::make_unique<test_support::plain_event>(name, delay);
        auto *raw = event.get();
        simulation::event_registry.insert(std::move(event));
        return raw;
    }
    TMemCell *add_memcell(std::string const &name, double value1 = 0.0, double value2 = 0.0)
    {
        scene::node_header header;
        header.name = name;
        header.type = "memcell";
        auto cell = std::make_unique<TMemCell>(header);
        cell->value1 = value1;
        cell->value2 = value2;
        auto *raw = cell.get();
        simulation::memcell_registry.insert(std::move(cell), name);
        return raw;
    }

    // The launches queued since the last call as "event name/activator name", oldest first; the queue is emptied.
    std::vector<std::string> take_trace() { return scene_test::take_queue_trace(true); }
    std::vector<report> take_reports() { return std::exchange(reports, {}); }

    scene::world_region region;
    scene_test::node_loader loader;
    std::vector<report> reports;

private:
    int multiplayer_ = global_settings().multiplayer;
    bool train_number_ = global_settings().isolatedtrainnumber;
};

// A stand-in vehicle with physics and, on request, its own primary driver that also controls it.
struct vehicle {
    explicit vehicle(std::string const &name, bool with_driver = false, double speed_kmh = 10.0, int cab = 1)
        : object(std::make_unique<TDynamicObject>())
    {
        object->Name = name;
        object->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, cab);
        object->Physics->SpeedKmh = speed_kmh;
        if (with_driver) {
            object->Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
            object->Driver->Flags = driver_flag::primary;
            object->Driver->TravelDirection = 1;
            object->Driver->Vehicle = object.get();
            object->ControllingDriver = object->Driver.get();
        }
    }

    // Both cursors on the track, the front at a distance from its start and the rear an axle distance
    // behind it in the vehicle's sense; the vehicle is registered there.
    void place(TTrack *track, double front_distance, double axle_distance)
    {
        double const direction = object->Direction == 1 ? 1.0 : -1.0;
        object->AxleFront.Reset(); // a re-placed cursor starts again from the piece's start
        object->AxleRear.Reset();
        object->AxleFront.Init(track, object.get(), direction);
        object->AxleRear.Init(track, object.get(), direction);
        object->AxleFront.Move(front_distance * direction, false);
        object->AxleRear.Move(front_distance * direction - axle_distance, false);
        track->AddVehicle(object.get());
    }
    // Both cursors by the distance, the one ahead in the direction of travel first and primary, so
    // that the registration follows the cursor that meets each piece first.
    bool move(double distance)
    {
        bool const forward = distance >= 0.0;
        TTrackCursor &leading = forward ? object->AxleFront : object->AxleRear;
        TTrackCursor &trailing = forward ? object->AxleRear : object->AxleFront;
        bool const ok = leading.Move(distance, true);
        return trailing.Move(distance, false) && ok;
    }
    // a cross-track record as the route scan leaves it: active track record, the route in bits 28-31
    void choose_route(TTrack const *cross, int route)
    {
        TSpeedRecord record;
        record.Track = cross;
        record.Flags = 0x3u | (static_cast<std::uint32_t>(route) << 28);
        object->Driver->SpeedTable.push_back(record);
    }

    TDynamicObject *operator->() const { return object.get(); }
    TDynamicObject *get() const { return object.get(); }

    std::unique_ptr<TDynamicObject> object;
};

} // namespace cursor_test
