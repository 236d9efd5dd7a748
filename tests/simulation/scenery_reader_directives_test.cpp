// The scenery directives: origins and rotation, weather, camera presets, time, circuits, assignments and settings.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "events/memcell.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "scenery_reader_support.h"

namespace {

using scenery_reader_test::reader_test;

// An unregistered name gives a NaN vector instead of a null access. NaN compares unequal to
// everything, so a missing cell fails both EXPECT_EQ and EXPECT_NEAR in the tests below.
glm::dvec3 cell_location(std::string const &name)
{
    auto const *cell = simulation::memcell_registry.find(name);
    return cell != nullptr ? cell->location : glm::dvec3(std::nan(""));
}

TEST_F(reader_test, nested_origins_add_up_and_an_extra_endorigin_is_reported)
{
    copy_fixture("origins.scn", "scenery/origins.scn");
    load("origins.scn");
    EXPECT_EQ(cell_location("inner"), glm::dvec3(100, 0, 50));
    EXPECT_EQ(cell_location("outer"), glm::dvec3(100, 0, 0));
    EXPECT_EQ(cell_location("plain"), glm::dvec3(0, 0, 0));
    EXPECT_EQ(errors(), std::vector<std::string>{"Bad origin: endorigin instruction with empty origin stack in file "
                                                 "\"scenery/origins.scn\" (line 9)"});
}

TEST_F(reader_test, only_the_vertical_angle_moves_points_and_model_angles_add_the_rotation)
{
    // A rotate replaces the one before it: under 0 90 0 the point (10, 0, 0) turns to (0, 0, -10),
    // but after rotate 10 0 0 the same input stays at exactly (10, 0, 0), with nothing left of the
    // 90 degrees.
    write("rotate.scn", "rotate 0 90 0\n"
                        "node -1 0 turned memcell 10 0 0 none 0 0 none endmemcell\n"
                        "rotate 10 0 0\n"
                        "node -1 0 tilted memcell 10 0 0 none 0 0 none endmemcell\n"
                        "node -1 0 signal model 10 0 0 5 notload none endmodel\n");
    load("rotate.scn");
    auto const turned = cell_location("turned");
    EXPECT_NEAR(turned.x, 0.0, 1e-6);
    EXPECT_EQ(turned.y, 0.0);
    EXPECT_NEAR(turned.z, -10.0, 1e-6);
    EXPECT_EQ(cell_location("tilted"), glm::dvec3(10, 0, 0));
    auto const *model = simulation::model_registry.find("signal");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Angles, glm::vec3(10.f, 5.f, 0.f));
    EXPECT_EQ(model->location, glm::dvec3(10, 0, 0));
}

TEST_F(reader_test, atmo_draws_fog_then_overcast_from_the_simulation_engine)
{
    // 500 and 1500 bound the fog draw, the three ones are skipped, and the negative overcast -1.5
    // asks for a draw between 0 and 1.5 instead of a fixed value.
    write("atmo.scn", "atmo 0 0 0 500 1500 1 1 1 -1.5 endatmo\n");
    std::vector<std::pair<float, float>> runs;
    for (int run = 0; run < 2; ++run) {
        // Both runs need the same start: the seed fixes the draws, and the fog end must be put
        // back because the first load overwrites it and its value before atmo decides whether
        // three tokens are skipped.
        global_settings().simulation_random_engine.seed(42);
        global_settings().fog_end = 7500.f;
        load("atmo.scn");
        runs.emplace_back(global_settings().fog_end, global_settings().overcast);
    }
    EXPECT_GE(runs[0].first, 500.f);
    EXPECT_LE(runs[0].first, 1500.f);
    EXPECT_GE(runs[0].second, 0.f);
    EXPECT_LE(runs[0].second, 1.5f);
    EXPECT_EQ(runs[0], runs[1]);
    // the fog end is the first draw, the overcast the second
    global_settings().simulation_random_engine.seed(42);
    // The comparison is exact, so bounds, order and the narrowing to float must match the
    // reader's. One more draw from this engine before or between the two would change the result.
    auto const fog = static_cast<float>(random_uniform_sim(500.0, 1500.0));
    auto const overcast = static_cast<float>(random_uniform_sim(0.0, 1.5));
    EXPECT_EQ(runs[0], std::make_pair(fog, overcast));
    EXPECT_TRUE(errors().empty());
}

TEST_F(reader_test, atmo_skips_three_tokens_only_while_the_fog_end_is_not_zero)
{
    write("atmo.scn", "atmo 0 0 0 500 500 0.7 endatmo\n");
    // The value held before the directive decides, not the 500 just read: with zero here, 0.7 is
    // taken straight as the overcast. Judged by the new value, the skipped tokens would start with
    // 0.7 and endatmo.
    global_settings().fog_end = 0.f;
    load("atmo.scn");
    EXPECT_FLOAT_EQ(global_settings().overcast, 0.7f);
    EXPECT_FLOAT_EQ(global_settings().fog_end, 500.f);
}

TEST_F(reader_test, atmo_with_a_non_numeric_overcast_keeps_it_and_skips_to_the_end)
{
    // the message names the line of the keyword, not the one of the bad token
    write("atmo.scn", "\natmo 0 0 0\n500 500\n1 1 1\nx 0.9 endatmo\n"
                      "node -1 0 after memcell 0 0 0 none 0 0 none endmemcell\n");
    // 0.25 differs from the 0.9 behind the bad token, so a reader that took the next number
    // instead would be noticed. The equal bounds 500 500 make the fog end predictable without a
    // seed.
    global_settings().overcast = 0.25f;
    load("atmo.scn");
    EXPECT_FLOAT_EQ(global_settings().overcast, 0.25f);
    EXPECT_FLOAT_EQ(global_settings().fog_end, 500.f);
    EXPECT_EQ(errors(), std::vector<std::string>{"Bad scenario: failed to read \"atmo\" (overcast \"x\" is not a "
                                                 "number) in file \"scenery/atmo.scn\" (line 2)"});
    EXPECT_NE(simulation::memcell_registry.find("after"), nullptr);
}

