// The cab's state for screens: the golden key order, the numbered groups and the values with a rule of their own.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "driver/auto_driver.h"
#include "physics/brake_est.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"
#include "scripting/python_value_set.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"
#include "screen_state_support.h"

namespace {

using cab_test::golden_keys;
using cab_test::golden_names_of;
using cab_test::names_of;
using cab_test::value_of;

// Exports the state of cabs in small hand-built trains and checks both which keys come out and
// what they hold. exported() refreshes the instruments before the export, and expect_keys()
// compares the names with the golden list, one value kind at a time. Tests that need a value to
// reach the export exactly as written call ExportState directly instead. A new set is used for
// each export, since entries are appended to lists and a reused set could hold a name twice.
class screen_state : public cab_test::cab_fixture {
protected:
    // The fixture unit with a second compressor in the control car.
    unit compressor_unit(std::string const &driver = "1") {
        auto const cars = two_car_unit("head", "motor", driver);
        cars.head->Physics->CompressorSpeed = 0.02;
        return cars;
    }

    static python_value_set exported(TDriverCab &cab) {
        // The instruments come first, so the export sees their current readings. ExportState
        // returns the address of the set it was given, or null when the cab has no controlled
        // vehicle.
        cab.UpdateInstruments(0.0);
        python_value_set values;
        EXPECT_EQ(cab.ExportState(values), &values);
        return values;
    }

