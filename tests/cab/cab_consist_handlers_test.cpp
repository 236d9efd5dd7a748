// The driver, cab-change, coupling, distance-counter and debug-move commands through the bus and the command table.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "simulation/state_controller.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

// Each test puts vehicles on the fixture's track, seats the person in one of them with drive(),
// sends a command by name and reads the result back from the cab, the driver or the physics.
// Commands for the occupied vehicle need just the name and an action, while pointed ones travel as
// a packet that carries a location and the free-fly flag. The LastVehicle of a driver serves as a
// probe: a test clears it, and finding it set again shows that the consist was checked. Several
// cases run the refused variant first, because the accepted one changes the state that both look
// at.
constexpr int screw_coupled = coupling::mechanical | coupling::pneumatic | coupling::control;

class consist_handlers : public cab_test::cab_command_fixture {
protected:
    // Two locomotives, the first one's rear joined to the second one's front with the kinds.
    // driver: "front", "rear" or none, in cab 1; the driven vehicle's driver leaves the AI off.
    pair joined(std::string const &front, std::string const &rear, double offset, int kinds,
                std::string const &driver = "", bool rear_reversed = false) {
        auto *a = vehicle(front, "cabloco", offset, driver == "front" ? "1" : "nobody");
        // The rear vehicle stands one length of the front one behind it, so that the two ends
        // meet. With the front at 500 and a length of 20, for instance, the rear would go to 480.
        auto *b = vehicle(rear, "cabloco", offset - a->Physics->L, driver == "rear" ? "1" : "nobody", rear_reversed);
        a->Couple(b, kinds);
        // A vehicle whose driver is "nobody" may have no Driver object, hence the null check. With
        // the AI left on, it could work the controls while a test sends its own commands.
        for (auto *driven : {a, b}) {
            if (driven->Driver != nullptr) {
                driven->Driver->AIControlled = false;
            }
        }
        return {a, b};
    }

    command_packet pointed(std::string const &name, glm::dvec3 const &point) const {
        command_packet packet;
        packet.command = find_command_id(name);
        packet.free_fly = true;
        // The point comes in double precision, as EndPoints has it, and is narrowed to float for
        // the packet.
        packet.location = glm::vec3(point);
        return packet;
    }
};

TEST_F(consist_handlers, the_ai_driver_commands_switch_the_drivers_ai) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    drive(loco);
    send("aidriverenable");
    EXPECT_TRUE(loco->Driver->AIControlled);
    send("aidriverenable"); // already driving: off and on again
    EXPECT_TRUE(loco->Driver->AIControlled);
    // The release is tried while the AI is still on. After the press the flag would be false
    // anyway, and an acted-on release would go unnoticed.
    send("aidriverdisable", command_action::release);
    EXPECT_TRUE(loco->Driver->AIControlled);
    send("aidriverdisable");
    EXPECT_FALSE(loco->Driver->AIControlled);
}

TEST_F(consist_handlers, a_cab_change_past_the_last_cab_walks_through_a_gangway_into_the_neighbour) {
    auto [front, rear] = joined("front", "rear", 500.0, screw_coupled | coupling::gangway, "rear");
    auto &cab = drive(rear);

    send("cabchangeforward"); // cab 1 of the rear vehicle faces the front vehicle's rear end
    EXPECT_EQ(cab.occupied_vehicle, front);
    // Walking forward out of the rear vehicle leads in through the front vehicle's rear end, so
    // the person arrives in its rear cab, -1, and not in cab 1.
    EXPECT_EQ(front->Physics->OccupiedCab, -1);

    // without a gangway the cab stays at its end
    auto *alone = joined("other_front", "other_rear", 200.0, screw_coupled, "rear").rear;
    auto &other = drive(alone);
    send("cabchangeforward");
    EXPECT_EQ(other.occupied_vehicle, alone);
    EXPECT_EQ(alone->Physics->OccupiedCab, 1);
}

