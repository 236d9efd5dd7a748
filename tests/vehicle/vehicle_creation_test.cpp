// Vehicle creation from a scenery entry: drivers, vehicle settings, parts, lights, axle distance, placement and failures.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "scene/track.h"
#include "vehicle_support.h"

namespace {

using vehicle_test::vehicle_fixture;

// Creates vehicles on a line of two pieces, a of 100 m followed by b of 200 m, and checks the
// state that initialisation leaves in the vehicle, its physics and its driver. Most tests take a
// named but otherwise empty vehicle from created(), pass it to the init helper, which returns the
// vehicle's length or 0 on failure, and compare fields or log lines. Several run a table of rows,
// with a new vehicle for each row. A vehicle that was placed must be removed from its track before
// its unique_ptr goes out of scope, because the track refers to it by raw pointer.
class creation_test : public vehicle_fixture {
protected:
    void SetUp() override { lay_line({"a:100", "b:200"}); }

    // The name is set here because the init helper takes none.
    static std::unique_ptr<TDynamicObject> created(std::string const &name)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        return vehicle;
    }
};

TEST_F(creation_test, driver_kinds_give_the_driver_and_the_cab)
{
    struct row {
        char const *kind;
        bool driver;
        bool driving;
        int cab;
    };
    // Cab 1 is the front one, -1 the rear one and 0 means that no cab is occupied. The kind "p"
    // gives a driver who is aboard without driving, so the cab stays 0; an unknown kind such as
    // "x" is treated like "nobody".
    std::vector<row> const rows{{"headdriver", true, true, 1}, {"reardriver", true, true, -1},
                                {"passenger", false, false, 0}, {"nobody", false, false, 0},
                                {"p", true, false, 0},          {"x", false, false, 0}};
    for (auto const &r : rows) {
        auto vehicle = created(r.kind);
        ASSERT_EQ(init(*vehicle, "fx", "b", 100.0, r.kind), 16.0) << r.kind;
        ASSERT_EQ(vehicle->Driver != nullptr, r.driver) << r.kind;
        if (r.driver) {
            EXPECT_EQ(vehicle->Driver->is_driving(), r.driving) << r.kind;
            EXPECT_EQ(vehicle->Driver->Vehicle, vehicle.get()) << r.kind;
        }
        EXPECT_EQ(vehicle->Physics->OccupiedCab, r.cab) << r.kind;
        vehicle->Track->RemoveVehicle(vehicle.get());
    }
}

TEST_F(creation_test, a_driving_driver_takes_over_only_outside_a_trainset)
{
    // 36 km/h either way round: the timetable command starts the orders at 36 km/h; the take-over
    // turns a reversed vehicle to face its driver's cab
    for (bool reversed : {false, true}) {
        log.clear();
        auto vehicle = created("loco");
        init(*vehicle, "fx", "b", reversed ? -1.0 : 100.0, "headdriver", 36.0, "", reversed);
        ASSERT_NE(vehicle->Driver, nullptr);
        // the take-over checked the consist: the vehicle is counted and controlled by its driver
        EXPECT_EQ(vehicle->Driver->vehicle_count, 1) << reversed;
        EXPECT_EQ(vehicle->ControllingDriver, vehicle->Driver.get()) << reversed;
        // A reversed vehicle without a driver keeps Direction 0, as the placement test below
        // shows; here the take-over has turned it to 1.
        EXPECT_EQ(vehicle->Direction, 1) << reversed;
        EXPECT_EQ(log.count_starting("New timetable for "), 1u) << reversed;
        EXPECT_EQ(vehicle->Driver->initial_velocity, 36.0) << reversed;
        vehicle->Track->RemoveVehicle(vehicle.get());
    }
    // With a trainset name given, the driver is created but does not take over: no vehicle is
    // counted, no controlling driver is set and no command is handled. The log is cleared first,
    // so the messages of the loop above do not count.
    log.clear();
    auto in_trainset = created("loco");
    init(*in_trainset, "fx", "b", 100.0, "headdriver", 36.0, "train1");
    ASSERT_NE(in_trainset->Driver, nullptr);
    EXPECT_EQ(in_trainset->Driver->vehicle_count, 0);
    EXPECT_EQ(in_trainset->ControllingDriver, nullptr);
    EXPECT_EQ(log.count_starting("HandleCommand: "), 0u);
    in_trainset->Track->RemoveVehicle(in_trainset.get());
}

