// The demo train: the demo locomotive and ten demo wagons read from the project's content and
// coupled on a straight line, as the demo world forms it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fiz_support.h"
#include "motion_support.h"
#include "physics/physics_types.h"

namespace physics_test {

// Reads the train into the line; the vehicles in line order, the locomotive first. The
// locomotive heads the train toward -x, so it stands turned: its end 1 faces the first wagon's
// end 1. The wagons follow in increasing x, as the line wants them. `moving` sets the vehicles up
// as a train that starts on the move does (pipes charged, brakes released), else braked.
inline std::vector<TVehiclePhysics *> add_demo_train(fiz_test::fiz_files const &files, straight_line &line,
                                                     bool moving = false) {
    auto read = [&files](char const *type) {
        auto result = files.read("dynamic/demo/", type);
        EXPECT_TRUE(result.ok) << type;
        return std::move(result.vehicle);
    };
    std::vector<TVehiclePhysics *> train;
    double x = 0.0;
    auto *loco = &line.add(read("demo_loco"), x, true);
    train.push_back(loco);
    double previous_half = loco->L / 2.0;
    for (int i = 0; i < 10; ++i) {
        auto wagon = read("demo_wagon");
        x += previous_half + wagon->L / 2.0;
        previous_half = wagon->L / 2.0;
        train.push_back(&line.add(std::move(wagon), x));
    }
    for (auto *vehicle : train) {
        vehicle->CheckParameters(moving);
        vehicle->MassWithLoad();
    }
    int const bits = coupling::mechanical | coupling::pneumatic | coupling::main_hose;
    EXPECT_TRUE(loco->CoupleTo(1, 1, train[1], bits, true, false));
    for (std::size_t i = 1; i + 1 < train.size(); ++i) {
        EXPECT_TRUE(train[i]->CoupleTo(0, 1, train[i + 1], bits, true, false));
    }
    return train;
}

} // namespace physics_test