TEST_F(reader_test, camera_presets_by_count_and_index)
{
    struct row {
        std::string text;
        int preset;             // -1: nothing stored
        glm::dvec3 position;
        glm::dvec3 angles_deg;
    };
    // An index of -1, or none at all, takes the preset after the last one used, so the rows depend
    // on their order: 0, 1, 2, then 5 by explicit index, then 6. The coordinate x is no number and
    // reads as 0, and missing angles stay 0.
    std::vector<row> const rows{
        {"camera 1 2 3 90 180 0 endcamera", 0, {1, 2, 3}, {90, 180, 0}},
        {"camera 4 5 6 0 0 0 -1 endcamera", 1, {4, 5, 6}, {0, 0, 0}},
        {"camera 7 8 9 endcamera", 2, {7, 8, 9}, {0, 0, 0}},
        {"camera 1 x 3 45 0 0 5 endcamera", 5, {1, 0, 3}, {45, 0, 0}},
        {"camera 1 1 1 0 0 0 10 endcamera", -1, {}, {}},
        // the text ends before a seventh token: the next preset, as with fewer numbers
        {"camera 2 2 2 0 90 0", 6, {2, 2, 2}, {0, 90, 0}},
    };
    // One file holds all rows because the running index carries over from camera to camera. The
    // row without endcamera has to stay last, as it relies on the end of the text.
    std::string text;
    for (auto const &entry : rows) {
        text += entry.text + "\n";
    }
    write("camera.scn", text);
    load("camera.scn");
    auto const &settings = global_settings();
    for (auto const &entry : rows) {
        if (entry.preset < 0) {
            continue;
        }
        auto const index = static_cast<std::size_t>(entry.preset);
        EXPECT_EQ(settings.free_camera_positions[index], entry.position) << entry.text;
        EXPECT_EQ(settings.free_camera_angles[index], entry.angles_deg * 0.017453292519943295) << entry.text;
    }
    EXPECT_EQ(settings.camera_preset_index, 6); // the preset index 10 stored nothing
}

TEST_F(reader_test, time_sets_the_clock_and_the_offset_from_the_override)
{
    global_settings().scenario_time_override = 9.5f;
    write("time.scn", "time 7:05 endtime\n");
    load("time.scn");
    EXPECT_EQ(scenario_clock::hour, 7);
    EXPECT_EQ(scenario_clock::minute, 5);
    // The offset is the override minus the scenario's time: 7:05 is 7.0833 hours, and 9.5 - 7.0833
    // = 2.4167.
    EXPECT_NEAR(global_settings().scenario_time_offset, 2.4166667f, 1e-5f);

    global_settings().scenario_time_override = std::nanf("");
    write("hour.scn", "time 8 endtime\n");
    load("hour.scn");
    EXPECT_EQ(scenario_clock::hour, 8);
    // The five is left over from the first load, since an hour alone does not touch the minute, so
    // the two loads cannot be swapped.
    EXPECT_EQ(scenario_clock::minute, 5);
}

TEST_F(reader_test, isolated_circuit_goes_to_known_tracks_and_reports_missing_ones)
{
    copy_fixture("tracks.inc", "scenery/tracks.inc");
    // The track t3 is not among the included ones. Its report does not stop the reading, and the
    // area line that follows still links b1 to a1.
    write("isolated.scn", "include tracks.inc end\nisolated b1 t1 t3 endisolated\narea a1 b1 endarea\n");
    load("isolated.scn");
    auto const *track = simulation::track_registry.find("t1");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->Isolated.size(), 1u);
    EXPECT_EQ(track->Isolated.front()->name, "b1");
    ASSERT_NE(track->Isolated.front()->Area, nullptr);
    EXPECT_EQ(track->Isolated.front()->Area->name, "a1");
    EXPECT_EQ(errors(), std::vector<std::string>{"Bad scenario: track \"t3\" not found"});
}

TEST_F(reader_test, assignment_texts_keep_the_first_per_language_and_lose_polish_letters)
{
    copy_fixture("tracks.inc", "scenery/tracks.inc");
    // "\xb3\xf3" are the Windows-1250 letters l-stroke and o-acute
    write("assign.scn", "include tracks.inc end\ntrainset tr t1 0 0\n"
                        "assignment en first pl \"\xb3\xf3\" en second endassignment\nendtrainset\n");
    load("assign.scn");
    auto const &texts = last_state->scratch.trainset.assignment;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.at("en"), "first");
    EXPECT_EQ(texts.at("pl"), "lo");
}

TEST_F(reader_test, config_refuses_command_keys_and_reads_on)
{
    // The refused key takes its quoted value along, so fpslimit is read as the next key. The limit
    // is kept as the time of one frame, 20 per second becoming 0.05.
    write("config.scn", "config execonexit \"rm -rf x\" fpslimit 20 endconfig\n");
    load("config.scn");
    EXPECT_EQ(global_settings().execonexit, "");
    EXPECT_FLOAT_EQ(global_settings().fpslimit, 1.f / 20.f);
    EXPECT_EQ(errors(), std::vector<std::string>{"Bad scenario: setting \"execonexit\" is not allowed in a scenario"});
}

} // namespace
