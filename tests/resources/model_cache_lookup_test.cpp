// The model cache: keys, probe order, copies per user number, remembered failures, textures directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings.h"
#include "model_formats_support.h"
#include "model_test_support.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "../core/test_support.h"
#include "../support/log_capture.h"

namespace {

using namespace model_formats_testing;

// Gives a one-triangle text model. The textures test passes a map name so that loading the model
// makes the renderer look up a material.
std::string text_model(std::string const &map = "none") {
    model_testing::text_block block;
    block.material = "wire: false wirewidth: 1 opacity: 100 map: " + map;
    block.geometry = model_testing::triangle_geometry("0 0 0 0 0 1 0 0 1 0 0 1 0 0 1");
    return block.text();
}

// A one-node binary model.
std::string binary_model() { return e3d_file(sub0({record{}})); }

// Tests write model files into a scratch directory that is also the working directory, then fetch
// them by relative name. The member order matters: cwd needs scratch to exist, and the cache,
// declared last, is destroyed first, while the renderer is still there.
class model_cache_lookup : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // console only: the capture sees it, no log files
    }

    void write(std::string const &relative, std::string const &bytes) { scratch.write(relative, bytes); }
    void remove(std::string const &relative) {
        // The file resolver keeps earlier results, so deleting a file is not enough; without
        // clearing them it could still be reported as present.
        std::filesystem::remove(scratch.path() / relative);
        clear_file_resolver_cache();
    }

    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    model_testing::renderer_scope renderer;
    test_support::log_capture log;
    model_cache cache;
};

