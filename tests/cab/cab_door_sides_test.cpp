// The cab's left and right doors from either cab, with the car's direction flag either way and beside a
// turned neighbour: the command, the lamps, the switches a cab starts with, the screen values and the
// desk's door pairs all name the same side of the train.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "cab/cab_hardware_state.h"
#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "physics/vehicle_physics.h"
#include "scripting/python_value_set.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"
#include "screen_state_support.h"

namespace {

// Both cabs of the unit's control car with the door permit switches, the side switches and the four door lamps.
std::string door_cab(int number) {
    std::string const n = std::to_string(number);
    double const z = number == 1 ? 7.0 : -7.0;
    return "cab" + n + "definition: -0.6 1.2 " + std::to_string(z + 0.4) + " 0.6 3.2 " + std::to_string(z - 0.8)
         + "\ndriver" + n + "pos: 0 2.0 " + std::to_string(z) + "\ncab" + n + "model: cab.t3d\n"
         + "doorleftpermit_sw: door_left_permit_sw rot 1 0 0\n"
           "doorrightpermit_sw: door_right_permit_sw rot 1 0 0\n"
           "door_left_sw: switch1 rot 1 0 0\n"
           "door_right_sw: switch2 rot 1 0 0\n"
           "i-doorpermit_left: lamp1\n"
           "i-doorpermit_right: lamp2\n"
           "i-door_left: lamp3\n"
           "i-door_right: highcurrent\n";
}

struct placing_case {
    char const *name;
    char const *driver;     // "1" the front cab, "2" the rear one (the mover's -1)
    bool neighbour_turned;  // the car coupled behind the cab faces the other way
    bool direction_flipped; // the driven car's direction flag in its consist turned over
    int left;               // the driven car's door record on the driver's left
    int neighbour_left;     // the neighbour's
};

std::ostream &operator<<(std::ostream &out, placing_case const &c) { return out << c.name; }

enum class door_work { permit, open, close };

struct command_case {
    char const *name;
    command_id command;
    bool left;
    door_work work;
};

class door_sides : public cab_test::cab_fixture, public ::testing::WithParamInterface<placing_case> {
protected:
    door_sides() {
        write_type("door_car", door_cab(1) + door_cab(2), "cabhead");
        auto const &c = GetParam();
        cars = coupled_behind_cab("door_car", c.driver, c.neighbour_turned);
        if (c.direction_flipped) {
            cars.front->SetDirection(cars.front->Direction == 1 ? 0 : 1);
        }
        for (auto *car : {cars.front, cars.rear}) {
            car->Physics->DoorLockOn = false;
            car->Physics->Battery = true;
            car->Physics->BatteryCircuitOn = true;
        }
    }

    // A cab entered now: its definition read, its switches put where the vehicle stands.
    std::unique_ptr<TDriverCab> entered() {
        auto cab = person_cab(cars.front);
        EXPECT_TRUE(cab->LoadCabDefinition(cars.front->Physics->OccupiedCab, "door_car.mmd"));
        return cab;
    }

    // The door mechanics of both cars, long enough to open or shut a door fully.
    void move_doors() {
        for (int step = 0; step < 30; ++step) {
            cars.front->Physics->StepDoors(0.1);
            cars.rear->Physics->StepDoors(0.1);
        }
    }

    void open_every_door() {
        for (auto *car : {cars.front, cars.rear}) {
            for (auto &door : car->Physics->Doors) {
                door.RemoteOpen = true;
            }
        }
        move_doors();
    }

