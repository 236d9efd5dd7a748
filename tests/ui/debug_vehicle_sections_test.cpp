// The debug panel's "Vehicle" and "Vehicle Engine" lines, on real vehicles, physics, drivers and cabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <string>

#include "cab/driver_cab.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "physics/brake.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "ui/debug_vehicle_sections.h"
#include "ui/vehicle_status_text.h"
#include "vehicle/dynamic_object.h"

namespace {

// Bundles one vehicle, its physics and the sections under test: a test writes physics fields, then
// reads the text built from them. The sections live as long as the bundle, so the motion history
// inside them carries on from one update to the next.
struct inspected_vehicle {
    TDynamicObject vehicle;
    TVehiclePhysics *physics = nullptr;
    debug_vehicle_sections sections;
    debug_vehicle_lines lines;

    explicit inspected_vehicle(std::string const &name = "loco") {
        vehicle.Name = name;
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 1);
        physics = vehicle.Physics.get();
    }
    // Refills the one lines member and returns a reference to it, so a reference that a test has
    // kept shows the newest update, not the one that returned it.
    debug_vehicle_lines const &update(TDriverCab *cab = nullptr) {
        sections.update({cab, &vehicle, physics}, lines);
        return lines;
    }
    // Runs a full update before reading, so a field changed just before the call is already in the
    // text. A missing index makes at() throw, which fails the test.
    std::string const &vehicle_line(std::size_t index) { return update().vehicle.at(index).text; }
};

bool contains(std::string const &text, std::string const &part) { return text.find(part) != std::string::npos; }

// Moves the simulation clock by the step.
void advance_clock(double seconds) {
    // The override makes the timer update move by a chosen step instead of the real elapsed time.
    // Dropping it afterwards keeps it out of later updates.
    timer_set_delta_override(seconds);
    timer_update(false);
    timer_set_delta_override(frame_clock::no_override);
}

} // namespace

TEST(debug_vehicle_section, nothing_without_a_vehicle_or_its_physics)
{
    inspected_vehicle inspected;
    debug_vehicle_sections sections;
    debug_vehicle_lines lines;
    lines.vehicle.push_back({"stale"});
    sections.update({nullptr, &inspected.vehicle, nullptr}, lines);
    EXPECT_TRUE(lines.vehicle.empty() && lines.engine.empty() && lines.ai.empty() && lines.scan_table.empty());
    sections.update({nullptr, nullptr, inspected.physics}, lines);
    EXPECT_TRUE(lines.vehicle.empty());
}

TEST(debug_vehicle_section, the_header_names_the_vehicle_its_load_state_and_couplers)
{
    // The name holds the single byte B3, and the header must show C5 82, the UTF-8 form of the
    // Polish l with a stroke, so names are converted for display.
    inspected_vehicle inspected("lok\xB3");
    EXPECT_EQ(inspected.vehicle_line(0),
              "Name: lok\xC5\x82\nLoad: 0 \nStatus: OK\nCouplers:\n front: [*] none \n rear:  [*] none ");

    TVehiclePhysics car(0.0, "test", "car_2", 1);
    auto &front = inspected.physics->Couplers[0];
    front.ControlType = "screw";
    front.CType = coupler_type::automatic;
    front.Partner = &car;
    front.CouplingBits = 3;
    inspected.physics->Neighbours[0].Distance = 0.25f;
    inspected.physics->LoadAmount = 12.4f;
    inspected.physics->LoadName = "coal";
    EXPECT_TRUE(contains(inspected.vehicle_line(0), "Load: 12 coal\n"));
    // 0.25 is exact in a float and lies halfway between two shown values; formatting rounds it to
    // the even digit, giving 0.2. The 3 is the raw number in CouplingBits.
    EXPECT_TRUE(contains(inspected.vehicle_line(0), " front: [screw] car_2 [A][3] (0.2 m)\n")) << inspected.vehicle_line(0);
}

TEST(debug_vehicle_section, a_wheel_flat_shows_only_above_a_hundredth_of_a_millimetre)
{
    inspected_vehicle inspected;
    // The limit is exclusive: exactly 0.01 still counts as no flat. 2.34 is above it and shows
    // with one decimal as 2.3.
    inspected.physics->WheelFlat = 0.01;
    EXPECT_TRUE(contains(inspected.vehicle_line(0), "Status: OK\n"));
    inspected.physics->WheelFlat = 2.34;
    EXPECT_TRUE(contains(inspected.vehicle_line(0), "Status: OK Flat: 2.3 mm\n"));
}

