// The demo scenario without a driver aboard its locomotive: the shipped demo seats one in the front cab.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/core/test_support.h"

namespace test_support {

// Leaves the locomotive unmanned in the copy of demo.scn under the content root, for runs that
// work the train's physics by hand: no driver lights it, keeps its cab active or moves a control.
inline void unman_demo_locomotive(std::filesystem::path const &content_root)
{
    auto const scenario = content_root / "scenery" / "demo.scn";
    auto text = read_file(scenario);
    std::string const manned = "demo_loco demo_loco 0 headdriver ";
    auto const at = text.find(manned);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, manned.size(), "demo_loco demo_loco 0 nobody ");
    std::ofstream(scenario, std::ios::binary | std::ios::trunc) << text;
}

} // namespace test_support
