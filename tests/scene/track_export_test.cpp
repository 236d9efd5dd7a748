// Writing tracks back as scenery text: the round trip of every kind, and what the text keeps or leaves out.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/parser.h"
#include "tests/core/test_support.h"
#include "tests/scene/track_support.h"

namespace {

using track_test::straight;

// What a piece read from text must have again after being written and read back.
struct piece_fields {
    std::string name;
    int kind = 0, subtype = 0, quality = 0, damage = 0, environment = 0, category = 0;
    std::vector<float> numbers; // gauge, friction, sound, texture length, bed, overhead, vradius
    std::vector<double> paths;
    std::vector<std::string> events, circuits, materials;
    double velocity = 0.0, switch_velocity = 0.0, range_max = 0.0, range_min = 0.0;
    glm::dvec3 location{};
    bool visible = false;
    std::string friction_cell, rail_profile;
    std::uint32_t rail_profile_index = 0;
    // Compares every member exactly, floats included, so the written text must carry enough
    // digits. A new member joins the comparison by itself but also has to be filled in fields_of,
    // or it is equal on both sides for no reason.
    bool operator==(piece_fields const &) const = default;
};

// Replaces pointers and material handles by names, because the objects of a reloaded world are
// different ones and only their names can be compared.
piece_fields fields_of(TTrack const &piece, track_test::world const &world)
{
    piece_fields f;
    f.name = piece.name;
    f.kind = piece.Kind;
    f.subtype = piece.Subtype;
    f.quality = piece.Quality;
    f.damage = piece.DamageFlags;
    f.environment = piece.Environment;
    f.category = piece.CategoryFlags;
    f.numbers = {piece.Gauge,     piece.RailFriction, piece.SoundDistance, piece.TextureLength, piece.BedHeight,
                 piece.BedWidth,  piece.BedSlope,     piece.RollRaise,     piece.Overhead,      piece.VRadius};
    for (auto const &path : piece.Paths) {
        // Each path adds 15 numbers: four points of three, then two rolls and the radius.
        for (auto const &v : {path.start_point, path.start_control, path.end_control, path.end_point}) {
            f.paths.insert(f.paths.end(), {v.x, v.y, v.z});
        }
        f.paths.insert(f.paths.end(), {path.start_roll, path.end_roll, path.radius});
    }
    for (auto const *list : {&piece.Event0, &piece.EventAll0, &piece.Event1, &piece.EventAll1, &piece.Event2,
                             &piece.EventAll2}) {
        for (auto const &entry : *list) {
            // A bound entry reads "name=event" and an unbound one just "name". A hidden entry has
            // no name of its own and begins with "=".
            f.events.push_back(entry.name + (entry.event != nullptr ? "=" + entry.event->name : ""));
        }
        // Closes each list, so an entry that moves from Event0 to EventAll0 changes the result
        // although its name is the same.
        f.events.push_back("|");
    }
    for (auto const *circuit : piece.Isolated) {
        f.circuits.push_back(circuit->name);
    }
    f.materials = {world.material_name(piece.PrimaryMaterial), world.material_name(piece.SecondaryMaterial)};
    // Pieces with an extension give three materials and the others two, so an extension lost on
    // the way shows up as well.
    if (piece.SwitchExtension) {
        f.materials.push_back(world.material_name(piece.SwitchExtension->TrackbedMaterial));
        f.switch_velocity = piece.SwitchExtension->SwitchVelocity;
    }
    f.velocity = piece.VelocityLimit;
    f.range_max = piece.range_max_squared;
    f.range_min = piece.range_min_squared;
    f.location = piece.location;
    f.visible = piece.visible;
    f.friction_cell = piece.FrictionCellName;
    f.rail_profile = piece.RailProfileName;
    f.rail_profile_index = piece.RailProfileIndex;
    return f;
}

class track_export : public ::testing::Test {
protected:
    void SetUp() override { cwd = std::make_unique<test_support::working_directory>(scratch.path()); }
    // Leaves the scratch folder before the member that owns it is destroyed.
    void TearDown() override { cwd.reset(); }

    // The names the kinds fixture binds to.
    void add_named_objects()
    {
        world.add_event("ev_pass");
        // Unlike in the binding tests, the names with "missing" are registered here too, so those
        // references bind.
        world.add_event("ev_missing");
        world.add_event("t1:event2");
        world.add_event("sw1:forced+");
        world.add_memcell("fc1");
        world.add_memcell("fc_missing");
        world.add_model("tt1");
    }
    std::string export_all() const
    {
        std::ostringstream text;
        // Pieces are written in registry order, so reading the text back gives the same order and
        // the snapshots can be compared index by index.
        for (auto const &piece : simulation::track_registry) {
            piece->export_text(text);
        }
        return text.str();
    }
    std::vector<piece_fields> all_fields() const
    {
        std::vector<piece_fields> result;
        for (auto const &piece : simulation::track_registry) {
            result.push_back(fields_of(*piece, world));
        }
        return result;
    }

