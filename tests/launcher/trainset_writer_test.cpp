// The trainset writer: the text the loader reads in place of a scenario's own trainset.
#include <memory>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "launcher/trainset_writer.h"

namespace {

// A vehicle type "directory/model" with one skin.
struct catalogue_vehicle {
    std::shared_ptr<ui::vehicle_desc> type = std::make_shared<ui::vehicle_desc>();
    std::shared_ptr<ui::skin_set> skin = std::make_shared<ui::skin_set>();

    catalogue_vehicle(std::string const &path, std::string const &skin_name)
    {
        type->path = path;
        skin->vehicle = type;
        skin->skin = skin_name;
        type->skins.push_back(skin);
    }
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

    std::unordered_map<int, std::string> table;
    ui::write_trainset(trainset, table);
    EXPECT_EQ(table.at(4), "trainset t1 tr 0.000000 0.000000\n"
                           "node -1 0 loco_1 dynamic cars red loco 0.000000 headdriver 3 0 enddynamic\n"
                           "node -1 0 wagon_2 dynamic cars blue wagon 0.000000 nobody 3.b 20 coal enddynamic\n"
                           "endtrainset\n");
}

} // namespace
