// The scenery export: its three files, what goes into each, the refused names and the failed writes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "events/memcell.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "tests/simulation/scenery_reader_support.h"

namespace {

namespace fs = std::filesystem;

// Loads a small scenery into a scratch tree, exports it there and reads the resulting files back
// as text, so the tests check the written form itself.
class scenery_export_test : public scenery_reader_test::reader_test {
protected:
    // The model, the scenery and the sound have to be in place before load(), which reads them.
    void load_td()
    {
        copy_fixture("models/box.t3d", "models/test/box.t3d");
        copy_fixture("td.scn", "scenery/td.scn");
        test_support::write_tiny_wav(scratch.path() / "sounds/bell.wav"); // a sound without a file exports nothing
        load("td.scn");
    }

    std::string exported(std::string const &name) const
    {
        return test_support::read_file(scratch.path() / "scenery" / name);
    }
    bool exists(std::string const &name) const { return fs::exists(scratch.path() / "scenery" / name); }

    // A cell the scenery did not define: in no group.
    static void add_loose_cell(std::string const &name, bool exportable)
    {
        // The header is filled in by hand because no scenery text is parsed for this cell.
        scene::node_header header;
        header.name = name;
        header.type = "memcell";
        header.range_max = -1.0;
        auto cell = std::make_unique<TMemCell>(header);
        // Has to be set before the insert, which moves the cell away and leaves this pointer
        // empty.
        cell->exportable = exportable;
        simulation::memcell_registry.insert(std::move(cell), name);
    }

    static std::size_t count(std::string const &text, std::string const &part)
    {
        std::size_t found = 0;
        // Resumes one character after each hit, so overlapping matches count as well.
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++found;
        }
        return found;
    }
};

TEST_F(scenery_export_test, three_files_split_by_origin)
{
    load_td();
    // Added after loading, so it counts as a modified object and belongs in the dirty file, not in
    // the main one.
    ASSERT_NE(simulation::global_state().spawn_model("node 1000 0 none model 0 0 0 0 test/box.t3d none endmodel",
                                                     "spawned", glm::dvec3(8.0, 0.0, 8.0)),
              nullptr);
    add_loose_cell("loose", true);
    add_loose_cell("hidden", false);
    // Drops the messages of loading, so the counts below cover the export alone.
    log.clear();

    simulation::global_state().export_scenery("td.scn");

    EXPECT_EQ(log.count("Scenery data export in progress..."), 1u);
    EXPECT_EQ(log.count("Scenery data export done."), 1u);
    auto const main = exported("td_export.scm");
    auto const dirty = exported("td_export_dirty.scm");
    auto const cells = exported("td_export.ctr");

    std::vector<std::string> const headings{"// groups\n", "// paths\n", "// traction\n",
                                            "// traction power sources\n", "// instanced models\n",
                                            "// sounds\n", "// modified objects\n"};
    std::size_t at = 0;
    for (auto const &heading : headings) {
        // Each search begins behind the previous heading, which checks the order of the sections
        // as well as their presence.
        auto const found = main.find(heading, at);
        ASSERT_NE(found, std::string::npos) << heading;
        at = found + heading.size();
    }
    // The main file ends by including the dirty one, so loading the first brings in the second.
    EXPECT_TRUE(main.ends_with("// modified objects\ninclude td_export_dirty.scm\n"));

    // the file's nodes share its group: written once, inside the group block
    auto const group_begin = main.find("group\n", main.find("// groups\n") + 10);
    auto const group_end = main.find("endgroup\n");
    ASSERT_NE(group_begin, std::string::npos);
    ASSERT_NE(group_end, std::string::npos);
    // The space before a name keeps a longer name with the same ending from matching.
    for (auto const *node : {" t1 track", " w1 traction", " tower model", " c1 memcell", "event e1 "}) {
        EXPECT_EQ(count(main, node), 1u) << node;
        auto const found = main.find(node);
        EXPECT_TRUE(found > group_begin && found < group_end) << node;
    }
    EXPECT_EQ(count(main, " feeder tractionpowersource"), 1u); // never grouped
    // A failed search returns the largest position and would pass this check too; the count above
    // rules that out.
    EXPECT_GT(main.find(" feeder tractionpowersource"), group_end);
    EXPECT_EQ(count(main, " bell sound"), 1u);
    // a model in the reader's form: angle 0, the rotation in full under "angles"
    EXPECT_EQ(count(main, "node 1000 0 tower model 5 0 20 0 test/box.t3d none angles 0 90 0 endmodel\n"), 1u);

    EXPECT_EQ(count(dirty, " spawned model"), 1u);
    EXPECT_EQ(count(main, "spawned"), 0u);
    EXPECT_EQ(count(dirty, "tower"), 0u);

    EXPECT_TRUE(cells.starts_with("// memory cells\n"));
    EXPECT_EQ(count(cells, " loose memcell"), 1u);
    // A cell with exportable set to false is left out, though otherwise built just like "loose".
    EXPECT_EQ(count(cells, "hidden"), 0u);
    EXPECT_EQ(count(cells, "__simulation."), 0u);
    EXPECT_EQ(count(cells, " c1 memcell"), 0u); // in its group, in the main file
    EXPECT_NE(cells.find("// events"), std::string::npos);
}

TEST_F(scenery_export_test, file_names)
{
    load_td();
    // The leading "$" and the extension are dropped from the file names and from the include line.
    simulation::global_state().export_scenery("$abc.scn");
    EXPECT_TRUE(exists("abc_export.scm"));
    EXPECT_TRUE(exists("abc_export_dirty.scm"));
    EXPECT_TRUE(exists("abc_export.ctr"));
    EXPECT_TRUE(exported("abc_export.scm").ends_with("include abc_export_dirty.scm\n"));

    log.clear();
    simulation::global_state().export_scenery("$.scn");
    EXPECT_EQ(log.count("Bad file: scenery export not supported for file \"$.scn\""), 1u);
    EXPECT_EQ(log.count("Scenery data export in progress..."), 0u);
    // This is the name an empty stem would have produced.
    EXPECT_FALSE(exists("_export.scm"));

    // a name from a peer may not leave the data tree
    log.clear();
    simulation::global_state().export_scenery("../td.scn");
    EXPECT_EQ(log.count("Bad file: refused path outside the data tree \"../td\""), 1u);
    EXPECT_EQ(log.count("Scenery data export done."), 0u);
    // Looks one level above "scenery", where "../td" would have led.
    EXPECT_FALSE(fs::exists(scratch.path() / "td_export.scm"));
    EXPECT_FALSE(fs::exists(scratch.path() / "td_export.ctr"));
}

TEST_F(scenery_export_test, a_file_that_cannot_be_written_is_reported)
{
    load_td();
    // A directory already holding the file's name makes opening it for writing fail.
    fs::create_directories(scratch.path() / "scenery" / "td_export.scm");
    log.clear();
    simulation::global_state().export_scenery("td.scn");
    EXPECT_EQ(log.count("Bad file: failed to write scenery export file \"scenery/td_export.scm\""), 1u);
    // One failed file does not stop the export: the other two are still written, and only the
    // closing message reports failure.
    EXPECT_FALSE(exported("td_export_dirty.scm").empty());
    EXPECT_FALSE(exported("td_export.ctr").empty());
    // Reading the last element of an empty list is undefined, so the test stops here if nothing
    // was logged.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "Scenery data export failed.");
    EXPECT_EQ(log.count("Scenery data export done."), 0u);
}

} // namespace