TEST_F(creation_test, vehicle_settings_codes)
{
    struct row {
        char const *settings;
        char const *logged; // "" when nothing is logged
        int delay;          // -1: not checked
        float max_load;
        double wheel_flat;
    };
    // The fx type starts with a maximum load of 40, which L25 replaces by 25. A wheel flat of 10
    // is applied with P100 and left out with P0, and a bare "W" changes nothing.
    std::vector<row> const rows{
        {"BR", "Wpis hamulca: BR", 4, 40.f, 0.0},
        {"BG", "Wpis hamulca: BG", 1, 40.f, 0.0},
        // the second code is no brake code, so it sets no delay
        {"BR.G", "Wpis hamulca: BR", 4, 40.f, 0.0},
        {"L25", "", -1, 25.f, 0.0},
        {"WF10P100", "", -1, 40.f, 10.0},
        {"WF10P0", "", -1, 40.f, 0.0},
        {"W", "", -1, 40.f, 0.0},
    };
    for (auto const &r : rows) {
        log.clear();
        auto vehicle = created("coach");
        init(*vehicle, "fx", "b", 100.0, "nobody", 0.0, "", false, r.settings);
        // Counts lines by their common prefix, so "BR.G" must log once although it holds two
        // codes.
        EXPECT_EQ(log.count_starting("Wpis hamulca: "), std::string(r.logged).empty() ? 0u : 1u) << r.settings;
        if (!std::string(r.logged).empty()) {
            EXPECT_EQ(log.count(r.logged), 1u) << r.settings;
        }
        if (r.delay >= 0) {
            EXPECT_EQ(vehicle->Physics->BrakeDelayMode, r.delay) << r.settings;
        }
        EXPECT_EQ(vehicle->Physics->MaxLoad, r.max_load) << r.settings;
        EXPECT_EQ(vehicle->Physics->WheelFlat, r.wheel_flat) << r.settings;
        vehicle->Track->RemoveVehicle(vehicle.get());
    }
    // sizes beyond the double range saturate; their sum stays a number
    auto huge = created("huge");
    // 1e400 lies above the largest double, about 1.8e308, and would become infinity if it were
    // converted plainly. Giving WF twice also covers the addition: two values near the limit would
    // overflow when summed. isfinite rejects both infinity and NaN.
    init(*huge, "fx", "b", 100.0, "nobody", 0.0, "", false, "WF1e400.WF1e400.L1e400");
    EXPECT_TRUE(std::isfinite(huge->Physics->WheelFlat));
    EXPECT_TRUE(std::isfinite(huge->Physics->MaxLoad));
    huge->Track->RemoveVehicle(huge.get());
}

TEST_F(creation_test, brake_load_setting_codes)
{
    auto plain = created("plain");
    init(*plain, "fx", "b", 100.0);
    // The starting value comes from a twin without settings, so the 3 further down is shown to
    // result from the "BF" code.
    int const start = plain->Physics->LoadFlag;
    plain->Track->RemoveVehicle(plain.get());
    auto raised = created("raised");
    init(*raised, "fx", "b", 100.0, "nobody", 0.0, "", false, "BF");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(raised->Physics->LoadFlag, 3); // two steps up from the empty setting
    raised->Track->RemoveVehicle(raised.get());
}