TEST(debug_vehicle_section, a_wagon_driven_from_another_vehicle_names_its_owner_and_the_radio)
{
    inspected_vehicle loco;
    inspected_vehicle wagon("wagon");
    // loco is declared before wagon and so is destroyed after it, which keeps the driver alive as
    // long as the wagon holds a plain pointer to it.
    loco.vehicle.Driver = std::make_unique<TAutoDriver>(false, &loco.vehicle, true);
    wagon.vehicle.ControllingDriver = loco.vehicle.Driver.get();
    loco.vehicle.Driver->RadioChannel = 5;
    EXPECT_TRUE(contains(wagon.vehicle_line(0), "Name: wagon, owned by: loco\n"));
    EXPECT_TRUE(contains(loco.vehicle_line(0), "Name: loco\n"));
    // The radio switch belongs to the vehicle and the channel to the driver: off gives a dash, on
    // gives the loco driver's channel 5 even in the wagon's line.
    EXPECT_TRUE(contains(wagon.vehicle_line(1), " R-\n"));
    wagon.physics->RadioOn = true;
    EXPECT_TRUE(contains(wagon.vehicle_line(1), " R5\n"));
    inspected_vehicle alone("car");
    EXPECT_TRUE(contains(alone.vehicle_line(1), "..\nPower"));
}

TEST(debug_vehicle_section, brake_delay_letters_and_path_radius)
{
    EXPECT_EQ(brake_delay_text(brake_delay::P | brake_delay::R | brake_delay::Mg), "PR+Mg");
    EXPECT_EQ(brake_delay_text(brake_delay::G), "G");
    EXPECT_EQ(brake_delay_text(0), "");
    inspected_vehicle inspected;
    inspected.physics->BrakeDelayMode = brake_delay::P | brake_delay::R | brake_delay::Mg;
    EXPECT_TRUE(contains(inspected.vehicle_line(3), "(mode: 0, delay: PR+Mg, load flag: 0)"));
    // The radius keeps its sign and loses its decimals, so -350.4 reads -350. A magnitude of 20000
    // already reads ~0 while 15000 is still printed, so the limit lies between the two.
    for (auto const &[radius, text] : {std::pair{20000.0, "~0"}, {-20000.0, "~0"}, {15000.0, "15000"}, {-350.4, "-350"}}) {
        inspected.physics->TrackShape.Radius = radius;
        EXPECT_TRUE(contains(inspected.vehicle_line(4), std::string("(path radius: ") + text + ")")) << radius;
    }
}

TEST(debug_vehicle_section, power_transfers_show_both_sides_of_each_joint)
{
    inspected_vehicle inspected;
    // A double colon splits the front joint from the rear one. Each reads near voltage@current,
    // the second line's voltage in brackets, then the partner's side. An uncoupled end shows
    // zeros, with = signs that vanish once the joint below is connected.
    EXPECT_TRUE(contains(inspected.vehicle_line(1), "\nPower transfers: 0@0=:[0]:=0@0 :: 0@0=:[0]:=0@0"));
    TVehiclePhysics car(0.0, "test", "car", 1);
    auto &rear = inspected.physics->Couplers[1];
    rear.Partner = &car;
    rear.PartnerEnd = 0;
    rear.PowerLines[0] = {3000.0, 12.0, true, true};
    rear.PowerLines[1].Voltage = 110.0;
    car.Couplers[0].PowerLines[0] = {2990.0, 11.6, true, false};
    // Values are rounded to whole numbers, so the far side's 11.6 reads 12. The 110 in brackets
    // comes from the near side, as the car's second line was left unset.
    EXPECT_TRUE(contains(inspected.vehicle_line(1), " :: 3000@12:[110]:2990@12"));
}

