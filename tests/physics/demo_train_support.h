// The demo locomotive with demo wagons behind it, read from the content files onto a straight line.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "fiz_support.h"
#include "motion_support.h"
#include "physics/physics_types.h"

namespace physics_test {

// The locomotive heads the train toward -x, so it stands turned: its end 1 faces the first
// wagon's end 1. The wagons follow in increasing x, as the line wants them, all coupled with
// both air hoses. Every vehicle starts ready to depart, or braked. The locomotive comes first.
inline std::vector<TVehiclePhysics *> demo_goods_train(straight_line &line, fiz_test::fiz_files const &files,
                                                       int wagons, bool ready) {
    auto read = [&files](char const *type) {
        auto result = files.read("dynamic/demo/", type);
        EXPECT_TRUE(result.ok) << type;
        return std::move(result.vehicle);
    };
    std::vector<TVehiclePhysics *> train;
    double x = 0.0;
    auto loco = read("demo_loco");
    double previous_half = loco->L / 2.0;
    train.push_back(&line.add(std::move(loco), x, true));
    for (int i = 0; i < wagons; ++i) {
        auto wagon = read("demo_wagon");
        x += previous_half + wagon->L / 2.0;
        previous_half = wagon->L / 2.0;
        train.push_back(&line.add(std::move(wagon), x));
    }
    for (auto *vehicle : train) {
        vehicle->CheckParameters(ready);
        vehicle->MassWithLoad();
    }
    int const bits = coupling::mechanical | coupling::pneumatic | coupling::main_hose;
    EXPECT_TRUE(train[0]->CoupleTo(1, 1, train[1], bits, true, false));
    for (std::size_t i = 1; i + 1 < train.size(); ++i) {
        EXPECT_TRUE(train[i]->CoupleTo(0, 1, train[i + 1], bits, true, false));
    }
    return train;
}

// The frame both demo-train tests step by: five physics steps of 10 ms.
inline constexpr double demo_dt = 0.01; // s
inline constexpr int demo_sub_steps = 5;
inline constexpr double demo_frame = demo_dt * demo_sub_steps;

// Steps the line a frame at a time until the condition holds, and gives the time that took; -1
// past the limit, or when after_frame (run after every frame) returns false.
inline double step_frames_until(straight_line &line, std::function<bool()> const &condition, double limit,
                                std::function<bool()> const &after_frame) {
    double t = 0.0;
    while (!condition()) {
        if (t > limit) {
            return -1.0;
        }
        line.step(demo_dt, demo_sub_steps);
        t += demo_frame;
        if (!after_frame()) {
            return -1.0;
        }
    }
    return t;
}

} // namespace physics_test
