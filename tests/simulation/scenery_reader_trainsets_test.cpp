// The vehicle entries and trainsets: placement along the track, couplings, the entry grammar, messages and replacements.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenery_reader_support.h"
#include "scenery_reader_vehicle_double.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "scene/track.h"
#include "simulation/particle_registry.h"
#include "simulation/registries.h"
#include "vehicle/dynamic_object.h"

namespace {

using scenery_reader_test::reader_test;
using scenery_reader_test::vehicle_creation_double;

// Runs small scenarios through the whole reader and checks which vehicle entries were handed over,
// how the last trainset was coupled and which error lines were logged. A test puts its scenario
// into the scratch tree, creates a vehicle_creation_double and calls load(); the double has to
// exist before the load, because its constructor swaps the serializer's init_vehicle. The lengths
// it answers with feed back into the reader, which moves a trainset's running offset by them.
// Results are read from creation.calls, from last_state->scratch.trainset, which still holds the
// last trainset after the load, and from errors().
class trainset_test : public reader_test {
protected:
    void SetUp() override
    {
        reader_test::SetUp();
        // The scenarios include tracks.inc for the tracks they name, such as t1, so it has to be
        // in the scratch tree before a load.
        copy_fixture("tracks.inc", "scenery/tracks.inc");
    }
};

// A vehicle's length moves the offset of the next one back: a1 at 0 with 20 m puts a2 at -20, and
// its 15 m put a3 at -35. In tr2 the start is 8, so the running offset after b1 is -12. b2 is
// recorded 10 m behind that, at -22, but b3 sits at 8 - 20 - 15 = -27: the extra distance of b2 is
// not carried on.
TEST_F(trainset_test, vehicles_are_placed_back_from_the_running_offset)
{
    copy_fixture("trainsets.scn", "scenery/trainsets.scn");
    vehicle_creation_double creation({{"a1", 20}, {"a2", 15}, {"a3", 15}, {"b1", 20}, {"b2", 15}, {"b3", 15}});
    load("trainsets.scn");
    struct row {
        char const *name;
        double offset;
        bool reversed;
        char const *parameters;
    };
    // t2 holds a stop event: a train standing at its start moves 8 m clear of it
    std::vector<row> const rows{{"a1", 0, true, ""},   {"a2", -20, true, "abc"}, {"a3", -35, true, ""},
                                {"b1", 8, true, ""},   {"b2", -22, false, ""},   {"b3", -27, true, ""}};
    // Both lists are indexed together below, so a wrong count has to end the test here.
    ASSERT_EQ(creation.calls.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto const &call = creation.calls[i];
        EXPECT_EQ(call.name, rows[i].name);
        EXPECT_DOUBLE_EQ(call.offset, rows[i].offset) << rows[i].name;
        EXPECT_EQ(call.reversed, rows[i].reversed) << rows[i].name;
        EXPECT_EQ(call.coupling_parameters, rows[i].parameters) << rows[i].name;
        ASSERT_NE(call.track, nullptr);
        EXPECT_EQ(call.trainset, i < 3 ? "tr1" : "tr2");
    }
    EXPECT_EQ(creation.calls[0].directory, "dir");
    EXPECT_EQ(creation.calls[0].driver, "headdriver");
    auto const &trainset = last_state->scratch.trainset;
    // The end of the block closes the trainset but keeps its vehicles and couplings, so the checks
    // below see those of tr2.
    EXPECT_FALSE(trainset.is_open);
    // the last trainset's couplings: an offset away from the coupler clears it
    EXPECT_EQ(trainset.couplings, (std::vector<int>{3, 0, 3}));
    EXPECT_EQ(trainset.vehicles.size(), 3u);
    ASSERT_NE(simulation::vehicles().find("a3"), nullptr);
    EXPECT_EQ(simulation::vehicles().find("a3")->Destination, "dest_text");
    EXPECT_TRUE(errors().empty());
}

// The text before the point is the coupling value and the text after it the parameters. A minus
// sign is turned into the bit 128, so -3.abc gives 3 + 128 = 131 with "abc". Text that is not a
// number counts as 0 but keeps its parameters, as x.y shows.
TEST_F(trainset_test, coupling_texts_give_value_and_parameters)
{
    write("couple.scn", "include tracks.inc end\ntrainset tr t1 0 0\n"
                        "node -1 0 v1 dynamic d s t -1 nobody -3.abc 0 enddynamic\n"
                        "node -1 0 v2 dynamic d s t -1 nobody 5 0 enddynamic\n"
                        "node -1 0 v3 dynamic d s t -1 nobody x.y 0 enddynamic\nendtrainset\n");
    vehicle_creation_double creation({{"v1", 10}, {"v2", 10}, {"v3", 10}});
    load("couple.scn");
    EXPECT_EQ(last_state->scratch.trainset.couplings, (std::vector<int>{131, 5, 0}));
    ASSERT_EQ(creation.calls.size(), 3u);
    EXPECT_EQ(creation.calls[0].coupling_parameters, "abc");
    EXPECT_EQ(creation.calls[2].coupling_parameters, "y");
}

// Outside a trainset the entry names its track before the offset and has a velocity where a
// trainset entry has its coupling. The first line therefore reads as track t1, offset 10, driver
// nobody, velocity 2.5, load count 3 and load type coal.
TEST_F(trainset_test, single_vehicle_reads_its_own_track_and_velocity)
{
    write("single.scn", "include tracks.inc end\n"
                        "node -1 0 lone dynamic dir\\sub skin type t1 10 nobody 2.5 3 coal enddynamic\n"
                        "node -1 0 empty dynamic d s t t1 0 nobody 0 2 enddynamic\n"
                        "node -1 0 after memcell 0 0 0 none 0 0 none endmemcell\n");
    vehicle_creation_double creation({{"lone", 10}, {"empty", 10}});
    load("single.scn");
    ASSERT_EQ(creation.calls.size(), 2u);
    auto const &lone = creation.calls[0];
    EXPECT_EQ(lone.directory, "dir/sub");
    // The distance is written as a positive number but counts backwards: 10 becomes -10. Being
    // other than -1, it also leaves the vehicle unreversed.
    EXPECT_DOUBLE_EQ(lone.offset, -10.0);
    EXPECT_FALSE(lone.reversed);
    EXPECT_FLOAT_EQ(lone.velocity, 2.5f);
    EXPECT_EQ(lone.load_count, 3);
    EXPECT_EQ(lone.load_type, "coal");
    auto const &empty = creation.calls[1]; // its load type is the end word: no load and the entry ends
    EXPECT_EQ(empty.load_count, 0);
    EXPECT_EQ(empty.load_type, "");
    // Found only if the entry before it was consumed up to its end word and no further.
    EXPECT_NE(simulation::memcell_registry.find("after"), nullptr);
    EXPECT_TRUE(errors().empty());
}

// The track is looked up before creation, so the double records no call. The rest of the entry
// still has to be skipped, or its words would be read as new scenery and the memcell after it
// would be lost.
TEST_F(trainset_test, vehicle_on_a_missing_track_is_reported_and_skipped)
{
    write("missing.scn", "include tracks.inc end\n\n"
                         "node -1 0 lost dynamic d s t nowhere 0 nobody 0 0 x y enddynamic\n"
                         "node -1 0 after memcell 0 0 0 none 0 0 none endmemcell\n");
    vehicle_creation_double creation({{"lost", 10}});
    load("missing.scn");
    EXPECT_TRUE(creation.calls.empty());
    EXPECT_EQ(errors(), std::vector<std::string>{"Bad scenario: vehicle \"lost\" placed on nonexistent path \"nowhere\" "
                                                 "in file \"scenery/missing.scn\" (line 3)"});
    EXPECT_NE(simulation::memcell_registry.find("after"), nullptr);
}

TEST_F(trainset_test, trainset_messages_for_empty_and_nested_blocks)
{
    write("blocks.scn", "include tracks.inc end\n"
                        "endtrainset\n"
                        "trainset outer t1 0 0\n"
                        "trainset inner t1 0 0\n"
                        "endtrainset\n");
    vehicle_creation_double creation({});
    load("blocks.scn");
    auto const in_file = std::string(" in file \"scenery/blocks.scn\" (line ");
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Bad trainset: empty trainset defined" + in_file + "2)",
                            "Bad trainset: empty trainset defined" + in_file + "3)",
                            "Bad scenario: encountered nested trainset definitions" + in_file + "4)",
                            "Bad trainset: empty trainset defined" + in_file + "5)",
                        }));
}