TEST(debug_vehicle_section, diesels_add_oil_pressure_and_temperatures_and_collectors_add_power_use)
{
    inspected_vehicle inspected;
    auto &p = *inspected.physics;
    EXPECT_FALSE(contains(inspected.vehicle_line(1), "oil pressure"));
    EXPECT_FALSE(contains(inspected.vehicle_line(2), "Temperatures"));
    EXPECT_EQ(inspected.update().vehicle.size(), 5u);

    p.EngineType = engine_type::diesel_electric;
    p.OilPressure = 0.456;
    p.WaterTemperature = 80.0;
    p.WaterAuxTemperature = 60.0;
    EXPECT_TRUE(contains(inspected.vehicle_line(1), " oil pressure: 0.46\n"));
    EXPECT_TRUE(contains(inspected.vehicle_line(2), ", water: 80.00|60.00"));
    p.WaterCircuitsLink = true;
    EXPECT_TRUE(contains(inspected.vehicle_line(2), ", water: 80.00-60.00"));

    p.EngineType = engine_type::electric_series_motor;
    p.EnginePowerSource.SourceType = power_source_kind::current_collector;
    p.PantographPressure = 4.5;
    p.EnergyConsumed = 10.0;
    // Returned energy is stored as a negative number but shown without its sign, and the balance
    // is the plain sum: 10.0 + (-2.5) = 7.5.
    p.EnergyReturned = -2.5;
    auto const &lines = inspected.update().vehicle;
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[3].text.ends_with(" pantograph: 4.50|MT"));
    EXPECT_EQ(lines[5].text, "Power use:\n drawn:    10.0 kWh\n returned: 2.5 kWh\n balance:  7.5 kWh");
}

TEST(debug_vehicle_section, the_controllers_show_shunt_mode_only_for_a_diesel_electric)
{
    inspected_vehicle inspected;
    auto &p = *inspected.physics;
    p.MainCtrlPos = 3;
    p.NotchPos = 2;
    p.ScndCtrlPos = 1;
    // Set while the vehicle is not yet a diesel-electric, so the first check proves that the flag
    // alone changes nothing. Once the engine type changes, 0.50 takes the place of the secondary
    // position.
    p.ShuntModeOn = true;
    p.ShuntMode = 0.5;
    EXPECT_TRUE(contains(inspected.vehicle_line(2), "master: 3(2), secondary: 1(0)\n"));
    p.EngineType = engine_type::diesel_electric;
    EXPECT_TRUE(contains(inspected.vehicle_line(2), "master: 3(2), secondary: 0.50 (shunt mode)\n"));
}

