// Drops onto trainsets and the Launch action, without the panel.
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/scenario_launch.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "tests/application/app_test_support.h"

namespace {

// Two trainsets for the drop functions: first holds the coaches A, B and C, second the locomotive
// D. Their skins and types come from a small catalogue read from text, so the tests can compare
// pointers with the catalogue's own entries.
class trainset_drops : public ::testing::Test {
protected:
    trainset_drops()
    {
        // Each line gives a skin and its vehicle type; together with the directory the type is
        // filed under a key such as "cars/loco".
        database.read_text("red=loco,g\ngreen=coach,g\n", "cars");
        for (auto const *name : {"A", "B", "C"}) {
            first.vehicles.push_back(vehicle(name, "green"));
        }
        second.vehicles.push_back(vehicle("D", "red"));
    }

    // Builds a vehicle as a resolved one would look. The skin must be in the catalogue, since its
    // link back to the type is followed at once. That link is weak and is locked here, so the
    // vehicle shares ownership of its type.
    ui::dynamic_desc vehicle(std::string const &name, std::string const &skin) const
    {
        ui::dynamic_desc result;
        result.name = name;
        result.skin = skin_of(skin);
        result.vehicle = result.skin->vehicle.lock();
        return result;
    }
    // Searches the skins of every type and returns the first with that name, or null when there is
    // none.
    std::shared_ptr<ui::skin_set> skin_of(std::string const &name) const
    {
        for (auto const &[path, type] : database.vehicles) {
            for (auto const &skin : type->skins) {
                if (skin->skin == name) {
                    return skin;
                }
            }
        }
        return nullptr;
    }
    static std::vector<std::string> names(ui::trainset_desc const &trainset)
    {
        std::vector<std::string> result;
        for (auto const &vehicle : trainset.vehicles) {
            result.push_back(vehicle.name);
        }
        return result;
    }
    // Drops a vehicle of first back onto first. The target is a slot between vehicles, counted
    // before the vehicle is taken out: 0 is the front and 3 the end of a row of three.
    bool move(std::size_t from, std::size_t to)
    {
        return ui::drop_vehicle(first, to, first, &first.vehicles[from], from);
    }

    ui::skin_database database;
    ui::trainset_desc first;
    ui::trainset_desc second;
};

using names_list = std::vector<std::string>;

// Slot 0 puts the new vehicle in front of A. Its name is the skin's name, an underscore and a
// number of at most ten million; the match is asserted first because the number is converted from
// the captured digits.
TEST_F(trainset_drops, a_skin_becomes_a_new_vehicle_with_a_random_number)
{
    auto const red = skin_of("red");
    ui::drop_skin(first, 0, *red);
    ASSERT_EQ(first.vehicles.size(), 4u);
    auto const &made = first.vehicles[0];
    std::smatch number;
    ASSERT_TRUE(std::regex_match(made.name, number, std::regex("red_([0-9]+)"))) << made.name;
    EXPECT_LE(std::stoll(number[1]), 10'000'000);
    EXPECT_EQ(made.skin, red);
    EXPECT_EQ(made.vehicle, database.vehicles.at("cars/loco"));
    EXPECT_EQ(made.occupancy, "nobody");
    EXPECT_EQ(made.load_type, "none");
}

TEST_F(trainset_drops, moves_within_one_trainset)
{
    struct row {
        std::size_t from, to;
        names_list order;
    };
    // Slots count the gaps of the old order. Moving A (0) to slot 2 puts it between B and C,
    // giving B A C, and slot 3 puts it last. Slots 0 and 1 both touch A, so 0 to 1 changes
    // nothing, and neither does 1 to 1; both still report success.
    for (auto const &[from, to, order] : std::vector<row>{{0, 1, {"A", "B", "C"}},
                                                          {0, 2, {"B", "A", "C"}},
                                                          {0, 3, {"B", "C", "A"}},
                                                          {2, 0, {"C", "A", "B"}},
                                                          {1, 1, {"A", "B", "C"}}}) {
        // Each row starts again from A B C, because the previous move has changed the order.
        first.vehicles.clear();
        for (auto const *name : {"A", "B", "C"}) {
            first.vehicles.push_back(vehicle(name, "green"));
        }
        EXPECT_TRUE(move(from, to));
        EXPECT_EQ(names(first), order) << from << " to " << to;
    }
}

// Between trainsets the drop copies: D stays where it was, and the copy takes over skin and
// occupancy but gets a fresh name made from the skin.
TEST_F(trainset_drops, a_vehicle_from_another_trainset_is_copied_under_a_new_name)
{
    second.vehicles[0].occupancy = "headdriver";
    EXPECT_TRUE(ui::drop_vehicle(first, 1, second, &second.vehicles[0], 0));
    EXPECT_EQ(names(second), names_list{"D"});
    ASSERT_EQ(first.vehicles.size(), 4u);
    EXPECT_TRUE(std::regex_match(first.vehicles[1].name, std::regex("red_[0-9]+"))) << first.vehicles[1].name;
    EXPECT_EQ(first.vehicles[1].occupancy, "headdriver");
    EXPECT_EQ(first.vehicles[1].skin, second.vehicles[0].skin);
}

// The payload is a pointer plus an index, and both must point to the same vehicle of the named
// source. The three calls break this in turn: an index past the end of second, a vehicle of second
// claimed for first, and vehicle 1 given with index 0.
TEST_F(trainset_drops, a_payload_that_does_not_match_its_trainset_does_nothing)
{
    EXPECT_FALSE(ui::drop_vehicle(first, 0, second, &second.vehicles[0], 5));
    EXPECT_FALSE(ui::drop_vehicle(first, 0, first, &second.vehicles[0], 0));
    EXPECT_FALSE(ui::drop_vehicle(first, 0, first, &first.vehicles[1], 0));
    EXPECT_EQ(names(first), (names_list{"A", "B", "C"}));
    EXPECT_EQ(names(second), names_list{"D"});
}

// Adds what a launch needs: an application in launcher mode with fake modes, and a scenery holding
// both trainsets.
class launch_action : public trainset_drops {
protected:
    launch_action()
    {
        // The factory has to be in place before the first mode is entered, so that the launcher
        // mode is already a fake whose exits can be counted.
        global_application().set_mode_factory(modes.factory());
        global_application().enter_mode(mode_index::launcher);
        scenery.path = "sub/demo.scn";
        first.first_line = 3;
        second.first_line = 9;
        // The trainsets are copied, so set their first lines before this, and have tests change
        // scenery.trainsets rather than first or second.
        scenery.trainsets = {first, second};
    }
    // Runs before the members are destroyed, so the global application is reset while the fake
    // factory still exists.
    ~launch_action() override { app_test::reset_global_application(); }