TEST_F(trainset_test, launcher_replacement_applies_to_the_main_file_only)
{
    write("inc_tr.inc", "\ntrainset inc t1 0 0 node -1 0 i1 dynamic d s t -1 nobody 3 0 enddynamic endtrainset\n");
    write("replaced.scn", "include tracks.inc end include inc_tr.inc end\n"
                          "trainset own t1 0 0\n"
                          "node -1 0 o1 dynamic d s t -1 nobody 3 0 enddynamic\n"
                          "endtrainset\n");
    global_settings().trainset_overrides[2] =
        "trainset swapped t1 0 0 node -1 0 r1 dynamic d s t -1 nobody 3 0 enddynamic endtrainset";
    vehicle_creation_double creation({{"i1", 10}, {"o1", 10}, {"r1", 10}});
    load("replaced.scn");
    // The double records an entry even when creation fails, so the absence of o1 means its entry
    // was not handed over at all.
    EXPECT_EQ(creation.names(), (std::vector<std::string>{"i1", "r1"}));
    EXPECT_EQ(creation.calls.back().trainset, "swapped");
    EXPECT_TRUE(errors().empty());
}

TEST_F(trainset_test, failed_creation_leaves_no_vehicle)
{
    write("fails.scn", "include tracks.inc end\ntrainset tr t1 0 0\n"
                       "node -1 0 v1 dynamic d s t -1 nobody 3 0 x dest enddynamic\nendtrainset\n"
                       "node -1 0 after memcell 0 0 0 none 0 0 none endmemcell\n");
    load("fails.scn"); // directory d has no vehicle definition
    EXPECT_EQ(simulation::vehicles().size(), 0u);
    EXPECT_NE(simulation::memcell_registry.find("after"), nullptr);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Bad vehicle: failed to locate definition file \"d/t.fiz\"",
                            "Bad trainset: empty trainset defined in file \"scenery/fails.scn\" (line 4)"}));
}