TEST(vehicle_devices, every_device_off_shows_eighteen_dots_and_each_device_its_own_letter)
{
    // a vehicle that has every device, all of them off
    TVehiclePhysics physics(0.0, "test", "loco", 1);
    // A zero compressor speed or a missing heating source would show as a dash in positions 13 and
    // 6, so both are set before a vehicle can show nothing but dots.
    physics.CompressorSpeed = 1.0;
    physics.HeatingPowerSource.SourceType = power_source_kind::generator;
    vehicle_status_pieces pieces;
    fill_vehicle_status(physics, pieces);
    EXPECT_EQ(std::string(pieces.device_letters.begin(), pieces.device_letters.end()), std::string(18, '.'));

    struct device_case {
        int position;
        char letter;
        void (*turn_on)(TVehiclePhysics &);
    };
    // A sign has no fixed meaning across places. A dash marks a disabled or absent device at 5, 6,
    // 11 and 13 but a working dynamic brake at 15. For the blowers and the two pumps a capital
    // means running and a small letter means just switched on.
    device_case const cases[] = {
        {0, 'B', [](TVehiclePhysics &p) { p.Battery = true; }},
        {1, '+', [](TVehiclePhysics &p) { p.PowerCircuitOn = true; }},
        {2, 'O', [](TVehiclePhysics &p) { p.LineBreakerClosed = true; }},
        {2, 'o', [](TVehiclePhysics &p) { p.MainSwitchStartPending = true; }},
        {3, 'P', [](TVehiclePhysics &p) { p.Pantographs[1].Raised = true; }},
        {3, 'p', [](TVehiclePhysics &p) { p.Pantographs[0].Held = true; }},
        {4, '!', [](TVehiclePhysics &p) { p.PantPressureTrip = true; }},
        {4, '*', [](TVehiclePhysics &p) { p.GroundRelayClosed = false; }},
        {5, 'W', [](TVehiclePhysics &p) { p.MotorBlowers[1].Active = true; }},
        {5, 'w', [](TVehiclePhysics &p) { p.MotorBlowers[0].SwitchOn = true; }},
        {5, '-', [](TVehiclePhysics &p) { p.MotorBlowers[0].StartType = p.MotorBlowers[1].StartType = start_mode::disabled; }},
        {6, 'H', [](TVehiclePhysics &p) { p.HeatingActive = true; }},
        {6, '!', [](TVehiclePhysics &p) { p.HeatingOn = true; }},
        {6, 'h', [](TVehiclePhysics &p) { p.WaterHeater.Active = true; }},
        {6, '-', [](TVehiclePhysics &p) { p.HeatingPowerSource.SourceType = power_source_kind::none; }},
        {7, 'F', [](TVehiclePhysics &p) { p.FuelPump.Active = true; }},
        {7, 'f', [](TVehiclePhysics &p) { p.FuelPump.SwitchOn = true; }},
        {8, 'O', [](TVehiclePhysics &p) { p.OilPump.Active = true; }},
        {8, 'o', [](TVehiclePhysics &p) { p.OilPump.SwitchOn = true; }},
        {9, 'M', [](TVehiclePhysics &p) { p.LineContactorsClosed = true; }},
        {10, '!', [](TVehiclePhysics &p) { p.MotorOverloadTripped = true; }},
        {11, 'X', [](TVehiclePhysics &p) { p.ConverterOn = true; }},
        {11, 'x', [](TVehiclePhysics &p) { p.ConverterAllow = true; }},
        {11, '-', [](TVehiclePhysics &p) { p.ConverterStart = start_mode::disabled; }},
        {12, '!', [](TVehiclePhysics &p) { p.ConverterOverloadTripped = true; }},
        {13, 'C', [](TVehiclePhysics &p) { p.CompressorRunning = true; }},
        {13, 'c', [](TVehiclePhysics &p) { p.CompressorAllow = true; }},
        {13, '-', [](TVehiclePhysics &p) { p.CompressorSpeed = 0.0; }},
        {14, '!', [](TVehiclePhysics &p) { p.PressureSwitchTripped = true; }},
        {15, '-', [](TVehiclePhysics &p) { p.DynamicBrakeActive = true; }},
        {15, '!', [](TVehiclePhysics &p) { p.DynamicBrakeRequest = true; }},
        {15, '+', [](TVehiclePhysics &p) { p.MotorCurrent = 1.0; }},
        {16, 'H', [](TVehiclePhysics &p) { p.HornBits = 2; }},
        {16, 'h', [](TVehiclePhysics &p) { p.HornBits = 1; }},
        {17, '^', [](TVehiclePhysics &p) { p.Sanding = true; }},
    };
    for (auto const &c : cases) {
        // A fresh vehicle for each row keeps one row's change out of the next. pieces is shared,
        // so a letter that fill_vehicle_status did not overwrite would show up in the following
        // row.
        TVehiclePhysics p(0.0, "test", "loco", 1);
        p.CompressorSpeed = 1.0;
        p.HeatingPowerSource.SourceType = power_source_kind::generator;
        c.turn_on(p);
        // The + row closes the line contactors as well as setting the motor current. Closed
        // contactors have their own letter, so this row expects M at 9 besides the + at 15.
        if (c.position == 15 && c.letter == '+') {
            p.LineContactorsClosed = true;
        }
        fill_vehicle_status(p, pieces);
        std::string expected(18, '.');
        expected[static_cast<std::size_t>(c.position)] = c.letter;
        if (c.position == 15 && c.letter == '+') {
            expected[9] = 'M';
        }
        EXPECT_EQ(std::string(pieces.device_letters.begin(), pieces.device_letters.end()), expected)
            << "position " << c.position + 1 << " letter " << c.letter;
    }
}

TEST(vehicle_motion_history, one_sample_per_update_with_simulation_time_passing)
{
    inspected_vehicle inspected;
    inspected.physics->Velocity = 3.0;
    // The first update has no earlier speed to compare with, so it keeps 3 m/s as the base and
    // writes no sample.
    inspected.update();
    auto const &history = inspected.sections.history();
    EXPECT_EQ(history.speed_position(), 0u);
    EXPECT_EQ(history.acceleration_position(), 0u);

    // a second update in the same simulation step (or paused) has no time to divide by
    inspected.physics->Velocity = 4.0;
    // No sample is written, yet the kept speed is now 4. The acceleration checked below depends on
    // that: (5 - 4) / 0.5 is 2, while a base still at 3 would give 4.
    inspected.update();
    EXPECT_EQ(history.acceleration_position(), 0u);

    advance_clock(0.5);
    inspected.physics->Velocity = 5.0;
    inspected.update();
    EXPECT_EQ(history.acceleration_position(), 1u);
    EXPECT_FLOAT_EQ(history.accelerations()[0], 2.0f); // from the kept 4 m/s over 0.5 s
    EXPECT_FLOAT_EQ(history.speeds()[0], 5.0f);
}