    static void expect_keys(python_value_set const &values, std::vector<std::pair<char, std::string>> const &keys) {
        // Order is checked within a kind and not between kinds, because each kind has a list of
        // its own in the set. An inserted, dropped or moved key therefore fails for its kind
        // alone.
        for (char const kind : {'f', 'i', 'b', 't'}) {
            EXPECT_EQ(names_of(values, kind), golden_names_of(keys, kind)) << "kind " << kind;
        }
        EXPECT_TRUE(values.point_lists.empty());
    }
};

TEST_F(screen_state, fixture_unit_gives_the_golden_key_list_in_order) {
    auto const cars = compressor_unit();
    auto cab = person_cab(cars.head);
    auto const keys = golden_keys();
    // golden_keys() gives an empty list when its file cannot be opened; the count stops the test
    // here instead of letting it report every exported name as unexpected.
    ASSERT_EQ(keys.size(), 712u);
    expect_keys(exported(*cab), keys);
}

TEST_F(screen_state, without_a_driver_the_driver_keys_are_left_out_and_the_world_follows) {
    auto const cars = compressor_unit("nobody");
    auto cab = person_cab(cars.head);
    auto keys = golden_keys();
    // Takes out 20 names, which leaves 712 - 20 = 692, so a misspelt name here shows in the count.
    // The remaining keys keep their order, and the comparison below still proves the order without
    // a driver.
    std::erase_if(keys, [](auto const &key) {
        static std::vector<std::string> const driver_keys{
            "velocity_desired", "velroad", "vellimitlast", "velsignallast", "velsignalnext", "velnext",
            "actualproximitydist", "trainnumber", "traincategory", "trainname", "train_brakingmassratio",
            "train_enginetype", "train_engineload", "train_stationfrom", "train_stationto", "train_stationindex",
            "train_stationcount", "train_stationstart", "train_atpassengerstop", "train_length"};
        return std::find(driver_keys.begin(), driver_keys.end(), key.second) != driver_keys.end();
    });
    ASSERT_EQ(keys.size(), 692u);
    auto const values = exported(*cab);
    expect_keys(values, keys);
    EXPECT_EQ(value_of(values.ints, "radio_channel"), 1);
}

TEST_F(screen_state, driver_keys_show_the_drivers_speed_state) {
    auto const cars = compressor_unit();
    auto cab = person_cab(cars.head);
    auto &driver = *cars.head->Driver;
    driver.wanted_velocity = 40.0;
    driver.next_velocity = 20.0;
    driver.next_velocity_distance = 350.0;
    driver.signal_velocity = 60.0;
    // Two velocities are stored but a single key is exported: with 30 and -1 here, velsignallast
    // reads 30.
    driver.last_signal_velocities = {30.0, -1.0};
    driver.last_traced_limit = 80.0;
    driver.consist_length = 120.0;
    driver.Flags |= driver_flag::departure_pending;
    auto const values = exported(*cab);
    for (auto const &[key, expected] : std::vector<std::pair<char const *, double>>{
             {"velocity_desired", 40.0}, {"velnext", 20.0}, {"actualproximitydist", 350.0}, {"velsignalnext", 60.0},
             {"velsignallast", 30.0}, {"vellimitlast", 80.0}, {"train_length", 120.0}}) {
        // The -99 stands in for an absent key, so a missing name fails the comparison instead of
        // dereferencing an empty optional. Both sides are narrowed to float because the macro
        // compares floats.
        EXPECT_FLOAT_EQ(static_cast<float>(value_of(values.floats, key).value_or(-99.0)), static_cast<float>(expected)) << key;
    }
    EXPECT_EQ(value_of(values.bools, "train_atpassengerstop"), true);
}

TEST_F(screen_state, numbered_groups_follow_the_train) {
    auto const cars = compressor_unit();
    auto *loco = vehicle("loco", "cabloco", 500.0 - 2 * cars.head->Physics->L);
    cars.motor->Couple(loco, coupling::mechanical | coupling::pneumatic | coupling::control);
    auto &inverters = cars.motor->Physics->Inverters;
    inverters.resize(3);
    // Inverters count from 0 here and from 1 in the keys: cutting out element 1 clears
    // eimp_c1_inv2_allow, and the working element 2 sets eimp_c1_inv3_act. Element 0 stays as
    // constructed and is still allowed.
    inverters[1].CutOut = true;
    inverters[2].Working = true;
    cars.motor->Physics->SpringBrakeShutOff = true;
    auto cab = person_cab(cars.head);
    auto const values = exported(*cab);

    EXPECT_EQ(value_of(values.ints, "compressors_no"), 3);
    auto const ints = names_of(values, 'i');
    auto const bools = names_of(values, 'b');
    auto const floats = names_of(values, 'f');
    auto const texts = names_of(values, 't');
    using cab_test::numbered_count;
    // Three compressors with an allow and a work flag each give six names.
    EXPECT_EQ(numbered_count(bools, "compressors_", "_allow") + numbered_count(bools, "compressors_", "_work"), 6u);
    EXPECT_EQ(numbered_count(ints, "compressors_", "_car_no"), 3u);
    // the control car, the motor car and the locomotive, by their places in the walk
    EXPECT_EQ(value_of(values.ints, "compressors_1_car_no"), 1);
    EXPECT_EQ(value_of(values.ints, "compressors_3_car_no"), 3);
    EXPECT_EQ(value_of(values.ints, "car_no"), 3);
    EXPECT_EQ(value_of(values.ints, "power_no"), 2);
    EXPECT_EQ(value_of(values.texts, "car_name2"), "motor");
    // A slot past the end of the train is exported with an empty text; were the key absent, the
    // optional would be empty and would not equal "".
    EXPECT_EQ(value_of(values.texts, "car_name4"), "");
    EXPECT_EQ(value_of(values.bools, "brakes_2_spring_shutoff"), true);
    EXPECT_EQ(value_of(values.bools, "brakes_1_spring_shutoff"), false);

    // These groups have a fixed size whatever the train: with three vehicles there are still 8 or
    // 20 entries. An empty suffix counts only names that end in the number, so a longer name
    // starting with doors_ and a number is left out.
    EXPECT_EQ(numbered_count(floats, "eimp_c", "_fr"), 8u);
    EXPECT_EQ(numbered_count(floats, "diesel_param_", "_enrot"), 8u);
    EXPECT_EQ(numbered_count(floats, "eimp_pn", "_bc"), 20u);
    EXPECT_EQ(numbered_count(bools, "doors_", ""), 20u);
    EXPECT_EQ(numbered_count(texts, "code_", ""), 20u);

    // only the motor car has more than one inverter: it is vehicle 1 of the inverter groups
    EXPECT_EQ(value_of(values.ints, "eimp_c1_invno"), 3);
    EXPECT_EQ(numbered_count(ints, "eimp_c", "_invno"), 1u);
    // Three inverters with three flags each make nine names, all under vehicle 1 although the
    // motor car is second in the train.
    EXPECT_EQ(numbered_count(bools, "eimp_c1_inv", "_act") + numbered_count(bools, "eimp_c1_inv", "_error") +
                  numbered_count(bools, "eimp_c1_inv", "_allow"),
              9u);
    EXPECT_EQ(value_of(values.bools, "eimp_c1_inv2_allow"), false);
    EXPECT_EQ(value_of(values.bools, "eimp_c1_inv1_allow"), true);
    EXPECT_EQ(value_of(values.bools, "eimp_c1_inv3_act"), true);
}

TEST_F(screen_state, main_breaker_start_up_and_readiness) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.MainInitTime = 2.0;
    struct row {
        double timer;
        int failure;
        float supply;
        bool init;
        bool ready;
    };
    // Start-up shows only while the timer is strictly between 0 and MainInitTime: 1.0 does, 0.0,
    // 2.0 and -0.5 do not. Ready needs a timer not above zero, no failure and a supply voltage, so
    // at 2.0 both are false. The last two rows each take away one of the other conditions.
    for (auto const &r : {row{0.0, 0, 3000.f, false, true}, row{1.0, 0, 3000.f, true, false},
                          row{2.0, 0, 3000.f, false, false}, row{-0.5, 0, 3000.f, false, true},
                          row{0.0, 1, 3000.f, false, false}, row{0.0, 0, 0.f, false, false}}) {
        mover.MainInitTimer = r.timer;
        mover.FailureFlags = r.failure;
        python_value_set values;
        // Written just before a direct ExportState call; no instrument update runs in between that
        // could replace it.
        cab->line_voltage = r.supply;
        ASSERT_NE(cab->ExportState(values), nullptr);
        EXPECT_EQ(value_of(values.bools, "main_init"), r.init) << r.timer;
        EXPECT_EQ(value_of(values.bools, "main_ready"), r.ready) << r.timer << " " << r.failure << " " << r.supply;
    }
}

