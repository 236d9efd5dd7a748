// The writer's text read back by the scenery loader in place of the file's own trainset.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/utilities.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "launcher/trainset_writer.h"
#include "simulation/vehicle_registry.h"
#include "tests/simulation/scenery_reader_support.h"
#include "tests/simulation/scenery_reader_vehicle_double.h"
#include "vehicle/dynamic_object.h"

namespace {

using scenery_reader_test::vehicle_creation_double;

// What the loader made of one vehicle entry.
struct made_vehicle {
    std::string name, directory, skin, type, driver, trainset, load_type, parameters, destination;
    int load_count = 0;
    bool reversed = false;
    // Member-wise comparison lets two whole loads be compared as vectors. A field added above
    // takes part at once, but has to be added to the stream operator too, or a mismatch in it
    // would not show.
    bool operator==(made_vehicle const &) const = default;
};

// GoogleTest uses this operator to print the vehicles when a comparison fails. It has to stay in
// the namespace of the struct to be found.
std::ostream &operator<<(std::ostream &out, made_vehicle const &v)
{
    return out << v.name << ' ' << v.directory << ' ' << v.skin << ' ' << v.type << ' ' << v.driver << ' '
               << v.trainset << ' ' << v.load_count << ' ' << v.load_type << ' ' << v.parameters << ' '
               << v.destination << ' ' << v.reversed;
}

class trainset_readback : public scenery_reader_test::reader_test {
protected:
    void SetUp() override
    {
        reader_test::SetUp();
        write("tracks.inc", "node 1500 0 t1 track normal 100 1.435 0.15 25 20 0 flat vis rail 4 trackbed 0.2 1.8 0.9\n"
                            "  0 0 0 0  0 0 0  0 0 0  0 0 100 0 0\nendtrack\n");
        write("inc_tr.inc", "\ntrainset inc t1 0 0 node -1 0 i1 dynamic cars green coach -1 nobody 3 0 enddynamic "
                            "endtrainset\n");
        // The own trainset covers what the writer must preserve: capitals and an extension in the
        // first entry, a load followed by a destination in w1, and a destination without a load in
        // w2.
        write("rb.scn", "include tracks.inc end include inc_tr.inc end\n"
                        "trainset own t1 0 0\n"
                        "node -1 0 Loco1 dynamic Cars red.dds loco -1 headdriver 3.b 0 enddynamic\n"
                        "node -1 0 w1 dynamic cars green coach -1 passenger -3 5 coal none stb enddynamic\n"
                        "node -1 0 w2 dynamic cars green coach -1 nobody 3 0 none stc enddynamic\n"
                        "endtrainset\n");
        database.read_text("red=loco,g\ngreen=coach,g\n", "cars");
    }

    std::vector<made_vehicle> load_vehicles()
    {
        // A test loads the scenario twice, and vehicles left from the first load must not be found
        // in the second.
        scenery_reader_test::reset_world();
        // The names are in lower case because the loader passes them on that way: "Loco1" in the
        // file arrives as "loco1".
        vehicle_creation_double creation({{"i1", 10}, {"loco1", 10}, {"w1", 10}, {"w2", 10}, {"renamed_1", 10}});
        load("rb.scn");
        std::vector<made_vehicle> made;
        for (auto const &call : creation.calls) {
            // The destination is not part of the recorded call, so it is taken from the registered
            // vehicle. A vehicle that is not registered shows as "?".
            auto const *vehicle = simulation::vehicles().find(call.name);
            // A copy, because erase_extension changes its argument.
            auto skin = call.skin;
            erase_extension(skin); // the loader drops it when it loads the textures
            made.push_back({call.name, call.directory, skin, call.type, call.driver, call.trainset,
                            call.load_type, call.coupling_parameters, vehicle ? vehicle->Destination : "?",
                            call.load_count, call.reversed});
        }
        return made;
    }

    ui::skin_database database;
};

TEST_F(trainset_readback, the_written_text_gives_the_files_own_vehicles)
{
    // Has to be loaded before anything is written: the written text goes into the global settings
    // and changes every later load.
    auto const own = load_vehicles();
    // One vehicle from the include, created first, and three from the file itself, so index 2 is
    // w1.
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own[2].destination, "stb");

    ui::scenery_list scenarios{database};
    scenarios.read_scenario("rb.scn");
    auto const &trainsets = scenarios.scenarios.at(0).trainsets;
    ASSERT_EQ(trainsets.size(), 2u);
    for (auto const &trainset : trainsets) {
        ui::write_trainset(trainset);
    }
    EXPECT_EQ(global_settings().trainset_overrides.size(), 1u) << "the include's trainset is not written";
    // This load takes the own trainset from the override, and must still give the same vehicles in
    // the same order.
    EXPECT_EQ(load_vehicles(), own);
    EXPECT_TRUE(errors().empty());
}

TEST_F(trainset_readback, an_edit_reaches_the_loader_and_the_include_stays)
{
    ui::scenery_list scenarios{database};
    scenarios.read_scenario("rb.scn");
    // A copy, so that the edits leave the scanned list as it was.
    auto trainsets = scenarios.scenarios.at(0).trainsets;
    // The first trainset comes from the include and has no line, so this edit is never written and
    // "i1" remains below.
    trainsets[0].vehicles[0].name = "edited";
    // The writer turns the semicolon into an underscore, and the loader then lower-cases the name
    // to "renamed_1".
    trainsets[1].vehicles[0].name = "Renamed;1";
    for (auto const &trainset : trainsets) {
        ui::write_trainset(trainset);
    }
    auto const made = load_vehicles();
    std::vector<std::string> names;
    for (auto const &vehicle : made) {
        names.push_back(vehicle.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"i1", "renamed_1", "w1", "w2"}));
}

} // namespace