TEST(vehicle_motion_history, the_rings_wrap_after_150_samples)
{
    vehicle_motion_history history;
    // The arguments are speed, then time. This call just sets the base, so sample 1 lands in slot
    // 0.
    history.record(0.0, 0.0);
    for (int sample = 1; sample <= 150; ++sample) {
        history.record(sample, sample);
    }
    EXPECT_EQ(history.speed_position(), 0u);
    EXPECT_FLOAT_EQ(history.speeds()[0], 1.f);
    // The previous record is speed 150 at time 150, so the acceleration is (200 - 150) / (151 -
    // 150) = 50. It goes to slot 0, and slot 1 keeps the second sample.
    history.record(200.0, 151.0);
    EXPECT_EQ(history.speed_position(), 1u);
    EXPECT_FLOAT_EQ(history.speeds()[0], 200.f); // the oldest overwritten
    EXPECT_FLOAT_EQ(history.accelerations()[0], 50.f);
    EXPECT_FLOAT_EQ(history.speeds()[1], 2.f);
}

TEST(debug_engine_section, an_inverter_drive_shows_its_table_with_the_cab_channels_only_from_its_own_cab)
{
    inspected_vehicle inspected;
    auto &p = *inspected.physics;
    p.EngineType = engine_type::electric_induction_motor;
    p.dfic = 1.5;
    p.edep = 1.5;
    p.EIMVars[eim_var::stator_frequency] = 42.126;
    // The index picks the row: entry 0 goes to row 14 and entry 7 to row 21, below the med:
    // heading that ends row 13.
    inspected.vehicle.BlendSummary[0] = 80.0;
    inspected.vehicle.BlendSummary[7] = 4.0;
    auto const &engine = inspected.update().engine;
    // One heading row, 21 value rows and the inverter text make 23.
    ASSERT_EQ(engine.size(), 23u);
    EXPECT_EQ(engine[0].text, "      eimc:            eimv:            press:");
    EXPECT_EQ(engine[1].text, "dfic:      1.50 | Fkrt:     0.00");
    EXPECT_EQ(engine[13].text, "a1:        0.00 | Pm:       0.00        med:");
    EXPECT_EQ(engine[14].text, "Pmax:      0.00 | Pe:       0.00 | masa:     80.00");
    EXPECT_EQ(engine[21].text, "eped:      1.50 | Fful:     0.00 | nPrF:      4.00");
    EXPECT_EQ(engine[11].text, "fcfu:      0.00 | Fr:       0.00");
    EXPECT_EQ(engine[22].text, "Inverter:\n frequency: 42.13");

    TDriverCab cab;
    cab.occupied_vehicle = &inspected.vehicle;
    auto const &with_cab = inspected.update(&cab).engine;
    EXPECT_EQ(with_cab[1].text, "dfic:      1.50 | Fkrt:     0.00 | ch1:       0.00");
    EXPECT_EQ(with_cab[10].text, "I0:        0.00 | M:        0.00 | ch0:       0.00");
    EXPECT_EQ(with_cab[11].text, "fcfu:      0.00 | Fr:       0.00");
    inspected_vehicle other;
    // The cab still exists but sits in another vehicle, and the channel column disappears again:
    // passing a cab is not enough.
    cab.occupied_vehicle = &other.vehicle;
    EXPECT_EQ(inspected.update(&cab).engine[1].text, "dfic:      1.50 | Fkrt:     0.00");
}

TEST(debug_engine_section, a_diesel_shows_its_engine_and_hydraulic_values_and_others_nothing)
{
    inspected_vehicle inspected;
    EXPECT_TRUE(inspected.update().engine.empty());
    auto &p = *inspected.physics;
    p.EngineType = engine_type::diesel_engine;
    // Engine speed is kept per second and shown per minute: 20 x 60 = 1200. The hydraulic part
    // prints 20.00 unconverted as hTCnI.
    p.EngineSpeed = 20.0;
    p.ConverterFill = 0.75;
    auto const &engine = inspected.update().engine;
    ASSERT_EQ(engine.size(), 2u);
    EXPECT_TRUE(engine[0].text.starts_with("param       value\n  rpm:   1200.00\nefill: "));
    EXPECT_EQ(std::count(engine[0].text.begin(), engine[0].text.end(), '\n'), 11);
    EXPECT_TRUE(engine[0].text.ends_with("\ngears:      0.00"));
    EXPECT_TRUE(engine[1].text.starts_with("hydro      value\nhTCnI:     20.00\n"));
    EXPECT_TRUE(contains(engine[1].text, "\nhTCfl:      0.75\n"));
    EXPECT_EQ(std::count(engine[1].text.begin(), engine[1].text.end(), '\n'), 9);
    p.EngineType = engine_type::diesel_electric;
    EXPECT_TRUE(inspected.update().engine.empty());
}