TEST_F(consist_handlers, pointed_uncoupling_breaks_the_coupling_at_the_end_found_and_checks_the_consist) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    // All three vehicles have the same length L, so the second one lands at 560 + L. That leaves a
    // gap of 60 to the loco at 500 and keeps the pair out of the loco's consist.
    auto [first, second] = joined("first", "second", 560.0 + 2.0 * loco->Physics->L, screw_coupled);
    auto &cab = drive(loco);
    // End point 1 is the rear end of the first vehicle, where joined() coupled it to the second
    // one's front. The couplers use the same numbers: 1 on the first vehicle, 0 on the second.
    glm::dvec3 const coupling_point = first->EndPoints[1];

    // a consist check walks the driver's consist again and so sets its last vehicle
    auto &driver = *loco->Driver;
    driver.LastVehicle = nullptr;
    send(pointed("nearestcarcouplingdisconnect", glm::dvec3(0.0, 0.0, 990.0))); // nothing there
    EXPECT_NE(first->Physics->Couplers[1].CouplingBits, 0);
    command_packet fixed = pointed("nearestcarcouplingdisconnect", coupling_point);
    fixed.free_fly = false;
    send(fixed); // outside free fly nothing is picked
    EXPECT_NE(first->Physics->Couplers[1].CouplingBits, 0);
    EXPECT_EQ(driver.LastVehicle, nullptr) << "no consist check";

    send(pointed("nearestcarcouplingdisconnect", coupling_point));
    EXPECT_EQ(first->Physics->Couplers[1].CouplingBits, 0);
    EXPECT_EQ(second->Physics->Couplers[0].CouplingBits, 0);
    // The consist checked is that of the person's driver, although the broken coupling belongs to
    // the other pair. The loco stands alone, so it is its own last vehicle.
    EXPECT_EQ(driver.LastVehicle, loco) << "the consist checked again";

    driver.LastVehicle = nullptr;
    send(pointed("nearestcarcouplingincrease", coupling_point));
    EXPECT_EQ(first->Physics->Couplers[1].CouplingBits, coupling::mechanical); // one kind per press
    EXPECT_EQ(driver.LastVehicle, loco) << "the consist checked again";
    EXPECT_EQ(cab.occupied_vehicle, loco);
}

TEST_F(consist_handlers, uncoupling_at_the_occupied_vehicle_needs_an_active_cab) {
    auto [front, rear] = joined("front", "rear", 500.0, screw_coupled, "rear");
    auto &cab = drive(rear);
    // The inactive cab has to come first: it leaves the coupling whole for the second pass,
    // whereas an active cab would already have broken it.
    for (int const active : {0, 1}) {
        SCOPED_TRACE(active);
        cab.active_cab = active;
        rear->Driver->LastVehicle = nullptr; // a consist check sets it again
        send("occupiedcarcouplingdisconnect", command_action::press);
        // The switch in the cab moves in both passes. An inactive cab holds back the uncoupling
        // and the consist check, not the movement of the control.
        EXPECT_TRUE(cab.coupling_disconnect_front);
        EXPECT_EQ(rear->Physics->Couplers[0].CouplingBits == 0, active == 1);
        EXPECT_EQ(rear->Driver->LastVehicle != nullptr, active == 1);
        send("occupiedcarcouplingdisconnect", command_action::release);
        EXPECT_FALSE(cab.coupling_disconnect_front);
    }
}

TEST_F(consist_handlers, the_distance_counter_restarts_at_zero) {
    auto &cab = drive(vehicle("loco", "cabloco", 500.0, "1"));
    // The switch is placed on a submodel of the cab model so that its desired value follows the
    // command and can be read below.
    cab_test::place_on(cab.distancecounter_sw, submodel(cab_model(), "button1"));
    cab.distance_counter = 123.f;
    send("distancecounteractivate", command_action::press);
    EXPECT_FLOAT_EQ(cab.distance_counter, 0.f);
    EXPECT_FLOAT_EQ(cab.distancecounter_sw.GetDesiredValue(), 1.f);
    send("distancecounteractivate", command_action::release);
    EXPECT_FLOAT_EQ(cab.distancecounter_sw.GetDesiredValue(), 0.f);
}

TEST_F(consist_handlers, boosts_and_moves_act_only_in_debug_mode) {
    auto [front, rear] = joined("front", "rear", 500.0, screw_coupled, "front", true);
    drive(front);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        bool debug;
        double param;
        double front_gain; // the reversed rear vehicle gains the opposite
    };
    // Outside debug mode nothing moves. In debug mode a parameter of 0 gives the default gain of
    // 2.78, 1.5 is taken as it is, and a NaN adds nothing instead of spoiling the velocity.
    for (auto const &r : std::vector<row>{{false, 0.0, 0.0}, {true, 0.0, 2.78}, {true, 1.5, 1.5}, {true, nan, 0.0}}) {
        SCOPED_TRACE(std::to_string(r.debug) + " " + std::to_string(r.param));
        debug_mode = r.debug;
        // Both velocities go back to zero for each row, because the boost adds to them and the
        // checks compare the sum.
        front->Physics->Velocity = 0.0;
        rear->Physics->Velocity = 0.0;
        send("vehicleboost", command_action::press, r.param);
        EXPECT_DOUBLE_EQ(front->Physics->Velocity, r.front_gain);
        // For a zero gain this compares with -0.0, which counts as equal to 0.0.
        EXPECT_DOUBLE_EQ(rear->Physics->Velocity, -r.front_gain);
    }

    for (bool const debug : {false, true}) {
        debug_mode = debug;
        double const before = front->Position.z;
        send("vehiclemoveforwards", command_action::repeat);
        // The absolute value leaves open which way along z the vehicle faces. The tolerance of 0.5
        // is wide enough for placement on the track, yet far below the 100 of a real move.
        EXPECT_NEAR(std::abs(front->Position.z - before), debug ? 100.0 : 0.0, 0.5) << debug;
    }
}

} // namespace
