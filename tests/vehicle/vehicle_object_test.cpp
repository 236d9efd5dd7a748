// The vehicle object: three-state parts, construction defaults, load places and the order of destruction.
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "tests/resources/model_test_support.h"
#include "vehicle_support.h"

namespace {

using vehicle_test::vehicle_fixture;

// Writes one mesh record as model text. Only the name and the parent vary, and the record ends
// with a newline so that the results can be joined end to end into one text.
std::string node(std::string const &name, std::string const &parent)
{
    return "parent: " + parent + "\ntype: mesh\nname: " + name +
           "\nanim: false\nambient: 255 255 255\ndiffuse: 255 255 255\nspecular: 0 0 0\nselfillum: false\n"
           "wire: false\nwirewidth: 1\nopacity: 100\nmap: none\nmaxdistance: 1000\nmindistance: 0\n"
           "transform:\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\nnumverts: 3\n1 0 0 0 0 0 1 0 0 1 0 0 1 0 0 1\n";
}

// Takes pairs of name and parent and joins their records in list order. The parent "none" makes a
// root, and the tests list a parent ahead of its children. The caller owns the model and has to
// keep it alive while a part or a vehicle points into it.
std::unique_ptr<TModel3d> model_of(std::vector<std::pair<std::string, std::string>> const &nodes)
{
    std::string text;
    for (auto const &[name, parent] : nodes) {
        text += node(name, parent);
    }
    return model_testing::read_text_model(text, true);
}

// Builds a small model per row, binds a part to the base name "lamp" and compares which of its
// sub-models are visible after Apply.
TEST(three_state_part, shows_the_sub_model_of_its_state)
{
    vehicle_test::null_renderer_scope renderer;
    struct row {
        std::vector<std::string> present; // suffixes of the part's sub-models
        int state;
        int on, off, xon; // expected visibility, -1 for a missing sub-model
    };
    // State 0 shows "_off", 1 shows "_on" and 256 shows "_xon". A state whose sub-model is missing
    // has no substitute: with "_on" and "_off" only, 256 hides both, and "_off" alone is hidden in
    // state 1.
    std::vector<row> const rows{
        {{"_on", "_off", "_xon"}, 0, 0, 1, 0},   {{"_on", "_off", "_xon"}, 1, 1, 0, 0},
        {{"_on", "_off", "_xon"}, 256, 0, 0, 1}, {{"_on", "_off"}, 256, 0, 0, -1},
        {{"_off"}, 1, -1, 0, -1},                {{"_xon"}, 0, -1, -1, 0},
    };
    for (auto const &r : rows) {
        std::vector<std::pair<std::string, std::string>> nodes{{"root", "none"}};
        for (auto const &suffix : r.present) {
            nodes.emplace_back("lamp" + suffix, "root");
        }
        // A new model for each row, so that visibility set by one row cannot leak into the next.
        auto model = model_of(nodes);
        TThreeStatePart part;
        part.Init("lamp", model.get());
        part.SetState(r.state);
        part.Apply();
        // Returns -1 for a sub-model that does not exist, which keeps "missing" apart from
        // "present but hidden" (0) in the comparisons below.
        auto const visibility = [&](char const *suffix) {
            auto const *found = model->FindSubModel(std::string("lamp") + suffix);
            return found == nullptr ? -1 : found->visible;
        };
        EXPECT_EQ(visibility("_on"), r.on) << r.state << " with " << r.present.size();
        EXPECT_EQ(visibility("_off"), r.off) << r.state << " with " << r.present.size();
        EXPECT_EQ(visibility("_xon"), r.xon) << r.state << " with " << r.present.size();
    }
}

// The count is that of the highest lit state present: an "_xon" alone gives 2, an "_on" alone 1,
// and an "_off" alone 0. An "_off" alone also does not count as having parts.
TEST(three_state_part, counts_states_and_a_cleared_record_shows_off)
{
    vehicle_test::null_renderer_scope renderer;
    auto model = model_of({{"root", "none"}, {"a_xon", "root"}, {"b_off", "root"}, {"c_on", "root"}});
    TThreeStatePart xon_only;
    xon_only.Init("a", model.get());
    TThreeStatePart off_only;
    off_only.Init("b", model.get());
    TThreeStatePart on_only;
    on_only.Init("c", model.get());
    EXPECT_EQ(xon_only.StateCount(), 2);
    EXPECT_EQ(off_only.StateCount(), 0);
    EXPECT_EQ(on_only.StateCount(), 1);
    EXPECT_FALSE(off_only.HasParts());
    EXPECT_TRUE(xon_only.HasParts());

    // The part is switched on first, so that the flags checked after Clear show a reset and not
    // merely their starting values.
    off_only.SetState(1);
    off_only.Clear();
    EXPECT_EQ(off_only.SubmodelOff, nullptr);
    EXPECT_FALSE(off_only.IsOn || off_only.IsXOn);
    TThreeStatePart unbound;
    // "c_on" exists in the model above, but without a model to search, the pointer has to stay
    // null.
    unbound.Init("c", nullptr);
    EXPECT_EQ(unbound.SubmodelOn, nullptr);
}

TEST(vehicle_object, is_constructed_with_its_defaults)
{
    // Checked at compile time. A driver and a sound refer to their vehicle by raw pointer, so an
    // object that could be copied or moved would leave them pointing at the wrong one.
    static_assert(!std::is_copy_constructible_v<TDynamicObject> && !std::is_copy_assignable_v<TDynamicObject>);
    static_assert(!std::is_move_constructible_v<TDynamicObject> && !std::is_move_assignable_v<TDynamicObject>);
    TDynamicObject vehicle;
    EXPECT_EQ(vehicle.Destination, "none");
    EXPECT_TRUE(vehicle.OnTrack);
    EXPECT_EQ(vehicle.AxleCount, 0);
    EXPECT_EQ(vehicle.Direction, 1);
    EXPECT_EQ(vehicle.HornTones, 1);
    EXPECT_FLOAT_EQ(vehicle.CabLightColor.r, 0.9f);
    EXPECT_FLOAT_EQ(vehicle.CabLightColor.g, 0.76235294f);
    EXPECT_FLOAT_EQ(vehicle.CabLightColor.b, 0.62117642f);
    struct sound_row {
        char const *name;
        sound_source const &sound;
        int placement;
        float range;
    };
    std::vector<sound_row> const sounds{
        {"horn1", vehicle.SoundHorn1, 3, 1000.f},     {"derail", vehicle.SoundDerail, 3, 400.f},
        {"startjolt", vehicle.SoundStartJolt, 0, 50.f}, {"brakesound", vehicle.SoundBrakeSound, 3, 100.f},
        {"inverter", vehicle.SoundInverter, 2, 50.f},  {"coupler", vehicle.CouplerSounds[1].AdapterRemove, 3, 50.f},
    };
    for (auto const &s : sounds) {
        EXPECT_EQ(s.sound.placement, s.placement) << s.name;
        EXPECT_EQ(s.sound.get_range(), s.range) << s.name;
    }
    for (float factor : vehicle.SoundProofing[4]) {
        EXPECT_EQ(factor, 1.f);
    }
    EXPECT_FLOAT_EQ(vehicle.SoundProofing[3][0], 0.1f); // the square root of the ratio 0.01
    EXPECT_EQ(vehicle.MechSpring.rest_length, 0.01);
}

// The helper's second argument is the length, so the dimensions are 20, 3 and 4. The squares add
// up to 400 + 9 + 16 = 425, whose root is about 20.616, giving a radius of about 10.308.
TEST(vehicle_object, radius_is_half_the_diagonal_of_its_dimensions)
{
    auto vehicle = vehicle_test::bare_vehicle("v", 20.0);
    vehicle->Physics->W = 3.0;
    vehicle->Physics->H = 4.0;
    EXPECT_NEAR(vehicle->Radius(), 0.5 * std::sqrt(425.0), 1e-5);
}

// A driver whose destructor still reads its vehicle's physics.
class physics_reading_driver : public TAutoDriver {
public:
    // The result goes into a variable of the caller, which has to outlive the driver because it is
    // written during destruction.
    physics_reading_driver(TDynamicObject *vehicle, double &seen) : TAutoDriver(true, vehicle, true), seen_(seen) {}
    // Runs before the base class is torn down, so Vehicle is still usable here. The read is valid
    // only while the vehicle's physics object still exists.
    ~physics_reading_driver() override { seen_ = Vehicle->Physics->L; }

private:
    double &seen_;
};

TEST(vehicle_object, the_driver_goes_before_the_physics)
{
    // Declared outside the inner block, since the value arrives when the vehicle is destroyed at
    // the end of that block.
    double seen = 0.0;
    {
        auto vehicle = vehicle_test::bare_vehicle("v", 12.5);
        vehicle->Driver = std::make_unique<physics_reading_driver>(vehicle.get(), seen);
    }
    EXPECT_EQ(seen, 12.5);
}

class load_places_test : public vehicle_fixture {
protected:
    // Sections "compartment1", "corridor1" and "xcompartment1" with 2, 3 and 1 cargo places.
    void SetUp() override
    {
        // The interior holds only the section roots. The cargo model repeats their names and hangs
        // the places below them, so the two models are matched by section name.
        interior = model_of({{"compartment1", "none"}, {"corridor1", "none"}, {"xcompartment1", "none"}});
        cargo = model_of({{"compartment1", "none"}, {"c1a", "compartment1"}, {"c1b", "compartment1"},
                          {"corridor1", "none"}, {"k1a", "corridor1"}, {"k1b", "corridor1"}, {"k1c", "corridor1"},
                          {"xcompartment1", "none"}, {"x1a", "xcompartment1"}});
        vehicle = vehicle_test::bare_vehicle("coach");
        vehicle->InteriorModel = interior.get();
        vehicle->CargoModel = cargo.get();
        for (auto const *base : {"compartment", "corridor", "xcompartment"}) {
            vehicle->CollectInteriorSections(interior.get(), base, false);
        }
    }
    std::vector<std::string> place_names() const
    {
        std::vector<std::string> names;
        for (auto const *place : vehicle->LoadPlaces) {
            names.push_back(place->Section->name);
        }
        return names;
    }

