// Driver test world: fixture vehicles read through the physics reader, straight real tracks, seeded engines, clean registries.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/test_support.h"
#include "tests/scene/cursor_support.h"
#include "tests/support/log_capture.h"
#include "tests/vehicle/vehicle_support.h"

class TAutoDriver;
class TDynamicObject;
class TTrack;

namespace driver_test {

// tests/driver/fixtures: every share's .fiz files, copied to "dynamic/driver/" of each test's directory.
std::filesystem::path fixture_directory();

// One vehicle of a consist: its name and fixture type (the .fiz file's name without extension).
struct consist_entry {
    std::string name;
    std::string type;
    bool reversed = false;
};

class driver_fixture : public ::testing::Test {
protected:
    driver_fixture();
    ~driver_fixture() override;
    driver_fixture(driver_fixture const &) = delete;
    driver_fixture &operator=(driver_fixture const &) = delete;

    // Straight tracks joined end to end along +z from z = 0, each "name:length". A name that
    // begins with '*' is laid backwards, so its free start is a buffer stop.
    void lay_line(std::vector<std::string> const &pieces, std::string const &environment = "flat");
    TTrack *track(std::string const &name) const;

    // A vehicle of the fixture type spanning offset - length .. offset on the track, made as the
    // scenery makes one (driver kind "headdriver", "reardriver" or "nobody"); the registry owns it.
    // A trainset name holds back the driver's take-over, as inside a trainset.
    TDynamicObject *vehicle(std::string const &name, std::string const &type, std::string const &track_name,
                            double offset, std::string const &driver = "nobody", double velocity = 0.0,
                            bool reversed = false, std::string const &trainset = "");
    // Vehicles from the front, their front at the offset, coupled in order with the bits as a
    // trainset is; the first gets the driver kind and takes over the consist at the end. The
    // first vehicle's driver starts AI-controlled unless told otherwise.
    std::vector<TDynamicObject *> consist(std::vector<consist_entry> const &entries, std::string const &track_name,
                                          double offset, int coupling_bits = 3,
                                          std::string const &driver = "headdriver", bool ai = true);
    // The vehicle's own driver; fails the test when it has none.
    static TAutoDriver &driver_of(TDynamicObject *vehicle);

    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    vehicle_test::null_renderer_scope renderer;
    test_support::log_capture log;
    cursor_test::world world;

private:
    bool physics_log_before_;
    bool debug_mode_before_;
};

} // namespace driver_test
