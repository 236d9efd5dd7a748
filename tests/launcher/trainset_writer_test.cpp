// The trainset writer: the text the loader reads in place of a scenario's own trainset.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "launcher/trainset_writer.h"
#include "tests/support/log_capture.h"

namespace {

// A vehicle type "directory/model" with one skin.
struct catalogue_vehicle {
    std::shared_ptr<ui::vehicle_desc> type = std::make_shared<ui::vehicle_desc>();
    std::shared_ptr<ui::skin_set> skin = std::make_shared<ui::skin_set>();

    // Links type and skin in both directions, as the database does: the type lists the skin, and
    // the skin refers back to its type.
    catalogue_vehicle(std::string const &path, std::string const &skin_name)
    {
        type->path = path;
        skin->vehicle = type;
        skin->skin = skin_name;
        type->skins.push_back(skin);
    }
    // Sets only name, type and skin, so the other fields show the defaults of the description,
    // such as "nobody" and no load. Vehicles made by one object share its type and skin.
    ui::dynamic_desc vehicle(std::string const &name) const
    {
        ui::dynamic_desc result;
        result.name = name;
        result.vehicle = type;
        result.skin = skin;
        return result;
    }
};

TEST(trainset_writer, worked_example_gives_its_four_lines)
{
    catalogue_vehicle const loco("cars/loco", "red");
    catalogue_vehicle const wagon("cars/wagon", "blue");
    ui::trainset_desc trainset;
    // The text is filed under this number; a trainset with -1 would not be written.
    trainset.first_line = 4;
    trainset.name = "t1";
    trainset.track = "tr";
    auto first = loco.vehicle("loco_1");
    first.occupancy = "headdriver";
    first.coupling = 3;
    auto second = wagon.vehicle("wagon_2");
    second.coupling = 3;
    second.parameters = "b";
    second.load_type = "coal";
    second.load_count = 20;
    trainset.vehicles = {first, second};

    // Passing a table keeps the test away from the global settings, where the call without one
    // stores its text.
    std::unordered_map<int, std::string> table;
    ui::write_trainset(trainset, table);
    // The path "cars/wagon" is split, with the skin between its parts: "cars blue wagon". Coupling
    // 3 and parameters "b" join to "3.b", and 20 is followed by its type "coal". The first vehicle
    // has neither, so a plain 3 and a plain 0 are enough.
    EXPECT_EQ(table.at(4), "trainset t1 tr 0.000000 0.000000\n"
                           "node -1 0 loco_1 dynamic cars red loco 0.000000 headdriver 3 0 enddynamic\n"
                           "node -1 0 wagon_2 dynamic cars blue wagon 0.000000 nobody 3.b 20 coal enddynamic\n"
                           "endtrainset\n");
}

} // namespace