TEST_F(screen_state, train_lights_are_the_outer_ends_seen_from_the_occupied_cab) {
    auto const cars = two_car_unit();
    // Element 0 is the vehicle's front and element 1 its rear. All four values differ, so the
    // inner ends, 0x01 and 0x04, cannot pass for the outer ends of the train, 0x15 and 0x22.
    cars.head->Physics->EndLights = {0x15, 0x01};
    cars.motor->Physics->EndLights = {0x04, 0x22};
    auto cab = person_cab(cars.head);
    python_value_set front;
    cab->ExportState(front);
    EXPECT_EQ(value_of(front.ints, "lights_train_front"), 0x15);
    EXPECT_EQ(value_of(front.ints, "lights_train_rear"), 0x22);
    EXPECT_EQ(value_of(front.ints, "lights_front"), 0x15);
    EXPECT_EQ(value_of(front.ints, "lights_rear"), 0x01);

    // From the rear cab both pairs turn round: the train's front is now the motor car's 0x22, and
    // the vehicle's own front is its element 1, 0x01.
    cars.head->Physics->OccupiedCab = -1;
    python_value_set rear;
    cab->ExportState(rear);
    EXPECT_EQ(value_of(rear.ints, "lights_train_front"), 0x22);
    EXPECT_EQ(value_of(rear.ints, "lights_train_rear"), 0x15);
    EXPECT_EQ(value_of(rear.ints, "lights_front"), 0x01);

    // With a single vehicle both outer ends are its own.
    auto *alone = vehicle("alone", "cabloco", 200.0, "1");
    alone->Physics->EndLights = {0x10, 0x20};
    auto own = person_cab(alone);
    python_value_set values;
    own->ExportState(values);
    EXPECT_EQ(value_of(values.ints, "lights_train_front"), 0x10);
    EXPECT_EQ(value_of(values.ints, "lights_train_rear"), 0x20);
}