    // Members are destroyed in reverse order, so the vehicle goes before the two models it refers
    // to by raw pointer. Keep it declared last.
    std::unique_ptr<TModel3d> interior;
    std::unique_ptr<TModel3d> cargo;
    std::unique_ptr<TDynamicObject> vehicle;
};

TEST_F(load_places_test, one_place_per_cargo_child_compartments_first_and_the_same_order_for_a_seed)
{
    vehicle->Physics->CompartmentLightsStart = 1;
    vehicle->CollectLoadPlaces();
    auto const first = place_names();
    // 2 + 3 + 1 places. The size is asserted because the lines below index the list and step past
    // its first two entries.
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], "compartment1");
    EXPECT_EQ(first[1], "compartment1");
    // "xcompartment1" holds the word only after its first character: it goes with the corridor
    EXPECT_EQ(std::count(first.begin() + 2, first.end(), "corridor1"), 3);
    // Only the counts among the last four places are checked, because their order depends on the
    // random engine.
    EXPECT_EQ(std::count(first.begin() + 2, first.end(), "xcompartment1"), 1);
    EXPECT_EQ(cargo->FindSubModel("corridor1")->light_threshold, 2.f);

    // The second collection starts from a set seed and has to replace the list, not add to it. The
    // first one ran on the state left by the fixture, so equality also needs that state to match
    // this seed. Only section names are compared, so a swap of two places within one section would
    // not show.
    global_settings().simulation_random_engine.seed(5489u);
    vehicle->CollectLoadPlaces();
    EXPECT_EQ(place_names(), first);
}