namespace {

catalogue_vehicle const coach("cars/coach", "green");

// Builds the smallest trainset that can be written: it has a line, a name, a track and one
// vehicle.
ui::trainset_desc one_vehicle_trainset(ui::dynamic_desc vehicle)
{
    ui::trainset_desc trainset;
    trainset.first_line = 1;
    trainset.name = "t";
    trainset.track = "tr";
    trainset.vehicles.push_back(std::move(vehicle));
    return trainset;
}

// The vehicle's line of the written text, without the trainset's lines.
std::string vehicle_line(ui::dynamic_desc vehicle)
{
    // Cuts out the text's second line, between the first and the second newline. The vehicle has
    // to be a valid one: for one that is left out, the second line would be "endtrainset".
    auto const text = ui::trainset_text(one_vehicle_trainset(std::move(vehicle)));
    auto const start = text.find('\n') + 1;
    return text.substr(start, text.find('\n', start) - start);
}

TEST(trainset_writer, vehicle_items)
{
    // Each row changes one aspect of a default vehicle and gives the complete line, so a side
    // effect on another item shows as well.
    struct row {
        char const *what;
        std::function<void(ui::dynamic_desc &)> change;
        char const *line;
    };
    std::vector<row> const rows{
        {"parameters after coupling 0", [](ui::dynamic_desc &v) { v.parameters = "x"; },
         "node -1 0 c dynamic cars green coach 0.000000 nobody 0.x 0 enddynamic"},
        {"no type without a load", [](ui::dynamic_desc &v) { v.load_type = "coal"; },
         "node -1 0 c dynamic cars green coach 0.000000 nobody 0 0 enddynamic"},
        {"a value as %f", [](ui::dynamic_desc &v) { v.value = -1.f; },
         "node -1 0 c dynamic cars green coach -1.000000 nobody 0 0 enddynamic"},
        {"a destination before the end word, after the loader's filler",
         [](ui::dynamic_desc &v) { v.destination = "stb"; },
         "node -1 0 c dynamic cars green coach 0.000000 nobody 0 0 none stb enddynamic"},
        {"a destination after the load", [](ui::dynamic_desc &v) {
             // With a load the filler "none" comes after the type, giving "5 coal none stb";
             // without one it follows the count directly, as in "0 none stb".
             v.load_count = 5;
             v.load_type = "coal";
             v.destination = "stb";
         },
         "node -1 0 c dynamic cars green coach 0.000000 nobody 0 5 coal none stb enddynamic"},
        {"texts the user typed become one token", [](ui::dynamic_desc &v) {
             // Blank and semicolon become underscores, and of the double slash only the first is
             // replaced: "a b//c/d" gives "a_b_/c/d". The empty load type is written as "none",
             // since a count above 0 needs a type after it.
             v.name = "my loco;1";
             v.load_count = 1;
             v.load_type = "";
             v.parameters = "a b//c/d";
         },
         "node -1 0 my_loco_1 dynamic cars green coach 0.000000 nobody 0.a_b_/c/d 1 none enddynamic"},
        {"an empty name", [](ui::dynamic_desc &v) { v.name.clear(); },
         "node -1 0 none dynamic cars green coach 0.000000 nobody 0 0 enddynamic"},
    };
    for (auto const &row : rows) {
        // A fresh vehicle for every row, so that no change reaches the next one.
        auto vehicle = coach.vehicle("c");
        row.change(vehicle);
        EXPECT_EQ(vehicle_line(vehicle), row.line) << row.what;
    }
}

TEST(scenery_token, bytes_that_would_split_or_cut_the_token)
{
    // Tab, control byte, semicolon and blank are replaced one for one, hence the double underscore
    // for "\x01;". The hex escape ends at the semicolon, which is not a hex digit.
    EXPECT_EQ(ui::scenery_token("a\tb\x01;c d"), "a_b__c_d");
    EXPECT_EQ(ui::scenery_token("a/*b*/ //c /d"), "a_*b*/__/c_/d");
    EXPECT_EQ(ui::scenery_token("\xB9\xE6"), "\xB9\xE6") << "8-bit letters stay";
    EXPECT_EQ(ui::scenery_token("say \"hi\""), "say__hi_") << "a quote would open a quoted token";
    // The word is matched whole and regardless of case, so "Include" gets an underscore, while
    // "included" passes unchanged.
    EXPECT_EQ(ui::scenery_token("Include"), "Include_") << "the tokenizer would read a directive";
    EXPECT_EQ(ui::scenery_token("included"), "included");
    // An empty item would vanish from the line and move every later item forward by one place, so
    // a word is put in for it.
    EXPECT_EQ(ui::scenery_token(""), "none");
}

TEST(trainset_writer, invalid_vehicles_are_left_out_and_named)
{
    // Must exist before the text is made, because the messages are counted from what it records.
    test_support::log_capture log;
    // Unlike a vehicle's name, a directory or skin is not repaired: with a changed one the line
    // would point at something else. A blank, a way out through "..", a semicolon and a directive
    // word each rule the vehicle out.
    catalogue_vehicle const blank("cars x/coach", "green");
    catalogue_vehicle const outside("../cars/coach", "green");
    catalogue_vehicle const bad_skin("cars/coach", "a;b");
    catalogue_vehicle const directive("include/coach", "green");
    ui::trainset_desc trainset = one_vehicle_trainset(coach.vehicle("first"));
    auto skinless = coach.vehicle("skinless");
    // Only this copy loses its skin; the shared coach keeps its own for the vehicles made later.
    skinless.skin.reset();
    trainset.vehicles.push_back(skinless);
    trainset.vehicles.push_back(blank.vehicle("blank"));
    trainset.vehicles.push_back(outside.vehicle("outside"));
    trainset.vehicles.push_back(bad_skin.vehicle("bad_skin"));
    trainset.vehicles.push_back(directive.vehicle("directive"));
    // A valid vehicle after the invalid ones shows that writing goes on past them.
    trainset.vehicles.push_back(coach.vehicle("last"));
    EXPECT_EQ(ui::trainset_text(trainset), "trainset t tr 0.000000 0.000000\n"
                                           "node -1 0 first dynamic cars green coach 0.000000 nobody 0 0 enddynamic\n"
                                           "node -1 0 last dynamic cars green coach 0.000000 nobody 0 0 enddynamic\n"
                                           "endtrainset\n");
    // Exactly one message for each vehicle left out, with its name.
    for (auto const *name : {"skinless", "blank", "outside", "bad_skin", "directive"}) {
        EXPECT_EQ(log.count(std::string("trainset contains invalid vehicle ") + name), 1u) << name;
    }

    // With no valid vehicle left, the opening and closing lines are still written, so the text
    // remains a complete trainset.
    ui::trainset_desc empty = one_vehicle_trainset(skinless);
    EXPECT_EQ(ui::trainset_text(empty), "trainset t tr 0.000000 0.000000\nendtrainset\n");
}

TEST(trainset_writer, the_first_text_under_a_line_stays_and_unreplaceable_ones_are_not_written)
{
    std::unordered_map<int, std::string> table;
    auto trainset = one_vehicle_trainset(coach.vehicle("a"));
    ui::write_trainset(trainset, table);
    // A copy and not a reference: a reference would change along with the table, and the
    // comparison below could never fail.
    auto const first = table.at(1);
    trainset.vehicles[0].name = "b";
    ui::write_trainset(trainset, table);
    EXPECT_EQ(table.at(1), first);
    // A trainset without a line must add no entry, not even one under the key -1, so the table
    // still holds one text.
    trainset.first_line = -1;
    ui::write_trainset(trainset, table);
    EXPECT_EQ(table.size(), 1u);
}

} // namespace
