// Stand-in until the AI driver issue: the driver fields the track network reads; it never drives.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TDynamicObject;
class TTrack;

class TTimetable {
public:
    std::string TrainName = "none";
};

// Bits of TAutoDriver::Flags.
namespace driver_flag {
inline constexpr int primary = 0x20; // the one driver of a coupled train that drives it
}

class TAutoDriver {
public:
    bool Primary() const { return (Flags & driver_flag::primary) != 0; }
    TTimetable &Timetable() { return timetable; }
    TTimetable const &Timetable() const { return timetable; }

    // The route picked for a cross track during the route scan; 0 when the track is not listed.
    int RouteChoice(TTrack const *track) const
    {
        for (auto const &record : SpeedTable) {
            if (record.track == track) {
                return record.route;
            }
        }
        return 0;
    }

    // One record of the route scan: only the cross route choice so far.
    struct speed_record {
        TTrack const *track = nullptr;
        int route = 0; // signed route number, -8..7
    };

    int Flags = 0;
    int TravelDirection = 0; // +1 forward, -1 backward, 0 none, relative to Vehicle
    TDynamicObject *Vehicle = nullptr; // the vehicle it sits in
    bool is_driving = false;
    std::array<std::uint32_t, 2> VehicleMasks{}; // kept by TDynamicObject::SetOverheadState
    std::vector<speed_record> SpeedTable;

private:
    TTimetable timetable;
};
