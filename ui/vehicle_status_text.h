// The text pieces that describe one vehicle's state: device letters, power transfers, brake delay,
// temperatures, pantograph tank and power use; shared by the panels that show a vehicle.
#pragma once

#include <array>
#include <string>

class TAutoDriver;
class TDynamicObject;
class TVehiclePhysics;

// Device positions of the "Devices:" text.
constexpr int vehicle_device_count = 18;

// One device: the letters of its states, in order of precedence; '.' when none holds.
struct vehicle_device {
    char const *letters;
    // The index of the state that holds in letters, or -1 for off.
    int (*state)(TVehiclePhysics const &physics);
};

extern std::array<vehicle_device, vehicle_device_count> const vehicle_devices;

// The power carried across one coupler on the high-voltage train line.
struct coupler_power_transfer {
    double own_voltage = 0.0; // what this vehicle offers at the joint, V
    double own_current = 0.0; // A
    bool own_powered = false;
    double control_voltage = 0.0; // the 110 V line at the joint
    double partner_voltage = 0.0; // what the coupled vehicle offers back
    double partner_current = 0.0;
    bool partner_powered = false;
};

struct vehicle_status_pieces {
    std::array<char, vehicle_device_count> device_letters{};
    std::array<coupler_power_transfer, 2> transfers{};
    bool diesel = false;           // engine type 5 or 7: oil pressure and temperatures apply
    bool current_collector = false; // takes power through pantographs
    std::string brake_delay;       // "PR+Mg"
    std::string path_radius;       // "~0" beyond 15 km
    std::string oil_pressure;      // " oil pressure: 1.23" or empty
    std::string temperatures;      // "\nTemperatures:..." or empty
    std::string pantograph;        // " pantograph: 4.50-MT" or empty
    std::string power_use;         // "Power use:..." or empty
};

void fill_vehicle_status(TVehiclePhysics const &physics, vehicle_status_pieces &pieces);

// The letters of the brake-delay bits, in table order.
std::string brake_delay_text(int flags);
// One formatted text as the panels show it: translated format, at most 1023 characters.
std::string format_status_text(char const *format, ...);

// The one who drives the vehicle: the consist's owner when there is one, else its own driver; null for none.
TAutoDriver const *consist_driver(TDynamicObject const &vehicle);
// " R" + the driver's radio channel, or " R-" with the radio off; empty without a driver.
std::string radio_text(TDynamicObject const &vehicle, TVehiclePhysics const &physics);
// The controllers, engine and revolutions block, with the temperatures where they apply.
std::string controllers_text(TVehiclePhysics const &physics, vehicle_status_pieces const &pieces);