TEST_F(screen_state, thresholds_and_absolute_values) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    struct row {
        double direct;  // bar in the independent brake's cylinder path
        double lever;   // the cab's independent-brake lever
        float universal5;
        bool dir_brake;
        bool universal;
    };
    // Either source is enough for dir_brake: the limit on pressure lies between 0.19 and 0.21 bar,
    // and the third row gets there by the lever alone. universal5 is exclusive at one half: 0.5 is
    // off, 0.51 is on.
    for (auto const &r : {row{0.21, 0.0, 0.5f, true, false}, row{0.19, 0.0, 0.51f, false, true},
                          row{0.19, 0.02, 0.0f, true, false}}) {
        mover.LocalBrakePressure = r.direct;
        mover.IndependentBrakePos = r.lever;
        cab->universal[5].PutValue(r.universal5);
        python_value_set values;
        cab->ExportState(values);
        EXPECT_EQ(value_of(values.bools, "dir_brake"), r.dir_brake) << r.direct << " " << r.lever;
        EXPECT_EQ(value_of(values.bools, "universal5"), r.universal) << r.universal5;
    }

    mover.PantographPressure = -0.3;
    mover.MotorCurrent = -450.0;
    python_value_set values;
    cab->ExportState(values);
    EXPECT_DOUBLE_EQ(*value_of(values.floats, "pantpress"), 0.3);
    EXPECT_DOUBLE_EQ(*value_of(values.floats, "im"), 450.0);
}

TEST_F(screen_state, indirect_brake_only_for_the_two_valves_with_an_impulse_chamber_of_their_own) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto &mover = *loco->Physics;
    auto cab = person_cab(loco);
    // Fits the valve with its chamber already at the pressure and exports into a new set, so each
    // call is judged on valve type and pressure alone.
    auto const indirect = [&](std::shared_ptr<TESt4R> const &valve, double chamber) {
        valve->ImpulseChamber->SetPressure(chamber);
        mover.Brake = valve;
        python_value_set values;
        cab->ExportState(values);
        return *value_of(values.bools, "indir_brake");
    };
    // The argument is a typed null pointer that only carries the valve's type to the generic
    // lambda and is never dereferenced.
    auto const make = [](auto *tag) {
        using valve = std::remove_pointer_t<decltype(tag)>;
        return std::make_shared<valve>(3.8, 0.2, 0.1, 1.2, 4, 7, 0, 4, 2);
    };
    EXPECT_TRUE(indirect(make(static_cast<TLSt *>(nullptr)), 0.3));
    EXPECT_FALSE(indirect(make(static_cast<TLSt *>(nullptr)), 0.1));
    EXPECT_TRUE(indirect(make(static_cast<TEStED *>(nullptr)), 0.3));
    // an EP valve derives from the locomotive valve but is not one of the two
    EXPECT_FALSE(indirect(make(static_cast<TEStEP2 *>(nullptr)), 0.3));
    // The common base fails at the same 0.3 that passes for the two valves, so the exact type
    // decides and not the pressure alone.
    EXPECT_FALSE(indirect(make(static_cast<TESt4R *>(nullptr)), 0.3));
    // Without a brake valve the key is still exported, as false.
    mover.Brake.reset();
    python_value_set values;
    cab->ExportState(values);
    EXPECT_EQ(value_of(values.bools, "indir_brake"), false);
}

TEST_F(screen_state, no_controlled_vehicle_gives_no_set) {
    TDriverCab cab;
    // The parameter string becomes one text entry. Its survival, with the other lists still empty,
    // shows that a refused export adds nothing.
    python_value_set values("screen=1");
    EXPECT_EQ(cab.ExportState(values), nullptr);
    EXPECT_TRUE(values.floats.empty());
    EXPECT_TRUE(values.ints.empty());
    EXPECT_TRUE(values.bools.empty());
    EXPECT_EQ(values.texts.size(), 1u); // the screen's own parameter only
}

} // namespace