    test_support::scratch_directory scratch;
    std::unique_ptr<test_support::working_directory> cwd;
    track_test::world world;
};

TEST_F(track_export, every_kind_reads_back_the_same)
{
    // The profile is looked for under the working directory, so the copy must be there before the
    // piece that names it is loaded.
    std::filesystem::create_directories(scratch.path() / "models/tory");
    std::filesystem::copy_file(track_test::fixture_path("profiles/railprofile_thirteen.txt"),
                               scratch.path() / "models/tory/railprofile_thirteen.txt");
    add_named_objects();
    world.load_fixture("track_kinds.scn");
    world.load(straight("far", "123456.78 0.25 -98765.4321", "123456.78 0.25 -98715.4321", "railprofile thirteen"));
    world.bind();
    auto const first_text = export_all();
    auto const first_fields = all_fields();
    // far was loaded last and so is at the back. An index of 1 shows that its own profile was
    // found; with the default on both sides the comparison would prove nothing about it.
    ASSERT_EQ(first_fields.back().rail_profile_index, 1u);

    world.reload();
    // The named objects are put back before binding, otherwise the entries would come back unbound
    // and differ from the first snapshot.
    add_named_objects();
    world.load(first_text);
    world.bind();
    // Equal texts show that writing is stable, but a value the writer leaves out would be missing
    // from both; the field comparison below catches that.
    EXPECT_EQ(export_all(), first_text);
    auto const second_fields = all_fields();
    ASSERT_EQ(second_fields.size(), first_fields.size());
    for (std::size_t i = 0; i < first_fields.size(); ++i) {
        EXPECT_EQ(second_fields[i], first_fields[i]) << first_fields[i].name;
    }
}

TEST_F(track_export, far_coordinates_keep_every_digit)
{
    world.load(straight("far", "123456.78 0 5", "123456.78 0 55"));
    std::ostringstream text;
    world.track("far")->export_body(text);
    // A stream's default six digits would turn this into 123457, so the test looks for the full
    // number between spaces.
    EXPECT_NE(text.str().find(" 123456.78 0 5 "), std::string::npos);
    cParser parser(text.str(), cParser::source_kind::text);
    EXPECT_EQ(parser.take_string(), "track");
    for (int i = 0; i < 9; ++i) {
        parser.take_string(); // kind word and the numbers up to the first point
    }
    EXPECT_EQ(parser.take_double(), 123456.78);
}

TEST_F(track_export, hidden_entries_and_inherited_beds)
{
    world.add_event("p:event1");
    world.load(straight("p", "0 0 0", "0 0 50") +
               track_test::track_node("s", "switch 0 1.435 0.15 25 20 0 flat unvis 0 0 50 0 0 0 0 0 0 0 0 0 80 0 0 "
                                           "0 0 50 0 0 0 10 0 0 -10 3 0 80 0 300 trackbed swbed") +
               track_test::track_node("q", "normal 0 1.435 0.15 25 20 0 flat vis rail 4 none 0.2 1.8 0.9 "
                                           "0 0 80 0 0 0 0 0 0 0 0 0 130 0 0"));
    world.bind();
    // The entry has to exist in memory first, or its absence from the text would mean nothing.
    ASSERT_EQ(world.track("p")->Event1.size(), 1u);
    std::ostringstream p_text;
    world.track("p")->export_body(p_text);
    EXPECT_EQ(p_text.str().find("event1"), std::string::npos); // binding adds it again on re-reading

    // q had no side material; it took the switch's bed and writes it like one it read.
    std::ostringstream q_text;
    world.track("q")->export_body(q_text);
    // Only the material word changes, from none to swbed; the three bed sizes are still q's own.
    EXPECT_NE(q_text.str().find(" vis rail 4 swbed 0.2 1.8 0.9 "), std::string::npos);
}

TEST_F(track_export, rolled_bed_writes_the_height_as_read)
{
    world.load(track_test::track_node("c", "normal 0 1.435 0.15 25 20 0 flat vis rail 4 bed 0.2 1.8 0.9 "
                                           "0 0 0 10 0 0 0 0 0 0 0 0 50 -10 0"));
    auto const &piece = *world.track("c");
    // Nothing is bound here, so the raise and the shape flag come from loading the rolls of 10 and
    // -10.
    EXPECT_NEAR(piece.RollRaise, 0.1302, 1e-4);
    EXPECT_EQ(piece.ShapeFlags, 1);
    std::ostringstream text;
    piece.export_body(text);
    // The raise is kept apart from BedHeight and must not be mixed into the written 0.2, or the
    // height would shift again with each round of writing and reading.
    EXPECT_NE(text.str().find(" bed 0.2 1.8 0.9 0 0 0 10 "), std::string::npos);
}

} // namespace
