// Codes and bit sets of the vehicle physics: categories, types, coupling, damage and sound bits.
#pragma once

namespace vehicle_category {
constexpr int train = 1;
constexpr int road = 2;
constexpr int unimog = 3;
constexpr int ship = 4;
constexpr int airplane = 8;
// Only vehicles with this bit (train, unimog) run on rails and can derail.
constexpr int rail_bit = 1;
} // namespace vehicle_category

namespace train_type {
constexpr int ezt = 1;
constexpr int et41 = 2;
constexpr int et42 = 4;
constexpr int pseudodiesel = 8;
constexpr int et22 = 16;
constexpr int sn61 = 32;
constexpr int ep05 = 64;
constexpr int et40 = 128;
constexpr int series_181_182 = 256;
constexpr int dmu = 512;
} // namespace train_type

namespace engine_type {
constexpr int none = 0;
constexpr int dumb = 1;
constexpr int wheels_driven = 2;
constexpr int electric_series_motor = 3;
constexpr int electric_induction_motor = 4;
constexpr int diesel_engine = 5;
constexpr int steam_engine = 6;
constexpr int diesel_electric = 7;
constexpr int main = 8;
} // namespace engine_type

namespace coupler_type {
constexpr int none = 0;
constexpr int articulated = 1;
constexpr int bare = 2;
constexpr int chain = 3;
constexpr int screw = 4;
constexpr int automatic = 5;
} // namespace coupler_type

// Bits of CouplingBits, AllowedFlag, AutomaticFlag and of the train-line command masks.
namespace coupling {
constexpr int mechanical = 1;
constexpr int pneumatic = 2;
constexpr int control = 4;
constexpr int power_line = 8;
constexpr int gangway = 0x10;
constexpr int main_hose = 0x20;
constexpr int heating = 0x40;
constexpr int unit = 0x80;
constexpr int supply_24v = 0x100;
constexpr int supply_110v = 0x200;
constexpr int supply_400v = 0x400;
// Masks of the range argument: 1 reaches the same multiple unit only, any other range every
// control-coupled vehicle.
constexpr int unit_mask = control | unit;
constexpr int train_mask = control;
} // namespace coupling

// Bits of TCouplerState::SoundBits.
namespace coupler_sound {
constexpr int loud = 1;
constexpr int stretch = 2;
constexpr int buffer = 4;
constexpr int detach = 0x80;
constexpr int coupler = 0x100;
constexpr int brake_hose = 0x200;
constexpr int main_hose = 0x400;
constexpr int control = 0x800;
constexpr int gangway = 0x1000;
constexpr int heating = 0x2000;
constexpr int adapter_on = 0x4000;
constexpr int adapter_off = 0x8000;
} // namespace coupler_sound

// Bits of TVehiclePhysics::Damage; 255 means wrecked.
namespace damage {
constexpr int thin_wheel = 1;
constexpr int wheel_wear = 2;
constexpr int bearing = 4;
constexpr int coupler_broken = 8;
constexpr int ventilator = 0x10;
constexpr int engine = 0x20;
constexpr int axle_broken = 0x40;
constexpr int derailed = 0x80;
constexpr int wrecked = 255;
} // namespace damage

// Values of TVehiclePhysics::DerailCause.
namespace derail_cause {
constexpr int none = 0;
constexpr int destroyed_track = 1;
constexpr int overturned = 2;
constexpr int gauge = 3;
constexpr int track_category = 4;
constexpr int collision = 5;
} // namespace derail_cause

// Kinds of a TPowerSource.
namespace power_source_kind {
constexpr int none = 0;
constexpr int internal = 1;
constexpr int transducer = 2;
constexpr int generator = 3;
constexpr int accumulator = 4;
constexpr int current_collector = 5;
constexpr int power_cable = 6;
constexpr int heater = 7;
constexpr int main = 8;
} // namespace power_source_kind

// Power transfer of a power cable, heater or internal source.
namespace power_transfer {
constexpr int none = 0;
constexpr int bio = 1;
constexpr int mechanical = 2;
constexpr int electric = 3;
constexpr int steam = 4;
} // namespace power_transfer

// Values of the start-mode fields (MainStart, BatteryStart, ...).
namespace start_mode {
constexpr int disabled = 0;
constexpr int manual = 1;
constexpr int automatic = 2;
constexpr int mixed = 3;
constexpr int converter = 4;
constexpr int battery = 5;
constexpr int direction = 6;
} // namespace start_mode
