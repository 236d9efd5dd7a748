// The scenario scan over the fixture tree: comment lines, trainsets, vehicle look-ups and their messages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "launcher_fixture.h"

namespace {

// Checks what a scenario scan makes of scenery files: title, description and picture from comment
// lines, trainsets with their line numbers, and vehicles matched to skin records. The fixture
// loads the skin database before it scans, because the scan looks vehicles up there, and it
// empties the log in between so that message checks see the scan's lines alone. Tests then pick a
// scenario by path and read its trainsets. The other tests hand the reader a parser directly, scan
// a directory without scenery, or scan the shipped content, with a database of their own.
class scenario_scan : public launcher_test::data_test {
protected:
    scenario_scan()
    {
        database.load();
        log.clear();
        scenarios.scan_directory();
    }

    // Searches the list by path. A miss is recorded with ADD_FAILURE, which works in a function
    // that returns a value, where the ASSERT macros do not compile.
    ui::scenery_desc const &scenario(std::string const &path) const
    {
        for (auto const &scenery : scenarios.scenarios) {
            if (scenery.path == path) {
                return scenery;
            }
        }
        ADD_FAILURE() << "no scenario " << path;
        // Static, so that the reference returned after a miss stays valid once the call has ended.
        static ui::scenery_desc const none;
        return none;
    }

    // Must stay declared before the list: members are initialised in declaration order, and the
    // list is constructed from the database.
    ui::skin_database database;
    ui::scenery_list scenarios{database};
};

TEST_F(scenario_scan, lists_the_scn_files_sorted)
{
    // The paths are compared in scan order, so both the set of files and their sorting are fixed
    // here. A scenario file added to the fixture tree has to be added to this list too.
    std::vector<std::string> paths;
    for (auto const &scenery : scenarios.scenarios) {
        paths.push_back(scenery.path.string());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"crlf.scn", "include.scn", "lf.scn", "lines.scn", "model.scn",
                                               "shared.scn", "t.scn"}));
}

TEST_F(scenario_scan, comment_lines_give_title_description_picture_links_and_train_text)
{
    auto const &t = scenario("t.scn");
    EXPECT_EQ(t.name, "Test line");
    // Every description line keeps its newline, the last one included.
    EXPECT_EQ(t.description, "One\nTwo\nThree\n");
    EXPECT_EQ(t.image, "scenery/images/t.png");
    // The scan stores the picture's path only; the texture handle is still 0 afterwards.
    EXPECT_EQ(t.image_texture, 0u);
    // A link is a pair of target and text. The target keeps its capitals and the text its leading
    // blank.
    EXPECT_EQ(t.links, (std::vector<std::pair<std::string, std::string>>{{"https://a.example/Doc", " Route notes"}}));
    ASSERT_EQ(t.trainsets.size(), 1u);
    EXPECT_EQ(t.trainsets[0].description, "The first train");
}

TEST_F(scenario_scan, a_crlf_file_gives_the_values_of_its_lf_twin)
{
    auto const &lf = scenario("lf.scn");
    auto const &crlf = scenario("crlf.scn");
    // A literal value first: without it, two files that both gave empty fields would pass as equal
    // twins.
    EXPECT_EQ(lf.name, "Twin");
    EXPECT_EQ(crlf.name, lf.name);
    EXPECT_EQ(crlf.description, lf.description);
    EXPECT_EQ(crlf.image, lf.image);
    EXPECT_EQ(crlf.links, lf.links);
    ASSERT_EQ(crlf.trainsets.size(), 1u);
    EXPECT_EQ(crlf.trainsets[0].description, "Twin train");
    EXPECT_EQ(crlf.trainsets[0].vehicles.size(), lf.trainsets[0].vehicles.size());
}

TEST_F(scenario_scan, trainset_lines_follow_the_loader)
{
    auto const &lines = scenario("lines.scn");
    ASSERT_EQ(lines.trainsets.size(), 1u);
    auto const &trainset = lines.trainsets[0];
    // The writer stores its replacement text under this number, so it has to agree with the line
    // at which the loader meets the trainset.
    EXPECT_EQ(trainset.first_line, 7);
    EXPECT_EQ(trainset.last_line, 13) << "the reader stands one line ahead after a line's last word";
    EXPECT_EQ(trainset.description, "still inside: the reader is one line ahead");
    EXPECT_EQ(trainset.name, "late");
    EXPECT_EQ(trainset.track, "t1");
    EXPECT_EQ(trainset.vehicles.size(), 2u);
}