TEST_F(creation_test, parts_bound_by_name_give_the_lights_buffers_and_bogies)
{
    auto vehicle = created("coach");
    init(*vehicle, "fx", "b", 100.0);
    ASSERT_NE(vehicle->Model, nullptr);
    // end 1: "headlamp11_on" 4, "endsignals1_on" 2 | 32; "headlamp12_off" alone shows nothing;
    // end 2: "endsignal22_off" alone is a two-state part with parts: 32
    EXPECT_EQ(vehicle->LightsAvailable[0], 4 | 2 | 32);
    EXPECT_EQ(vehicle->LightsAvailable[1], 32);
    EXPECT_NE(vehicle->CouplerVisuals[0].SubmodelOn, nullptr);
    EXPECT_EQ(vehicle->CouplerVisuals[0].SubmodelOn->visible, 0); // all parts reset to off
    EXPECT_EQ(vehicle->CouplerVisuals[0].SubmodelOff->visible, 1);

    // A missing part and a part without the animated flag both give false, so the checks below
    // cannot dereference null.
    auto const flagged = [](TSubModel const *submodel) {
        return submodel != nullptr && (submodel->flags & submodel_flags::animated) != 0;
    };
    EXPECT_TRUE(flagged(vehicle->Buffers[0]));
    // A buffer the model lacks leaves its slot null, and the others keep their own index: the one
    // in slot 3 does not move up.
    EXPECT_EQ(vehicle->Buffers[1], nullptr);
    EXPECT_TRUE(flagged(vehicle->Buffers[3]));
    // no "bogie1"/"bogie2": the older names
    ASSERT_TRUE(flagged(vehicle->Bogies[0]));
    EXPECT_EQ(vehicle->Bogies[0]->name, "boogie01");
    EXPECT_TRUE(flagged(vehicle->Bogies[1]));
    vehicle->Track->RemoveVehicle(vehicle.get());
}

TEST_F(creation_test, axle_distance_is_clamped_inside_the_length)
{
    auto coach = created("coach");
    init(*coach, "fx", "b", 100.0);
    // For a length of 16 the bounds are 0.2 and 15.8, so 10 passes unchanged.
    EXPECT_EQ(coach->AxleDistance, 10.f); // max(Ad 2.6, Bd 10) inside 0.2 .. L - 0.2
    coach->Track->RemoveVehicle(coach.get());
    auto trolley = created("trolley");
    EXPECT_EQ(init(*trolley, "short", "b", 50.0), 0.3);
    // With a length of 0.3 the upper bound would be 0.3 - 0.2 = 0.1, below the lower bound of 0.2.
    // std::clamp has undefined behaviour for crossed bounds, so the upper one must not fall below
    // 0.2.
    EXPECT_EQ(trolley->AxleDistance, 0.2f); // the bounds would cross: the upper one is 0.2
    trolley->Track->RemoveVehicle(trolley.get());
}

TEST_F(creation_test, the_centre_stands_half_a_length_back_from_the_offset)
{
    // The expected centre is z = 192.0001 here and 191.9999 for the turned vehicle below. The
    // tolerance of 1e-9 is far smaller than the settling move, so its direction is tested as well.
    auto ahead = created("ahead");
    init(*ahead, "fx", "b", 100.0);
    // b starts at z = 100; offset 100 along it, the centre L/2 behind, plus the settling move
    EXPECT_NEAR(ahead->Position.z, 100.0 + 100.0 - 8.0 + 0.0001, 1e-9);
    EXPECT_NEAR(ahead->AxisFront.z, 1.0, 1e-12);
    EXPECT_EQ(ahead->Heading, 0.0);
    EXPECT_EQ(ahead->Track, track("b"));
    EXPECT_EQ(ahead->AxleCount, 2);
    EXPECT_NEAR(ahead->Physics->Position.y, ahead->Position.z, 1e-12); // physics axes (-x, z, y)

    auto turned = created("turned");
    init(*turned, "fx", "b", 100.0, "nobody", 0.0, "", true);
    EXPECT_NEAR(turned->Position.z, 100.0 + 100.0 - 8.0 - 0.0001, 1e-9); // it settles the other way
    EXPECT_NEAR(turned->AxisFront.z, -1.0, 1e-12);
    // Facing -z may be reported as plus or minus pi, both being the same heading, so the sign is
    // dropped.
    EXPECT_NEAR(std::fabs(turned->Heading), std::numbers::pi, 1e-12);
    EXPECT_EQ(turned->Direction, 0);
    ahead->Track->RemoveVehicle(ahead.get());
    turned->Track->RemoveVehicle(turned.get());
}