TEST_F(load_places_test, the_load_fills_the_first_places)
{
    vehicle->CollectLoadPlaces();
    struct row {
        float load, max;
        int filled;
    };
    // 6 places: half fills 3, full fills all, no maximum fills none
    for (auto const &r : std::vector<row>{{20.f, 40.f, 3}, {40.f, 40.f, 6}, {10.f, 0.f, 0}, {1.f, 40.f, 1}}) {
        vehicle->Physics->LoadAmount = r.load;
        vehicle->Physics->MaxLoad = r.max;
        // Called repeatedly on the same vehicle, so the counts have to start afresh: the row
        // without a maximum expects 0 right after a row that filled 6. A part of a place is
        // rounded up: 1 of 40 is 0.15 of 6 places and fills one.
        vehicle->DistributeLoad();
        int filled = 0;
        for (auto const &section : vehicle->InteriorSections) {
            filled += section.LoadCount;
        }
        EXPECT_EQ(filled, r.filled) << r.load << " of " << r.max;
    }
}

TEST_F(load_places_test, no_cargo_model_gives_no_places)
{
    // The interior sections are already collected at this point, and the load below is a full one,
    // so the zero counts can come only from the lack of places.
    vehicle->CargoModel = nullptr;
    vehicle->CollectLoadPlaces();
    vehicle->Physics->LoadAmount = 40.f;
    vehicle->Physics->MaxLoad = 40.f;
    vehicle->DistributeLoad();
    EXPECT_TRUE(vehicle->LoadPlaces.empty());
    for (auto const &section : vehicle->InteriorSections) {
        EXPECT_EQ(section.LoadCount, 0);
    }
}

} // namespace