TEST_F(scenario_scan, vehicle_fields_couplings_loads_and_destinations)
{
    // The call to at() throws when the scan found no trainset, so the test fails there instead of
    // reading past the end.
    auto const &vehicles = scenario("t.scn").trainsets.at(0).vehicles;
    // Has to be an ASSERT, since the loop below indexes the vehicles by row number.
    ASSERT_EQ(vehicles.size(), 8u);
    struct row {
        char const *name;
        // The number and the letters of a coupling are kept apart: the writer's form "3.b" is
        // coupling 3 with parameters "b".
        std::uint32_t coupling;
        char const *parameters;
        char const *load_type;
        int load_count;
        char const *destination;
    };
    // Load and destination are read independently: v5 has a destination and no load, v6 has both,
    // and v8 has neither. A vehicle without a load has type "none" and count 0.
    std::vector<row> const rows{
        {"Loco1", 3, "b1", "none", 0, ""},  {"v2", 3, "", "none", 0, ""},       {"v3", 131, "", "none", 0, ""},
        {"v4", 0, "", "none", 0, ""},       {"v5", 3, "", "none", 0, "stb"},    {"v6", 3, "", "coal", 5, "stb"},
        {"v7", 3, "", "coal", 2, "stc"},    {"v8", 3, "", "none", 0, ""},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto const &vehicle = vehicles[i];
        EXPECT_EQ(vehicle.name, rows[i].name);
        EXPECT_EQ(vehicle.coupling, rows[i].coupling) << rows[i].name;
        EXPECT_EQ(vehicle.parameters, rows[i].parameters) << rows[i].name;
        EXPECT_EQ(vehicle.load_type, rows[i].load_type) << rows[i].name;
        EXPECT_EQ(vehicle.load_count, rows[i].load_count) << rows[i].name;
        EXPECT_EQ(vehicle.destination, rows[i].destination) << rows[i].name;
    }
    EXPECT_EQ(vehicles[0].occupancy, "headdriver");
    EXPECT_EQ(vehicles[4].occupancy, "Passenger") << "kept as written";
    EXPECT_FLOAT_EQ(vehicles[4].value, -1.f);
}

TEST_F(scenario_scan, vehicles_resolve_against_the_database)
{
    auto const &vehicles = scenario("t.scn").trainsets.at(0).vehicles;
    // Compared as pointers below, which proves that a scanned vehicle shares the database's record
    // and does not hold a look-alike.
    auto const ep07 = database.vehicles.at("elec/ep07/ep07");
    EXPECT_EQ(vehicles[0].vehicle, ep07);
    ASSERT_NE(vehicles[0].skin, nullptr) << "skin name lower-cased without its extension";
    EXPECT_EQ(vehicles[0].skin->skin, "ep07-424");
    // An unknown type leaves both pointers null, while the next vehicle, of a known type with an
    // unmatched skin, keeps its type and lacks only the skin.
    EXPECT_EQ(vehicles[1].vehicle, nullptr);
    EXPECT_EQ(vehicles[1].skin, nullptr);
    EXPECT_EQ(vehicles[2].vehicle, ep07);
    EXPECT_EQ(vehicles[2].skin, nullptr);
    EXPECT_EQ(vehicles[3].skin, nullptr);
    EXPECT_EQ(vehicles[4].vehicle, database.vehicles.at("Elec/EU07/eu07")) << "a directory with capitals is found";
    ASSERT_NE(vehicles[4].skin, nullptr);
    EXPECT_EQ(vehicles[4].skin->skin, "blue");
    // skin "none" that the type lacks is no error
    EXPECT_EQ(lines_with("not found"),
              (std::vector<std::string>{"vehicle type not found: elec/x/y, file: scenery/t.scn",
                                        "skin not found: red, vehicle type: elec/ep07/ep07, file: scenery/t.scn"}));
}

TEST_F(scenario_scan, trainsets_the_loader_cannot_replace_get_no_line)
{
    // A trainset from an included file is still listed, but with -1 in place of a line, which the
    // writer takes as "do not write". The file's own trainset keeps its number.
    auto const &include = scenario("include.scn");
    ASSERT_EQ(include.trainsets.size(), 2u);
    EXPECT_EQ(include.trainsets[0].name, "inc");
    EXPECT_EQ(include.trainsets[0].first_line, -1) << "inside an include";
    EXPECT_EQ(include.trainsets[1].first_line, 2);
    EXPECT_EQ(include.trainsets[1].vehicles.at(0).name, "o1");

    auto const &shared = scenario("shared.scn");
    ASSERT_EQ(shared.trainsets.size(), 3u);
    EXPECT_EQ(shared.trainsets[0].first_line, -1) << "two on one line";
    EXPECT_EQ(shared.trainsets[1].first_line, -1);
    EXPECT_EQ(shared.trainsets[2].first_line, 2);

    // The foreign node keeps a place in the vehicle list, with a null type, so three entries are
    // expected. It costs the whole trainset its line number.
    auto const &model = scenario("model.scn");
    ASSERT_EQ(model.trainsets.size(), 1u);
    auto const &trainset = model.trainsets[0];
    EXPECT_EQ(trainset.first_line, -1) << "holds a node that is not a vehicle";
    ASSERT_EQ(trainset.vehicles.size(), 3u);
    EXPECT_EQ(trainset.vehicles[1].name, "tree");
    EXPECT_EQ(trainset.vehicles[1].vehicle, nullptr);
    EXPECT_EQ(trainset.vehicles[2].name, "b") << "reading resumes at the next node";
    EXPECT_NE(trainset.vehicles[2].skin, nullptr);
}