TEST_F(creation_test, road_vehicles_keep_to_the_side_of_the_road)
{
    struct row {
        double width;
        char const *piece;
        double velocity;
        double offset;
    };
    // Negative offsets lie to the right of the direction of travel. When moving, the 7 m road
    // gives a quarter of its width, 1.75; the 10 m road gives 2 instead of 2.5, the 5 m road 1.325
    // instead of 1.25, and on 3 m the lorry stays centred. When standing, the offset is half the
    // road less 0.2 and half the body width: 5 - 0.2 - 1.25 = 3.55 and 2.5 - 0.2 - 1.25 = 1.05.
    std::vector<row> const rows{
        {3.0, "b", 20.0, 0.0},    {10.0, "b", 20.0, -2.0}, {7.0, "b", 20.0, -1.75}, {5.0, "b", 20.0, -1.325},
        {10.0, "b", 0.0, -3.55},  {5.0, "b", 0.0, -1.05}, // standing: 0.2 m inside the road edge
        {10.0, "a", 20.0, 2.0},   // no connection at a's start: the other side
    };
    for (auto const &r : rows) {
        // the width at both ends: the mean width the placement reads
        track(r.piece)->Gauge = track(r.piece)->GaugeEnd = static_cast<float>(r.width);
        // Confirms that the call returns the mean of both end widths undivided, 10 for 10 and 10,
        // so a road edge lies at half of it.
        ASSERT_EQ(track(r.piece)->HalfWidth(), r.width);
        auto lorry = created("lorry");
        init(*lorry, "road", r.piece, 50.0, "nobody", r.velocity);
        EXPECT_NEAR(lorry->Physics->BodyOffsetLateral, r.offset, 1e-12) << r.width << " on " << r.piece;
        EXPECT_EQ(lorry->HornTones, 0);
        lorry->Track->RemoveVehicle(lorry.get());
    }
}

TEST_F(creation_test, load_models_by_mapping_type_and_name)
{
    auto vehicle = created("coach");
    init(*vehicle, "fx", "b", 100.0);
    vehicle->Track->RemoveVehicle(vehicle.get());
    // Without a mapping the load name is joined to the vehicle type, so "cargo" on an fx vehicle
    // finds fx_cargo.
    auto *const by_type = vehicle->LoadModel("cargo"); // fx_cargo
    ASSERT_NE(by_type, nullptr);
    EXPECT_NE(by_type->FindSubModel("k1a"), nullptr);
    EXPECT_NE(by_type->root->flags & submodel_flags::animated, 0u);
    // An entry in LoadModelNames takes precedence over the model named after the type: the same
    // "cargo" now gives the interior model.
    vehicle->LoadModelNames["cargo"] = "fx_interior";
    auto *const mapped = vehicle->LoadModel("cargo");
    ASSERT_NE(mapped, nullptr);
    EXPECT_NE(mapped->FindSubModel("cab0"), nullptr);
    auto *const by_name = vehicle->LoadModel("fx_interior");
    // Both routes must end at the same object, since a model is loaded once and then shared.
    EXPECT_EQ(by_name, mapped);
    EXPECT_EQ(vehicle->LoadModel(""), nullptr); // "none"
}

TEST_F(creation_test, interior_sections_are_numbered_from_zero_or_one)
{
    auto vehicle = created("coach");
    // The vehicle is never initialised here; the sections are collected directly from a model
    // loaded through the cache, so there is no track to remove it from.
    auto *const interior = model_cache::find_or_load("dynamic/fx/fx_interior", true);
    ASSERT_NE(interior, nullptr);
    // "compartment1" and "compartment02" are both found; there is no "corridor0" but "corridor1"
    EXPECT_EQ(vehicle->CollectInteriorSections(interior, "compartment", true), 2);
    EXPECT_EQ(vehicle->CollectInteriorSections(interior, "corridor", false), 1);
    EXPECT_EQ(vehicle->CollectInteriorSections(interior, "przedzial", false), 0);
    // Each call returns just its own finds, while InteriorSections grows across the calls: 2 + 1 +
    // 0 = 3.
    ASSERT_EQ(vehicle->InteriorSections.size(), 3u);
    EXPECT_EQ(vehicle->InteriorSections[1].Section->name, "compartment02");
    // The last argument decides the threshold: true gave the compartments 2, false gave the
    // corridor -1.
    EXPECT_EQ(vehicle->InteriorSections[0].Section->light_threshold, 2.f);
    EXPECT_EQ(vehicle->InteriorSections[2].Section->light_threshold, -1.f);
}