    pair cars{};
};

// The lamp of the cab end bound to the flag.
bool bound_lamp(TDriverCab const &cab, bool const &flag) {
    for (auto const &button : cab.ends[static_cast<std::size_t>(cab.active_cab)].buttons) {
        if (button.Source == &flag) {
            return button.GetValue();
        }
    }
    ADD_FAILURE() << "no lamp bound to the flag";
    return false;
}

bool exported(TDriverCab const &cab, std::string const &key) {
    python_value_set values;
    cab.ExportState(values);
    auto const value = cab_test::value_of(values.bools, key);
    EXPECT_TRUE(value.has_value()) << key;
    return value.value_or(false);
}

cab_hardware_state desk_of(TDriverCab const &cab) {
    cab_hardware_state desk;
    cab.GetHardwareState(desk);
    return desk;
}

// What the cab shows of the driver's left and right side.
struct shown {
    bool left;
    bool right;
};

void expect_permits(TDriverCab const &cab, TDriverCab const &entered_later, shown s) {
    EXPECT_EQ(cab.door_permit_left, s.left);
    EXPECT_EQ(cab.door_permit_right, s.right);
    EXPECT_EQ(bound_lamp(cab, cab.door_permit_left), s.left);
    EXPECT_EQ(bound_lamp(cab, cab.door_permit_right), s.right);
    EXPECT_EQ(cab.doorleftpermit_sw.OnState, s.left);
    EXPECT_EQ(cab.doorrightpermit_sw.OnState, s.right);
    EXPECT_EQ(exported(cab, "door_permit_left"), s.left);
    EXPECT_EQ(exported(cab, "door_permit_right"), s.right);
    auto const desk = desk_of(cab);
    EXPECT_EQ(desk.door_1_permit, s.left ? 1 : 0);
    EXPECT_EQ(desk.door_2_permit, s.right ? 1 : 0);
    EXPECT_FLOAT_EQ(entered_later.doorleftpermit_sw.GetValue(), s.left ? 1.f : 0.f);
    EXPECT_FLOAT_EQ(entered_later.doorrightpermit_sw.GetValue(), s.right ? 1.f : 0.f);
}

// The doors open on each side, of the driven car and of its neighbour (screen rows 1 and 2).
void expect_open_doors(TDriverCab const &cab, TDriverCab const &entered_later, shown s) {
    EXPECT_EQ(cab.i_door_left.GetValue(), s.left);
    EXPECT_EQ(cab.i_door_right.GetValue(), s.right);
    for (char const *n : {"1", "2"}) {
        EXPECT_EQ(exported(cab, std::string("doors_l_") + n), s.left) << "car " << n;
        EXPECT_EQ(exported(cab, std::string("doors_r_") + n), s.right) << "car " << n;
    }
    auto const desk = desk_of(cab);
    EXPECT_EQ(desk.door_1_open, s.left ? 1 : 0);
    EXPECT_EQ(desk.door_2_open, s.right ? 1 : 0);
    // a side switch starts up while its doors are not open
    EXPECT_FLOAT_EQ(entered_later.door_left_sw.GetValue(), s.left ? 0.f : 1.f);
    EXPECT_FLOAT_EQ(entered_later.door_right_sw.GetValue(), s.right ? 0.f : 1.f);
}

TEST_P(door_sides, every_reading_shows_the_side_the_command_worked) {
    auto const &c = GetParam();
    command_case const commands[] = {
        {"doorpermitleft", commands::doorpermitleft, true, door_work::permit},
        {"doorpermitright", commands::doorpermitright, false, door_work::permit},
        {"dooropenleft", commands::dooropenleft, true, door_work::open},
        {"dooropenright", commands::dooropenright, false, door_work::open},
        {"doortoggleleft", commands::doortoggleleft, true, door_work::open},
        {"doortoggleright", commands::doortoggleright, false, door_work::open},
        {"doorcloseleft", commands::doorcloseleft, true, door_work::close},
        {"doorcloseright", commands::doorcloseright, false, door_work::close},
        {"doortoggleleft, doors open", commands::doortoggleleft, true, door_work::close},
    };
    auto &own = cars.front->Physics->Doors;
    auto &neighbour = cars.rear->Physics->Doors;
    for (auto const &k : commands) {
        SCOPED_TRACE(k.name);
        own = {};
        neighbour = {};
        bool const open_before = k.work == door_work::close;
        if (open_before) {
            open_every_door();
        }
        auto cab = entered();
        ASSERT_EQ(cab->active_cab, c.driver[0] == '1' ? 1 : 2);
        // the side switches where the open and close commands leave them
        cab->door_left_sw.PutValue(open_before ? 1.f : 0.f);
        cab->door_right_sw.PutValue(open_before ? 1.f : 0.f);

        cab_test::click(*cab, k.command);
        move_doors();
        cab->Update(0.02);
        auto const later = entered();

        int const worked = k.left ? c.left : 1 - c.left;
        int const neighbour_worked = k.left ? c.neighbour_left : 1 - c.neighbour_left;
        if (k.work == door_work::permit) {
            EXPECT_TRUE(own[worked].Permit && neighbour[neighbour_worked].Permit);
            EXPECT_FALSE(own[1 - worked].Permit || neighbour[1 - neighbour_worked].Permit);
            expect_permits(*cab, *later, {k.left, !k.left});
            continue;
        }
        bool const opened = k.work == door_work::open;
        EXPECT_EQ(own[worked].IsOpen, opened);
        EXPECT_EQ(own[1 - worked].IsOpen, !opened);
        EXPECT_EQ(neighbour[neighbour_worked].IsOpen, opened);
        EXPECT_EQ(neighbour[1 - neighbour_worked].IsOpen, !opened);
        expect_open_doors(*cab, *later, {k.left == opened, k.left != opened});
    }
}

INSTANTIATE_TEST_SUITE_P(
    placings, door_sides,
    ::testing::Values(placing_case{"cab_1", "1", false, false, 1, 1},
                      placing_case{"cab_minus_1", "2", false, false, 0, 0},
                      placing_case{"cab_1_before_a_turned_car", "1", true, false, 1, 0},
                      placing_case{"cab_minus_1_before_a_turned_car", "2", true, false, 0, 1},
                      placing_case{"cab_1_of_a_car_turned_in_its_consist", "1", false, true, 1, 1},
                      placing_case{"cab_minus_1_of_a_car_turned_in_its_consist", "2", true, true, 0, 1}),
    [](::testing::TestParamInfo<placing_case> const &info) { return std::string(info.param.name); });

} // namespace