TEST_F(model_cache_lookup, name_forms_share_one_model) {
    write("models/foo.t3d", text_model());
    // The arguments after the name are: dynamic or not, whether a missing file is reported, and
    // the user number, where 0 asks for the shared model.
    auto *const model = cache.fetch("Models/Foo.T3D", false, true, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(cache.fetch("models/foo", false, true, 0), model);
    EXPECT_EQ(cache.fetch("foo.t3d", false, true, 0), model);
}

TEST_F(model_cache_lookup, a_found_model_is_found_again_without_the_disk) {
    write("models/house.e3d", binary_model());
    auto *const model = cache.fetch("house", false, true, 0);
    ASSERT_NE(model, nullptr);
    remove("models/house.e3d"); // a second probe would now fail
    EXPECT_EQ(cache.fetch("house", false, true, 0), model);
    // This spelling was not asked for before and the file is gone, so the cache must also know the
    // model by the path where it was found.
    EXPECT_EQ(cache.fetch("models/house", false, true, 0), model);
    EXPECT_EQ(cache.fetch("MODELS/House.e3d", false, true, 0), model);
}

TEST_F(model_cache_lookup, clearing_forgets_models_and_failures) {
    write("models/house.e3d", binary_model());
    ASSERT_NE(cache.fetch("house", false, true, 0), nullptr);
    EXPECT_EQ(cache.fetch("ghost", false, false, 0), nullptr);
    cache.clear();
    // Removed only after the clear, so a hit below could come only from an entry that survived it.
    remove("models/house.e3d");
    // The failed name now has a file. If the failure were still remembered, the last fetch would
    // return null.
    write("ghost.t3d", text_model());
    EXPECT_EQ(cache.fetch("house", false, false, 0), nullptr); // read again: gone from the disk
    EXPECT_NE(cache.fetch("ghost", false, true, 0), nullptr);
}

TEST_F(model_cache_lookup, a_user_number_gets_its_own_copy) {
    write("cab.t3d", text_model());
    auto *const own = cache.fetch("cab", true, true, 3);
    auto *const shared = cache.fetch("cab", true, true, 0);
    // The sign counts: -3 is neither the shared model nor the copy of user 3.
    auto *const negative = cache.fetch("cab", true, true, -3);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(negative, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_NE(negative, own);
    EXPECT_NE(negative, shared);
    // With the file gone, the repeated fetches can be answered only from the cache.
    remove("cab.t3d");
    EXPECT_EQ(cache.fetch("cab", true, true, 3), own);
    EXPECT_EQ(cache.fetch("Cab.t3d", true, true, 0), shared);
}

TEST_F(model_cache_lookup, probe_order_prefers_binary_and_the_plain_name) {
    write("house.e3d", binary_model());
    write("house.t3d", text_model());
    // Unreadable on purpose: if models/ were probed before the plain name, the fetch would run
    // into this file.
    write("models/house.e3d", "not a model");
    auto const *house = cache.fetch("house", false, true, 0);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->model_name, "house");
    // The log line shows that house.e3d was chosen although house.t3d lies beside it.
    EXPECT_EQ(log.count("Loading binary format 3d model data from \"house.e3d\"..."), 1u);

    write("models/shed.t3d", text_model());
    auto const *shed = cache.fetch("shed", false, true, 0);
    ASSERT_NE(shed, nullptr);
    // shed exists only under models/, and the name it was found under keeps that directory but not
    // the extension.
    EXPECT_EQ(shed->model_name, "models/shed");
}

TEST_F(model_cache_lookup, a_missing_model_is_reported_once) {
    EXPECT_EQ(cache.fetch("ghost", false, true, 0), nullptr);
    write("ghost.t3d", text_model()); // appears later: still remembered as missing
    // A different spelling of the same name must hit the same remembered failure, so the message
    // is still logged once after two fetches.
    EXPECT_EQ(cache.fetch("Ghost.t3d", false, true, 0), nullptr);
    EXPECT_EQ(log.count("Bad file: failed to locate 3d model file \"ghost\""), 1u);

    log.clear();
    // A name not used before, so this is a fresh failure; with reporting off it must log nothing
    // at all.
    EXPECT_EQ(cache.fetch("optional", true, false, 0), nullptr);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(cache.fetch("../outside", false, true, 0), nullptr);
    EXPECT_EQ(log.count_starting("Bad file: refused path outside the data tree"), 1u);
}

TEST_F(model_cache_lookup, textures_directory_points_beside_the_model_while_it_loads) {
    write("dir/sub/house.t3d", text_model("brick"));
    write("dir/sub/bad.e3d", "E3D0 broken");
    auto &settings = global_settings();
    // A reference to the renderer's own list, so it shows lookups made by later fetches and can be
    // emptied between them.
    auto &lookups = renderer.renderer().lookups;

    ASSERT_NE(cache.fetch("dir/sub/house", false, true, 0), nullptr);
    ASSERT_FALSE(lookups.empty());
    for (auto const &lookup : lookups) {
        EXPECT_EQ(lookup.textures_directory, "textures/dir/sub/") << lookup.name;
    }
    EXPECT_EQ(settings.textures_directory, "textures/");

    // The exception must not escape from fetch, and the directory setting must be put back on this
    // path too.
    EXPECT_EQ(cache.fetch("dir/sub/bad", false, true, 0), nullptr); // the reader throws
    EXPECT_EQ(settings.textures_directory, "textures/");

    lookups.clear();
    // User number 1 asks for a separate copy, so the file is loaded again and new lookups are
    // made.
    ASSERT_NE(cache.fetch("dir/sub/house", true, true, 1), nullptr); // dynamic: unchanged
    ASSERT_FALSE(lookups.empty());
    EXPECT_EQ(lookups.front().textures_directory, "textures/");
}

// find_or_load works on one cache shared by the process, which outlives the fixture; other tests
// using it should not rely on "lamp" being unknown.
TEST_F(model_cache_lookup, the_process_cache_serves_find_or_load) {
    write("models/lamp.t3d", text_model());
    auto *const lamp = model_cache::find_or_load("lamp", false);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(model_cache::find_or_load("models/lamp", false, true, 0), lamp);
    EXPECT_NE(cache.fetch("lamp", false, true, 0), lamp); // another cache loads its own
}

} // namespace