TEST_F(creation_test, the_interior_gives_cab_and_passenger_sections_whose_places_the_load_fills)
{
    auto vehicle = created("coach");
    // Calls Init directly because this test needs a load: 20 passengers, half of the 40 that fx
    // can carry.
    ASSERT_EQ(vehicle->Init("coach", "fx", "none", "fx", track("b"), 100.0, "nobody", 0.0, "", 20.f, "passengers",
                            false, ""),
              16.0);
    ASSERT_NE(vehicle->InteriorModel, nullptr);
    ASSERT_NE(vehicle->CargoModel, nullptr);
    std::vector<std::string> names;
    for (auto const &section : vehicle->InteriorSections) {
        names.push_back(section.Section->name);
    }
    // cabs first, then the corridors and compartments; "xcompartment1" is no compartment section
    EXPECT_EQ(names, (std::vector<std::string>{"cab0", "cab1", "corridor1", "compartment1", "compartment02"}));
    EXPECT_EQ(vehicle->CabSubmodels[0], vehicle->InteriorSections[0].Section);
    EXPECT_EQ(vehicle->CabSubmodels[1], vehicle->InteriorSections[1].Section);
    // A cab that the interior model does not have leaves its slot null.
    EXPECT_EQ(vehicle->CabSubmodels[2], nullptr);
    EXPECT_EQ(vehicle->InteriorSections[3].Section->light_threshold, 2.f); // lights on from the start

    // 2 places in compartment1, 3 in corridor1; half the load fills ceil(2.5 - 0.001) = 3, compartments first
    ASSERT_EQ(vehicle->LoadPlaces.size(), 5u);
    // The order of filling differs from the order of the sections. Of the 3 occupied places, 2 go
    // to compartment1 and the third to corridor1, although the corridor stands earlier in the
    // list. compartment02 has no places and stays at 0.
    EXPECT_EQ(vehicle->InteriorSections[3].LoadCount, 2);
    EXPECT_EQ(vehicle->InteriorSections[2].LoadCount, 1);
    EXPECT_EQ(vehicle->InteriorSections[4].LoadCount, 0);
    vehicle->Track->RemoveVehicle(vehicle.get());
}

TEST_F(creation_test, the_track_it_was_placed_on_stays_named_after_it_moves_on)
{
    auto vehicle = created("loco");
    ASSERT_EQ(init(*vehicle, "fx", "b", 20.0), 16.0);
    EXPECT_EQ(vehicle->PlacedTrackName, "b");
    // Offset 20 puts the centre 12 m into b, at about z = 112. Moving back 60 m brings it to about
    // z = 52, so the whole 16 m vehicle stands on a.
    vehicle->Move(-60.0);
    vehicle->UpdateTrackRegistration();
    ASSERT_NE(vehicle->Track, nullptr);
    EXPECT_EQ(vehicle->Track->name, "a");
    EXPECT_EQ(vehicle->PlacedTrackName, "b");
    // Track now points to a, so the vehicle is removed from the piece it moved to and not from the
    // one it was placed on.
    vehicle->Track->RemoveVehicle(vehicle.get());
}

TEST_F(creation_test, failures_return_zero_with_their_message)
{
    auto refused = created("refused");
    EXPECT_EQ(init(*refused, "bad", "b", 100.0), 0.0);
    EXPECT_EQ(log.count("Parameters mismatch: dynamic object refused from \"fx/bad\""), 1u);
    // A refused vehicle is never put on a track, so this test has no RemoveVehicle calls; going
    // through the null Track would crash.
    EXPECT_EQ(refused->Track, nullptr);
    auto missing = created("missing");
    // Here the definition file does not exist at all, whereas "bad" above names one that is found
    // and then refused, hence the different messages.
    EXPECT_EQ(init(*missing, "nosuch", "b", 100.0), 0.0);
    EXPECT_EQ(log.count("Bad vehicle: failed to locate definition file \"fx/nosuch.fiz\""), 1u);
    EXPECT_NE(missing->Physics, nullptr); // the vehicle keeps it until it is deleted
}

} // namespace
