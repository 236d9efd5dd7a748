// The demo scenario with a driver aboard its locomotive: the shipped demo leaves the train unmanned.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/core/test_support.h"

namespace test_support {

// Seats the locomotive's driver in its front cab in the copy of demo.scn under the content root,
// as in a scenario the player drives; the train runs without a timetable.
inline void man_demo_locomotive(std::filesystem::path const &content_root)
{
    auto const scenario = content_root / "scenery" / "demo.scn";
    auto text = read_file(scenario);
    std::string const unmanned = "demo_loco demo_loco 0 nobody ";
    auto const at = text.find(unmanned);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, unmanned.size(), "demo_loco demo_loco 0 headdriver ");
    // a named train would look for its timetable file, which the demo does not have
    std::string const named = "trainset demo_train ";
    auto const train = text.find(named);
    ASSERT_NE(train, std::string::npos);
    text.replace(train, named.size(), "trainset none ");
    std::ofstream(scenario, std::ios::binary | std::ios::trunc) << text;
}

} // namespace test_support