// VehicleList holds plain pointers, so an entry left behind would point to a vehicle that was not
// kept.
TEST_F(trainset_test, a_vehicle_that_fails_after_joining_its_track_leaves_it)
{
    write("fails.scn", "include tracks.inc end\nnode -1 0 v1 dynamic d s t t1 0 nobody 0 0 enddynamic\n");
    // With no length set, v1 gets the answer 0, which the reader takes as a failure, but prepare
    // has already put it on the track.
    vehicle_creation_double creation({});
    creation.prepare = [](TDynamicObject &vehicle, simulation::vehicle_entry const &entry) {
        entry.track->AddVehicle(&vehicle);
    };
    load("fails.scn");
    EXPECT_EQ(creation.names(), std::vector<std::string>{"v1"});
    EXPECT_TRUE(simulation::track_registry.find("t1")->VehicleList.empty());
}

TEST_F(trainset_test, the_coupler_facing_the_next_vehicle_adds_its_flag_bit)
{
    // The front coupler of a reversed vehicle faces the next one, else the rear coupler does.
    write("flags.scn", "include tracks.inc end\ntrainset tr t1 0 0\n"
                       "node -1 0 r1 dynamic d s t -1 nobody 3 0 enddynamic\n"
                       "node -1 0 f1 dynamic d s t 0 nobody 3 0 enddynamic\n"
                       "node -1 0 f2 dynamic d s t 0 nobody 0 0 enddynamic\nendtrainset\n");
    vehicle_creation_double creation({{"r1", 10}, {"f1", 10}, {"f2", 10}});
    // The double replaces the real creation, so the physics, the direction and the flag that the
    // coupling step reads have to be filled in here. Just the coupler facing the next vehicle gets
    // the flag; a look at the wrong end would miss the 0x80.
    creation.prepare = [](TDynamicObject &vehicle, simulation::vehicle_entry const &entry) {
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "t", entry.name, 0);
        vehicle.Direction = entry.reversed ? 0 : 1;
        vehicle.Physics->Couplers[entry.reversed ? 0 : 1].AllowedFlag = 0x80 | 3;
    };
    load("flags.scn");
    // f2 carries the same flag but was written with coupling 0, and that stays 0 without the extra
    // bit.
    EXPECT_EQ(last_state->scratch.trainset.couplings, (std::vector<int>{3 | 0x80, 3 | 0x80, 0}));
}

TEST_F(trainset_test, each_smoke_point_of_the_vehicle_model_becomes_a_source_it_carries)
{
    // Written through scratch directly, because write() would put it below scenery/.
    scratch.write("data/exhaust.txt", "spawn_rate: 5\n");
    write("smoke.scn", "include tracks.inc end\nnode -1 0 v1 dynamic d s t t1 0 nobody 0 0 enddynamic\n");
    TModel3d model; // shared by the model cache in the program; the vehicle does not own it
    model.smoke_sources = {{"exhaust", glm::vec3(0.f, 4.f, 2.f)}, {"missing", glm::vec3(0.f)}};
    vehicle_creation_double creation({{"v1", 10}});
    creation.prepare = [&model](TDynamicObject &vehicle, simulation::vehicle_entry const &) {
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "t", "v1", 0);
        vehicle.Model = &model;
    };
    load("smoke.scn");
    auto const &sources = simulation::particle_registry.sources();
    ASSERT_EQ(sources.size(), 1u); // the point without a definition file attaches nothing
    EXPECT_EQ(sources[0].owner_kind, smoke_source::vehicle);
    EXPECT_EQ(sources[0].owner_vehicle, simulation::vehicles().find("v1"));
    EXPECT_EQ(sources[0].offset, glm::dvec3(0.0, 4.0, 2.0));
    EXPECT_TRUE(has_error("Bad file: failed to locate particle source configuration file \"data/missing.txt\""));
}

} // namespace