TEST(trainset_reader, a_trainset_without_its_end_word_ends_at_the_next_one)
{
    ui::skin_database database;
    ui::scenery_list scenarios{database};
    // The first trainset has no "endtrainset", so the second "trainset" word has to close it. Only
    // the second one is closed properly.
    std::string text = "trainset a t1 0 0 node -1 0 v1 dynamic d s m 0 nobody 3 0 enddynamic "
                       "trainset b t1 0 0 node -1 0 v2 dynamic d s m 0 nobody 3 0 enddynamic endtrainset ";
    // a long run of them costs no stack
    for (int i = 0; i < 100000; ++i) {
        // None of these has an end word or a vehicle: each is ended by the next, and the last by
        // the end of the text.
        text += "trainset c t1 0 0 ";
    }
    cParser parser(text, cParser::source_kind::text);
    // The caller takes the word "trainset" off the parser before it calls read_trainset, which
    // goes on from the word after it.
    ASSERT_EQ(parser.take_string(), "trainset");
    scenarios.read_trainset(parser);
    auto const &trainsets = scenarios.scenarios.at(0).trainsets;
    // One call gave both trainsets, because the reader went straight on with the one whose opening
    // word ended the first.
    ASSERT_EQ(trainsets.size(), 2u);
    EXPECT_EQ(trainsets[0].vehicles.at(0).name, "v1");
    EXPECT_EQ(trainsets[1].vehicles.at(0).name, "v2");
    // The first call stopped right after "endtrainset", so the next opening word is still there to
    // be taken.
    ASSERT_EQ(parser.take_string(), "trainset");
    scenarios.read_trainset(parser);
    EXPECT_EQ(scenarios.scenarios.at(0).trainsets.size(), 2u + 100000u);
}

// The order of the bases matters: the scratch directory is constructed first, and its path is then
// handed to data_test.
class scenario_scan_missing : launcher_test::scratch_holder, public launcher_test::data_test {
protected:
    scenario_scan_missing() : data_test(scratch.path()) {}
};

TEST_F(scenario_scan_missing, no_scenery_directory_stops_the_scan_with_a_message)
{
    ui::skin_database database;
    ui::scenery_list scenarios{database};
    // The failure has to end in a message and an empty list; an exception that left this call
    // would fail the test.
    scenarios.scan_directory();
    EXPECT_TRUE(scenarios.scenarios.empty());
    EXPECT_EQ(lines_with("Bad file: scenario scan stopped: ").size(), 1u);
}

// Runs on the content directory of the source tree instead of the fixtures, so a mistake in the
// shipped data fails here.
class shipped_content : public launcher_test::data_test {
protected:
    shipped_content() : data_test(std::filesystem::path(ZQ_SOURCE_DIR) / "content") {}
};

TEST_F(shipped_content, every_vehicle_of_the_demo_trainset_resolves)
{
    ui::skin_database database;
    database.load();
    ui::scenery_list scenarios{database};
    scenarios.scan_directory();
    // The log is not cleared between load and scan, so these two checks cover the messages of
    // both.
    EXPECT_TRUE(lines_with("not found").empty());
    EXPECT_TRUE(lines_with("Bad file").empty());
    // A second scenario in the shipped content breaks this count, and the checks below read the
    // first entry only.
    ASSERT_EQ(scenarios.scenarios.size(), 1u);
    auto const &demo = scenarios.scenarios[0];
    EXPECT_EQ(demo.name, "Demo line");
    EXPECT_EQ(demo.image, "scenery/images/demo.png");
    ASSERT_EQ(demo.trainsets.size(), 1u);
    auto const &trainset = demo.trainsets[0];
    // A positive line means that the launcher can replace this trainset; -1 would make it
    // read-only for the writer.
    EXPECT_GT(trainset.first_line, 0);
    EXPECT_FALSE(trainset.description.empty());
    ASSERT_EQ(trainset.vehicles.size(), 3u);
    for (auto const &vehicle : trainset.vehicles) {
        EXPECT_NE(vehicle.skin, nullptr) << vehicle.name;
    }
    // Types 0 and 8 are those that the letters "e" and "K" select in a type line of the skin
    // database.
    EXPECT_EQ(trainset.vehicles[0].vehicle->type, 0u);
    EXPECT_EQ(trainset.vehicles[1].vehicle->type, 8u);
}

} // namespace