    app_test::logged_scratch scratch;
    app_test::fake_mode_factory modes;
    ui::scenery_desc scenery;
};

// A refused launch must leave no trace: no driver, scenery file or overrides are set, and the
// launcher stays the sole mode on the stack.
TEST_F(launch_action, nobody_aboard_changes_nothing)
{
    auto const &trainset = scenery.trainsets[0];
    EXPECT_FALSE(ui::launch(scenery, trainset));
    EXPECT_EQ(global_settings().humanctrlvehicle, sim_settings{}.humanctrlvehicle);
    EXPECT_EQ(global_settings().sceneryfile, "");
    EXPECT_TRUE(global_settings().trainset_overrides.empty());
    EXPECT_EQ(global_application().mode_stack(), std::deque<int>{mode_index::launcher});
}

// Vehicle 0 is occupied but has no skin, so it is passed over. Vehicle 1 is taken even though it
// carries a passenger and not a driver, and vehicle 2 comes too late.
TEST_F(launch_action, the_first_occupied_vehicle_with_a_skin_drives)
{
    auto &trainset = scenery.trainsets[0];
    trainset.vehicles[0].occupancy = "headdriver";
    trainset.vehicles[0].skin.reset(); // the writer leaves it out
    trainset.vehicles[1].occupancy = "passenger";
    // The blank and the semicolon each become an underscore. The setting gets the lower-case form
    // "my_loco_1", while the written trainset text keeps the capitals.
    trainset.vehicles[1].name = "My Loco;1";
    trainset.vehicles[2].occupancy = "headdriver";
    EXPECT_TRUE(ui::launch(scenery, trainset));
    EXPECT_EQ(global_settings().humanctrlvehicle, "my_loco_1");
    EXPECT_EQ(global_settings().sceneryfile, "sub/demo.scn");
    EXPECT_EQ(global_application().mode_stack(), std::deque<int>{mode_index::scenarioloader});
    EXPECT_EQ(modes.made[mode_index::launcher]->exits, 1);
    auto const &table = global_settings().trainset_overrides;
    // Every trainset of the scenery gets an entry, not just the launched one, keyed by its first
    // line: 3 and 9.
    EXPECT_EQ(table.size(), 2u);
    EXPECT_TRUE(table.contains(3));
    EXPECT_TRUE(table.contains(9));
    // the loader lower-cases node names as launch does
    EXPECT_NE(table.at(3).find(" My_Loco_1 dynamic "), std::string::npos) << table.at(3);
}

} // namespace
